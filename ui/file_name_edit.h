// The edit box that holds one file name: reports double-clicks and takes dropped files.
#pragma once

#include <QLineEdit>

namespace linejoin {

// A single-line box for a file name. A double-click first selects the word under the pointer,
// then emits doubleClicked(); entering the box with Tab or Shift+Tab selects its whole text; a
// local file dropped onto it replaces the text with that file's path.
class FileNameEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit FileNameEdit(QWidget* parent = nullptr);

 signals:
  void doubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

}  // namespace linejoin
