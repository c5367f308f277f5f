// Drives the main window as a user would: its layout, focus, file dialogs, Start and drops.
#include <functional>
#include <memory>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "modal_watch.h"
#include "ui/tapplication.h"
#include "ui/tform1.h"

using linejoin::test::ModalWatch;
using linejoin::test::RecordErrorBoxes;
using linejoin::test::ShownBox;

namespace {

// Runs the real form through simulated clicks, keys and drops, and checks what a user would see
// and what lands on disk. For each run, init makes a fresh temporary folder and a shown, active
// form, and cleanup drops them. Dialogs and error boxes come up inside the call that triggers
// them, so a watcher is set up before the click; its callback acts on the dialog and copies out
// its state, which the test compares once the click has returned. Conversions are checked by
// comparing whole files with the expected bytes.
const QString kPrompt = QStringLiteral("Хлопни дважды");
const QString kTextFilesShown = QStringLiteral("Текстовые файлы (*.txt)");
const QString kAllFilesShown = QStringLiteral("Все файлы (*.*)");

// A 65-byte line ends in a wrapping break; the others keep theirs, and the last break is dropped.
const QByteArray kLongLine(65, 'x');
// Built from kLongLine, which must stay defined above it, as objects in one source file are
// initialised in order. The 95 bytes here become 92 below: the break after the long line turns
// into one space, and the two bytes of the last break go.
const QByteArray kWrappedText = "Head\r\n" + kLongLine + "\r\ntail\r\n Indented\r\nend\r\n";
const QByteArray kJoinedText = "Head\r\n" + kLongLine + " tail\r\n Indented\r\nend";

// A failed check here is recorded but leaves only this helper, and the calling test goes on. The
// file is closed on return, so its bytes are there for the program to read.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
  QCOMPARE(file.write(bytes), bytes.size());
}

// An unreadable file gives a marker text with its path, so a comparison fails with the cause in
// view and does not mistake it for an empty file.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return "<cannot read " + path.toUtf8() + ">";
  }
  return file.readAll();
}

// The names the dialog's file list offers in its current folder (filtered-out ones excluded).
QStringList ListedNames(QFileDialog* dialog) {
  // The model belongs to Qt's own dialog; a desktop's native dialog has none, and the marker name
  // then shows up in the failed comparison.
  auto* model = dialog->findChild<QFileSystemModel*>();
  if (model == nullptr) {
    return {QStringLiteral("<no file model>")};
  }
  const QModelIndex folder = model->index(dialog->directory().absolutePath());
  QStringList names;
  // The model loads a folder in the background, so the rows may not all be there on the first
  // call. Callers repeat the comparison until it holds.
  for (int row = 0; row < model->rowCount(folder); ++row) {
    const QModelIndex entry = model->index(row, 0, folder);
    if (model->flags(entry).testFlag(Qt::ItemIsEnabled)) {
      names << model->fileName(entry);
    }
  }
  // The sort goes by character code, capitals first, so README comes before notes.txt in the
  // expected lists.
  names.sort();
  return names;
}

// Reads the filter box itself and not the dialog's settings, so it tells what the user is offered.
// Without such a box the list is empty.
QStringList ShownFilters(QFileDialog* dialog) {
  QStringList shown;
  if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    for (int i = 0; i < combo->count(); ++i) {
      shown << combo->itemText(i);
    }
  }
  return shown;
}

// What a dialog showed when it came up: its folder, the name in its name box, the full path that
// name stands for, and its filter.
struct DialogState {
  QString folder;
  QString name;
  QString file;
  QString filter;
};

// Copies everything into strings, so that a test can compare the state after the dialog has closed
// or moved to another folder.
DialogState StateOf(QFileDialog* dialog) {
  const auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  return {dialog->directory().absolutePath(),
          nameBox != nullptr ? nameBox->text() : QStringLiteral("<no name box>"),
          dialog->selectedFiles().value(0), dialog->selectedNameFilter()};
}

// Double-clicks `box` (at `where`, or its middle) and hands the dialog that opens to `act`.
// False when no dialog opened.
bool DoubleClickAndHandle(QLineEdit* box, std::function<void(QFileDialog*)> act,
                          QPoint where = {}) {
  // Set up before the click, because the count is read as soon as the click returns: the dialog
  // has to open, be handled and close within that call. So `act` must end by accepting or
  // rejecting the dialog.
  ModalWatch<QFileDialog> watch(std::move(act));
  QTest::mouseDClick(box, Qt::LeftButton, {}, where);
  return watch.Count() == 1;
}

