// A file dialog that remembers only what the user confirmed in it.
#include "ui/file_dialog.h"

namespace linejoin {
namespace {

// The entry of `filters` that `selected` stands for. With HideNameFilterDetails, Qt's own dialog
// reports a filter as shown: the text before its last "(", simplified.
QString FullNameFilter(const QStringList& filters, const QString& selected) {
  for (const QString& filter : filters) {
    if (filter == selected) {
      return filter;
    }
  }
  for (const QString& filter : filters) {
    if (filter.left(filter.lastIndexOf(u'(')).simplified() == selected) {
      return filter;
    }
  }
  return selected;
}

}  // namespace

FileDialog::FileDialog(QWidget* parent) : QFileDialog(parent) {}

bool FileDialog::Execute() {
  // The first use starts in Qt's default folder (the current one at first); later ones where the
  // last confirmed file lies.
  if (folder_.isEmpty()) {
    folder_ = directoryUrl();
  }
  if (nameFilter_.isEmpty() && !nameFilters().isEmpty()) {
    nameFilter_ = nameFilters().constFirst();
  }
  setDirectoryUrl(folder_);
  if (!nameFilter_.isEmpty()) {
    selectNameFilter(nameFilter_);
  }
  selectFile(fileName_);

  if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) {
    return false;
  }
  fileName_ = selectedFiles().constFirst();
  nameFilter_ = FullNameFilter(nameFilters(), selectedNameFilter());
  folder_ = directoryUrl();
  return true;
}

}  // namespace linejoin
