// The edit box that holds one file name.
#include "ui/file_name_edit.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace linejoin {
namespace {

// The path of the first local file a drag carries, or an empty string when it carries none.
QString DroppedLocalPath(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) {
    return {};
  }
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) {
      return url.toLocalFile();
    }
  }
  return {};
}

}  // namespace

FileNameEdit::FileNameEdit(QWidget* parent) : QLineEdit(parent) {}

void FileNameEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  QLineEdit::mouseDoubleClickEvent(event);
  emit doubleClicked();
}

void FileNameEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // QLineEdit keeps a partial selection it still holds; entering by keyboard always takes all.
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
    selectAll();
  }
}

void FileNameEdit::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedLocalPath(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
    return;
  }
  QLineEdit::dragEnterEvent(event);
}

void FileNameEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppedLocalPath(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
    return;
  }
  QLineEdit::dragMoveEvent(event);
}

void FileNameEdit::dropEvent(QDropEvent* event) {
  // File managers offer a file as a URL; QLineEdit alone would insert "file:///..." as text.
  const QString path = DroppedLocalPath(event->mimeData());
  if (path.isEmpty()) {
    QLineEdit::dropEvent(event);
    return;
  }
  setText(path);
  event->acceptProposedAction();
}

}  // namespace linejoin