// Types `name` into the dialog's name box (selectFile() leaves a focused box alone).
void TypeName(QFileDialog* dialog, const QString& name) {
  // Takes a full path as well as a bare name, which lets a test choose a file outside the folder
  // on show.
  if (auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    nameBox->setText(name);
  }
}

// Presses the dialog's Open or Save button (QFileDialog::accept() is protected).
void Confirm(QFileDialog* dialog) {
  // QDialog declares accept() public and virtual, so the call through the base still runs the file
  // dialog's own checks.
  static_cast<QDialog*>(dialog)->accept();
}

// Entering with the mouse reason does not select the text by itself, so it is selected here; the
// typed characters then replace the prompt and do not add to it.
void TypeInto(QLineEdit* box, const QString& text) {
  box->setFocus(Qt::MouseFocusReason);
  box->selectAll();
  QTest::keyClicks(box, text);
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init before and cleanup after each test slot, and for a slot with a data table
  // around each row, so no row sees the files, texts or dialog choices of another.
  void init();
  void cleanup();

  void formMatchesItsDescription_data();
  void formMatchesItsDescription();
  void windowScrollsWhenMadeSmallerThanItsControls();
  void inputBoxHasFocusWithItsTextSelectedAtStart();
  void keyboardEntrySelectsTheWholeTextButAClickDoesNot();
  void doubleClickSelectsAWordThenOpensDialogThatKeepsOnlyConfirmedChoices();
  void openDialogShowsTextFilesFirstAndEveryFileOnRequest();
  void saveDialogProposesNoNameAndReplacesWithoutAsking();
  void startJoinsWrappedLinesOfTheInputIntoTheOutput_data();
  void startJoinsWrappedLinesOfTheInputIntoTheOutput();
  void enterInABoxPressesNothing();
  void failedRunShowsErrorBoxThenWindowGoesOn_data();
  void failedRunShowsErrorBoxThenWindowGoesOn();
  void droppedFileSetsTheBoxToItsLocalPath_data();
  void droppedFileSetsTheBoxToItsLocalPath();

 private:
  QString Path(const QString& name) const { return dir_->filePath(name); }

  // Held by pointer so that init can build both anew. The form is declared after the folder and so
  // is destroyed before it, the order cleanup keeps too.
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<linejoin::TForm1> form_;
};

void MainWindowTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  form_ = std::make_unique<linejoin::TForm1>();
  form_->show();
  // Until the window is active no widget has the focus, and the tests that ask for the focus
  // widget would get null.
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void MainWindowTest::cleanup() {
  form_.reset();
  dir_.reset();
}

void MainWindowTest::formMatchesItsDescription_data() {
  QTest::addColumn<QString>("object");
  QTest::addColumn<QRect>("place");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("pixelHeight");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<int>("tabsFromStart");  // -1: not in the tab order

  const QString hint = QStringLiteral("После  определения  файлов  нажми   СТАРТ");
  // This rectangle is the window's place on the screen with its frame; those in the other rows are
  // relative to the control's parent.
  QTest::newRow("window") << "Form1" << QRect(246, 173, 435, 300)
                          << QStringLiteral("Конвертер текстов") << 11 << false << -1;
  QTest::newRow("source caption") << "Label1" << QRect(172, 32, 137, 20)
                                  << QStringLiteral("Исходный текст") << 16 << true << -1;
  QTest::newRow("result caption") << "Label2" << QRect(176, 80, 208, 20)
                                  << QStringLiteral("Преобразованный текст") << 16 << true << -1;
  QTest::newRow("hint") << "Label3" << QRect(12, 140, 388, 20) << hint << 16 << true << -1;
  QTest::newRow("input box") << "OpWin" << QRect(24, 32, 121, 21) << kPrompt << 11 << false << 0;
  QTest::newRow("output box") << "SvWin" << QRect(28, 84, 121, 21) << kPrompt << 11 << false << 1;
  QTest::newRow("start button") << "StartBt" << QRect(132, 184, 125, 61) << QStringLiteral("Старт")
                                << 24 << true << 2;
}

