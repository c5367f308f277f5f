// A file dialog that remembers only what the user confirmed in it.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QUrl>

namespace linejoin {

// A QFileDialog kept for the life of its window. Execute() opens it at the file name, filter and
// folder of its last confirmed use (or of its set-up before the first one); a cancelled or failed
// use leaves all three as they were.
class FileDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit FileDialog(QWidget* parent = nullptr);

  // Sets the name the next Execute() proposes: a full path, or a bare name in the starting folder.
  void SetFileName(const QString& fileName) { fileName_ = fileName; }
  // The full path last confirmed, or the name set before any use.
  const QString& FileName() const { return fileName_; }

  // Runs the dialog modally; true when the user confirmed a name, which FileName() then holds.
  bool Execute();

 private:
  QString fileName_;
  QString nameFilter_;
  QUrl folder_;
};

}  // namespace linejoin
