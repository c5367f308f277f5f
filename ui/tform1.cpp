// The main window: two file-name boxes, their file dialogs and the Start button.
#include "ui/tform1.h"

#include <string>

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>

#include "convert/run/conversion_run.h"
#include "ui/tapplication.h"

namespace linejoin {
namespace {

constexpr QPoint kFramePosition(246, 173);
constexpr QSize kOuterSize(435, 300);

// The form was designed at 96 pixels per inch: its fonts keep their pixel heights on any screen,
// as its controls keep their pixel places.
void UseDesignedPixelHeights(QWidget* form) {
  QList<QWidget*> widgets = form->findChildren<QWidget*>();
  widgets.prepend(form);
  for (QWidget* widget : widgets) {
    if (widget->testAttribute(Qt::WA_SetFont) && widget->font().pointSizeF() > 0) {
      QFont font = widget->font();
      font.setPixelSize(qRound(font.pointSizeF() * 96.0 / 72.0));
      widget->setFont(font);
    }
  }
}

std::string LocalName(const QString& text) {
  return QFile::encodeName(text).toStdString();
}

// Shows the wait cursor for as long as it lives, also when a conversion raises.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  // "MS Sans Serif" is a Windows face; Liberation Sans is the one Debian ships in its place.
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  setupUi(this);
  UseDesignedPixelHeights(this);
  move(kFramePosition);
  resize(kOuterSize);

  OpDlg = new FileDialog(this);
  OpDlg->setObjectName(QStringLiteral("OpDlg"));
  OpDlg->setAcceptMode(QFileDialog::AcceptOpen);
  OpDlg->setFileMode(QFileDialog::AnyFile);
  // Each filter's last "(...)" holds its patterns and stays hidden; the shown text keeps the
  // "(*.*)" users know, while the pattern behind it is "*" so that names without a dot show too.
  OpDlg->setOption(QFileDialog::HideNameFilterDetails);
  // GTK's open dialog refuses names that do not exist yet and cuts the filter texts at their
  // first "("; Qt's own dialog does neither.
  OpDlg->setOption(QFileDialog::DontUseNativeDialog);
  OpDlg->setNameFilters(
      {QStringLiteral("Текстовые файлы (*.txt) (*.txt)"), QStringLiteral("Все файлы (*.*) (*)")});

  SvDlg = new FileDialog(this);
  SvDlg->setObjectName(QStringLiteral("SvDlg"));
  SvDlg->setAcceptMode(QFileDialog::AcceptSave);
  SvDlg->setFileMode(QFileDialog::AnyFile);
  SvDlg->setOption(QFileDialog::DontConfirmOverwrite);
  SvDlg->SetFileName(QStringLiteral("NoName"));

  StartBt->installEventFilter(this);
  connect(OpWin, &FileNameEdit::doubleClicked, this, [this] { Dispatch(&TForm1::OpWinDblClick); });
  connect(SvWin, &FileNameEdit::doubleClicked, this, [this] { Dispatch(&TForm1::SvWinDblClick); });
  connect(StartBt, &QPushButton::clicked, this, [this] { Dispatch(&TForm1::StartBtClick); });

  OpWin->setFocus(Qt::OtherFocusReason);
  OpWin->selectAll();
}

void TForm1::Dispatch(void (TForm1::*handler)()) {
  try {
    (this->*handler)();
  } catch (const std::exception& failure) {
    TApplication::ShowFailure(failure);
  }
}

void TForm1::OpWinDblClick() {
  if (OpDlg->Execute()) {
    OpWin->setText(OpDlg->FileName());
  }
}

void TForm1::SvWinDblClick() {
  if (SvDlg->Execute()) {
    SvWin->setText(SvDlg->FileName());
  }
}

void TForm1::StartBtClick() {
  const WaitCursor wait;
  ConvertTextFile(LocalName(OpWin->text()), LocalName(SvWin->text()), OutputFile::kWindowBlockSize);
}

bool TForm1::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (outerSizePending_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                            event->type() == QEvent::Show)) {
    // Once a frame is drawn, the client area shrinks by it so the outer size stays as designed.
    const QSize frame = frameGeometry().size() - size();
    if (!frame.isNull()) {
      outerSizePending_ = false;
      resize(kOuterSize - frame);
    }
  }
  return handled;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Outside a dialog QPushButton takes only Space; Enter presses the focused Start button too.
  if (watched == StartBt && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      StartBt->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace linejoin