void MainWindowTest::formMatchesItsDescription() {
  QFETCH(QString, object);
  QFETCH(QRect, place);
  QFETCH(QString, text);
  QFETCH(int, pixelHeight);
  QFETCH(bool, bold);
  QFETCH(int, tabsFromStart);

  // findChild looks only among descendants, so the form has to be matched by its own name first.
  QWidget* widget =
      form_->objectName() == object ? form_.get() : form_->findChild<QWidget*>(object);
  QVERIFY2(widget != nullptr, qPrintable(object));

  if (widget->isWindow()) {
    QCOMPARE(widget->frameGeometry(), place);
    QCOMPARE(widget->windowTitle(), text);
  } else {
    QCOMPARE(widget->geometry(), place);
    // Labels, boxes and the button all have a "text" property, so one line reads any of them
    // without a cast.
    QCOMPARE(widget->property("text").toString(), text);
  }

  // QFontInfo tells which font was really found, not which was asked for, so the check below
  // allows for either of two families.
  const QFontInfo font(widget->font());
  QVERIFY2(font.family() == "MS Sans Serif" || font.family() == "Liberation Sans",
           qPrintable(font.family()));
  QCOMPARE(font.pixelSize(), pixelHeight);
  QCOMPARE(font.bold(), bold);

  // Captions and the button must show their whole text in the font actually used.
  if (qobject_cast<QLabel*>(widget) != nullptr || qobject_cast<QPushButton*>(widget) != nullptr) {
    QVERIFY2(widget->sizeHint().width() <= place.width(),
             qPrintable(QString::number(widget->sizeHint().width())));
    QVERIFY(widget->sizeHint().height() <= place.height());
  }

  // The count starts from OpWin, which has the focus when the form comes up: no Tab reaches OpWin,
  // one SvWin, two StartBt. The focus widget is asked for again before each key, since the last
  // key moved it.
  if (tabsFromStart >= 0) {
    for (int i = 0; i < tabsFromStart; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), widget);
  } else {
    QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
  }
}

void MainWindowTest::windowScrollsWhenMadeSmallerThanItsControls() {
  auto* scroller = form_->findChild<QScrollArea*>();
  QVERIFY(scroller != nullptr);
  // Without this check of the starting state, bars that were always there would pass the test.
  QVERIFY(!scroller->horizontalScrollBar()->isVisible());
  QVERIFY(!scroller->verticalScrollBar()->isVisible());

  // The button's last pixel is at x 132 + 125 - 1 = 256 and y 184 + 61 - 1 = 244, past both sides
  // of a 200 by 120 window, so both bars are needed.
  form_->resize(200, 120);
  QTRY_VERIFY(scroller->horizontalScrollBar()->isVisible());
  QVERIFY(scroller->verticalScrollBar()->isVisible());

  scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->maximum());
  scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
  // The far corner of the controls comes into view, and the controls keep their places.
  QVERIFY(scroller->viewport()->rect().contains(
      form_->StartBt->mapTo(scroller->viewport(), form_->StartBt->rect().bottomRight())));
  // These places are relative to the scrolled content, so scrolling leaves them alone; a
  // difference would mean that the smaller window had laid the controls out anew.
  QCOMPARE(form_->StartBt->geometry(), QRect(132, 184, 125, 61));
  QCOMPARE(form_->OpWin->geometry(), QRect(24, 32, 121, 21));
}

void MainWindowTest::inputBoxHasFocusWithItsTextSelectedAtStart() {
  QCOMPARE(QApplication::focusWidget(), form_->OpWin);
  QCOMPARE(form_->OpWin->selectedText(), kPrompt);
}

void MainWindowTest::keyboardEntrySelectsTheWholeTextButAClickDoesNot() {
  QTest::keyClick(form_->OpWin, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), form_->SvWin);
  QCOMPARE(form_->SvWin->selectedText(), kPrompt);

  QTest::keyClick(form_->SvWin, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), form_->StartBt);
  // The three controls form a ring, so Tab on the last one goes back to the input box, which must
  // select its text again.
  QTest::keyClick(form_->StartBt, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), form_->OpWin);
  QCOMPARE(form_->OpWin->selectedText(), kPrompt);

  // Qt treats Tab with Shift as a step back, so the ring is now walked the other way: OpWin,
  // StartBt, SvWin.
  QTest::keyClick(form_->OpWin, Qt::Key_Tab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), form_->StartBt);
  QTest::keyClick(form_->StartBt, Qt::Key_Tab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), form_->SvWin);
  QCOMPARE(form_->SvWin->selectedText(), kPrompt);

  // The focus is in the other box at this point, so the click really does enter OpWin, and the
  // difference from the entries above is the mouse alone.
  QTest::mouseClick(form_->OpWin, Qt::LeftButton, {}, QPoint(30, form_->OpWin->height() / 2));
  QCOMPARE(QApplication::focusWidget(), form_->OpWin);
  QVERIFY(!form_->OpWin->hasSelectedText());
}

