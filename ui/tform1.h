// The main window: two file-name boxes, their file dialogs and the Start button.
#pragma once

#include <QSize>
#include <QWidget>

#include "ui/file_dialog.h"
#include "ui_tform1.h"

namespace linejoin {

// The program's one window. Its controls come from tform1.ui; it adds the two file dialogs and
// three handlers. The two file names live only in the texts of OpWin and SvWin.
class TForm1 : public QWidget, public Ui::TForm1 {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  FileDialog* OpDlg;
  FileDialog* SvDlg;

 public slots:
  // Opens OpDlg; a confirmed choice becomes OpWin's text, a cancel changes nothing.
  void OpWinDblClick();
  // Opens SvDlg; a confirmed choice becomes SvWin's text, a cancel changes nothing.
  void SvWinDblClick();
  // Converts the file OpWin names into the file SvWin names. Failures are left to the
  // application object, which shows them.
  void StartBtClick();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs a handler; a failure it raises goes to the application's error box right here, so that
  // it never unwinds through the toolkit's own frames.
  void Dispatch(void (TForm1::*handler)());

  // The outer size is only known once the window system has framed the window.
  bool outerSizePending_ = true;
};

}  // namespace linejoin