void MainWindowTest::doubleClickSelectsAWordThenOpensDialogThatKeepsOnlyConfirmedChoices() {
  const QString chosen = Path("not there yet.txt");
  // Twelve pixels from the left edge falls on the prompt's first word, so the double click selects
  // that word and not the second.
  const QPoint onFirstWord(12, form_->OpWin->height() / 2);

  QString selectedWhenOpened;
  DialogState first;
  QVERIFY(DoubleClickAndHandle(
      form_->OpWin,
      [&](QFileDialog* dialog) {
        // Read while the dialog is up: confirming it puts a new text in the box and the selection
        // is lost. It also shows that the word was selected before the dialog opened.
        selectedWhenOpened = form_->OpWin->selectedText();
        first = StateOf(dialog);
        QCOMPARE(dialog, form_->OpDlg);
        // The second filter is not the one shown at first, so the later openings can tell a
        // remembered choice from the default.
        dialog->selectNameFilter(dialog->nameFilters().at(1));
        TypeName(dialog, chosen);
        Confirm(dialog);
      },
      onFirstWord));
  QCOMPARE(selectedWhenOpened, QStringLiteral("Хлопни"));
  QCOMPARE(first.name, QString());
  QCOMPARE(first.filter, kTextFilesShown);
  // A name that does not exist is taken as it is.
  QCOMPARE(form_->OpWin->text(), chosen);

  // Opened twice more, browsed elsewhere and cancelled: each opening shows the confirmed choice.
  for (int opening = 0; opening < 2; ++opening) {
    // The first round shows that the confirmed choice is kept. The second shows that browsing and
    // cancelling in the first left no trace, which one round alone could not tell.
    DialogState again;
    QVERIFY(DoubleClickAndHandle(form_->OpWin, [&](QFileDialog* dialog) {
      again = StateOf(dialog);
      // Folder, filter and name are each set to something other than the confirmed choice, so a
      // leak of any one of them shows in the next opening.
      dialog->setDirectory(QDir::root());
      dialog->selectNameFilter(dialog->nameFilters().at(0));
      TypeName(dialog, QStringLiteral("other.txt"));
      dialog->reject();
    }));
    QCOMPARE(again.folder, dir_->path());
    QCOMPARE(again.file, chosen);
    QCOMPARE(again.filter, kAllFilesShown);
    QCOMPARE(form_->OpWin->text(), chosen);
  }
}

void MainWindowTest::openDialogShowsTextFilesFirstAndEveryFileOnRequest() {
  // One file on each side of the *.txt filter: README has no extension and must appear only when
  // all files are asked for.
  WriteFile(Path("notes.txt"), "n");
  WriteFile(Path("README"), "r");

  QStringList shownFilters;
  QStringList textFilesListed;
  QStringList allFilesListed;
  QVERIFY(DoubleClickAndHandle(form_->OpWin, [&](QFileDialog* dialog) {
    shownFilters = ShownFilters(dialog);
    dialog->setDirectory(dir_->path());
    // Waits for the folder to be loaded and filtered; a single look could find the list still
    // empty.
    QTRY_COMPARE(ListedNames(dialog), QStringList{"notes.txt"});
    textFilesListed = ListedNames(dialog);
    dialog->selectNameFilter(dialog->nameFilters().at(1));
    // The inner parentheses keep the comma in the list from splitting the macro's arguments.
    QTRY_COMPARE(ListedNames(dialog), (QStringList{"README", "notes.txt"}));
    allFilesListed = ListedNames(dialog);
    dialog->reject();
  }));
  QCOMPARE(shownFilters, (QStringList{kTextFilesShown, kAllFilesShown}));
  // A desktop's own dialog (GTK's) would refuse new names and cut these texts.
  QVERIFY(form_->OpDlg->testOption(QFileDialog::DontUseNativeDialog));
  // The lists were already compared inside the callback, but a failed check there leaves only the
  // lambda. Comparing the copies here makes the test slot itself stop.
  QCOMPARE(textFilesListed, QStringList{"notes.txt"});
  QCOMPARE(allFilesListed, (QStringList{"README", "notes.txt"}));
  QCOMPARE(form_->OpWin->text(), kPrompt);
}

void MainWindowTest::saveDialogProposesNoNameAndReplacesWithoutAsking() {
  // The folder has to exist for the dialog to move into it; otherwise the cancelled opening would
  // have no change of folder to undo.
  QVERIFY(QDir(dir_->path()).mkdir("elsewhere"));
  DialogState first;
  QVERIFY(DoubleClickAndHandle(form_->SvWin, [&](QFileDialog* dialog) {
    // Taken before anything is changed, as this is what the second opening is measured against.
    first = StateOf(dialog);
    dialog->setDirectory(Path("elsewhere"));
    TypeName(dialog, QStringLiteral("other"));
    dialog->reject();
  }));
  QCOMPARE(form_->SvWin->text(), kPrompt);

  // Before any confirmed use, a cancelled one leaves the starting folder and name as they were.
  DialogState second;
  QStringList shownFilters;
  QVERIFY(DoubleClickAndHandle(form_->SvWin, [&](QFileDialog* dialog) {
    QCOMPARE(dialog, form_->SvDlg);
    second = StateOf(dialog);
    shownFilters = ShownFilters(dialog);
    // Accepts the dialog untouched, so the path that reaches the box is made of the proposed
    // folder and name alone.
    Confirm(dialog);
  }));
  QCOMPARE(second.folder, first.folder);
  QCOMPARE(second.name, first.name);
  // The proposal is the literal word NoName, not an empty name box.
  QCOMPARE(first.name, QStringLiteral("NoName"));
  // No filter of the program's own: Qt's dialog then shows just its "All Files (*)".
  QVERIFY2(shownFilters.size() <= 1, qPrintable(shownFilters.join('|')));
  // Confirmed as proposed: no suffix is added.
  const QString noName = QDir(first.folder).filePath("NoName");
  QCOMPARE(form_->SvWin->text(), noName);

  const QString existing = Path("old result.txt");
  // The file must be there already, since only a name in use could bring up a question about
  // replacing it.
  WriteFile(existing, "old");
  DialogState again;
  int questions = 0;
  QVERIFY(DoubleClickAndHandle(form_->SvWin, [&](QFileDialog* dialog) {
    again = StateOf(dialog);
    // Asking before replacing would bring up a box inside the confirmation; count and refuse it.
    ModalWatch<QMessageBox> question([&](QMessageBox* box) {
      ++questions;
      box->reject();
    });
    TypeName(dialog, existing);
    Confirm(dialog);
  }));
  // The dialog opens on the last confirmed path, although that one was accepted as proposed and
  // not typed.
  QCOMPARE(again.file, noName);
  QCOMPARE(questions, 0);
  QCOMPARE(form_->SvWin->text(), existing);
}

void MainWindowTest::startJoinsWrappedLinesOfTheInputIntoTheOutput_data() {
  QTest::addColumn<int>("key");  // 0: a mouse click

  QTest::newRow("mouse click") << 0;
  // The column holds plain integers, so the keys are converted here and back to Qt::Key in the
  // test. Zero is none of these keys and can stand for the mouse.
  QTest::newRow("Space on the button") << int(Qt::Key_Space);
  QTest::newRow("Enter on the button") << int(Qt::Key_Return);
  QTest::newRow("keypad Enter on the button") << int(Qt::Key_Enter);
}

void MainWindowTest::startJoinsWrappedLinesOfTheInputIntoTheOutput() {
  QFETCH(int, key);
  const QString input = Path("wrapped text.txt");
  const QString output = Path("joined.txt");
  WriteFile(input, kWrappedText);
  WriteFile(output, "an older and longer result that must go");
  TypeInto(form_->OpWin, input);
  TypeInto(form_->SvWin, output);

  if (key == 0) {
    QTest::mouseClick(form_->StartBt, Qt::LeftButton);
  } else {
    // TypeInto left the focus in the output box; a user would move to the button before pressing a
    // key on it.
    form_->StartBt->setFocus(Qt::TabFocusReason);
    // The keypad's Enter is a key of its own and arrives with the keypad modifier; Space and
    // Return come with none.
    QTest::keyClick(form_->StartBt, Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
  }
  // Read with no wait, because Start does the whole conversion before the click or key returns. If
  // the work moved off that call, this line and the error checks in the failure test would have to
  // wait.
  QCOMPARE(ReadFile(output), kJoinedText);
  QCOMPARE(form_->OpWin->text(), input);
  QCOMPARE(form_->SvWin->text(), output);
  // No override cursor may remain once the run is over, or the pointer would keep that shape over
  // the whole program.
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void MainWindowTest::enterInABoxPressesNothing() {
  const QString input = Path("in.txt");
  const QString output = Path("out.txt");
  // With a good input and output in place, a Start pressed by mistake would write the output, so
  // its absence below proves that nothing was pressed.
  WriteFile(input, kWrappedText);
  TypeInto(form_->OpWin, input);
  TypeInto(form_->SvWin, output);

  QTest::keyClick(form_->OpWin, Qt::Key_Return);
  QTest::keyClick(form_->SvWin, Qt::Key_Return);
  QTest::keyClick(form_->SvWin, Qt::Key_Enter, Qt::KeypadModifier);
  // Escape closes a QDialog, but must leave this window open.
  QTest::keyClick(form_->SvWin, Qt::Key_Escape);
  QVERIFY(!QFile::exists(output));
  QVERIFY(form_->isVisible());
}

void MainWindowTest::failedRunShowsErrorBoxThenWindowGoesOn_data() {
  QTest::addColumn<QString>("inputName");  // in the test's folder; empty: the box is left empty

  QTest::newRow("missing input file") << QStringLiteral("нет такого файла.txt");
  QTest::newRow("empty input box") << QString();
}

void MainWindowTest::failedRunShowsErrorBoxThenWindowGoesOn() {
  QFETCH(QString, inputName);
  // Path of an empty name would give the folder itself, and the box would not be empty.
  const QString input = inputName.isEmpty() ? QString() : Path(inputName);
  const QString output = Path("out.txt");
  form_->OpWin->setText(input);
  form_->SvWin->setText(output);

  ShownBox seen;
  // In place before the click, because the box comes up and is dismissed inside it; the count can
  // then be compared without waiting.
  const auto errorBox = RecordErrorBoxes(seen);
  QTest::mouseClick(form_->StartBt, Qt::LeftButton);
  QCOMPARE(errorBox.Count(), 1);
  // The name goes in as typed, even when there is none: the empty box gives "Cannot open file ."
  // with nothing before the full stop.
  QCOMPARE(seen.text, "Cannot open file " + input + ".");
  QCOMPARE(seen.caption, static_cast<linejoin::TApplication*>(qApp)->Title());
  QCOMPARE(seen.caption, QStringLiteral("ui_main_window"));
  QCOMPARE(seen.icon, QMessageBox::Critical);
  QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(seen.modality, Qt::ApplicationModal);
  QCOMPARE(seen.format, Qt::PlainText);
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  // A run that cannot open its input must not leave an output file, not even an empty one.
  QVERIFY(!QFile::exists(output));
  QCOMPARE(form_->OpWin->text(), input);
  QCOMPARE(form_->SvWin->text(), output);

  // The user puts the input in place (or names one) and presses Start again.
  const QString present = input.isEmpty() ? Path("in.txt") : input;
  WriteFile(present, kWrappedText);
  // In the other row the box still holds the right path, so pressing Start again without touching
  // it shows that the failure left the form usable.
  if (input.isEmpty()) {
    TypeInto(form_->OpWin, present);
  }
  QTest::mouseClick(form_->StartBt, Qt::LeftButton);
  // The watcher is still active, so an error box from the second run would make this 2.
  QCOMPARE(errorBox.Count(), 1);
  QCOMPARE(ReadFile(output), kJoinedText);
}

void MainWindowTest::droppedFileSetsTheBoxToItsLocalPath_data() {
  QTest::addColumn<QString>("fileName");

  QTest::newRow("plain name") << QStringLiteral("dropped.txt");
  // The URL carries the percent sign as %25, so a path taken from it without decoding would not
  // match the file's name.
  QTest::newRow("spaces, Cyrillic and a percent sign") << QStringLiteral("мой файл 100%.txt");
}

void MainWindowTest::droppedFileSetsTheBoxToItsLocalPath() {
  QFETCH(QString, fileName);
  const QString path = Path(fileName);
  WriteFile(path, "x");

  // What a file manager offers: the file as a URL, and the URL again as text.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  data.setText(QUrl::fromLocalFile(path).toString());
  const QPoint where(10, 10);
  // A drop follows an accepted enter, so both are sent in that order and each must be accepted.
  QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form_->SvWin, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form_->SvWin, &drop);
  QVERIFY(drop.isAccepted());
  QCOMPARE(form_->SvWin->text(), path);
  QCOMPARE(form_->OpWin->text(), kPrompt);
}

int main(int argc, char** argv) {
  linejoin::TApplication application(argc, argv);
  // Qt's own dialogs are the ones a test can drive.
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  // Declared after the application and so destroyed before it, as any widgets it still held would
  // need the application alive. The forms are made later, in init, once the attribute above is
  // set.
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
