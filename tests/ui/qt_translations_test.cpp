// Qt's own texts in the window follow the system's language; run once for each of several locales.
#include <functional>
#include <memory>

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "modal_watch.h"
#include "ui/qt_translations.h"
#include "ui/tapplication.h"
#include "ui/tform1.h"

using linejoin::test::ModalWatch;

namespace {

// What Qt draws for the window, as the user reads it.
struct QtTexts {
  QString open;      // the open dialog's accept button
  QString cancel;    // and its cancel button
  QString save;      // the save dialog's accept button
  QStringList menu;  // the input box's context menu
  QString ok;        // the error box's button
};

// The texts expected on a desktop of one locale, and the translation file they come from (none:
// English; `lacking`: a file that must be absent for the row to show what it means).
struct Expected {
  QString file;
  QString lacking;
  QtTexts texts;
};

const QtTexts kEnglish{"Open",
                       "Cancel",
                       "Save",
                       {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"},
                       "OK"};

// Keyed by QLocale::system().name(). Qt's Russian and German translations keep "OK".
const QMap<QString, Expected> kByLocale{
    {"ru_RU",
     {"qtbase_ru.qm",
      {},
      {"Открыть",
       "Отмена",
       "Сохранить",
       {"Отменить действие", "Повторить действие", "Вырезать", "Копировать", "Вставить", "Удалить",
        "Выделить всё"},
       "OK"}}},
    {"de_DE",
     {"qtbase_de.qm",
      {},
      {"Öffnen",
       "Abbrechen",
       "Speichern",
       {"Rückgängig", "Wiederherstellen", "Ausschneiden", "Kopieren", "Einfügen", "Löschen",
        "Alles auswählen"},
       "OK"}}},
    {"C", {{}, {}, kEnglish}},
    {"sw_KE", {{}, "qtbase_sw.qm", kEnglish}},
};

// A text without its mnemonic marker and the shortcut that a menu shows after a tab.
QString Shown(const QString& text) {
  return text.section(u'\t', 0, 0).remove(u'&');
}

QString ButtonText(QWidget* parent, QDialogButtonBox::StandardButton which) {
  auto* buttons = parent->findChild<QDialogButtonBox*>();
  QPushButton* button = buttons != nullptr ? buttons->button(which) : nullptr;
  return button != nullptr ? Shown(button->text()) : QStringLiteral("<no button>");
}

// Double-clicks `box` and hands the file dialog that opens to `read`; false when none opened.
bool ReadDialog(QLineEdit* box, const std::function<void(QFileDialog*)>& read) {
  ModalWatch<QFileDialog> watch([&read](QFileDialog* dialog) {
    read(dialog);
    dialog->reject();
  });
  QTest::mouseDClick(box, Qt::LeftButton);
  return watch.Count() == 1;
}

QString TranslationsFolder() {
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

}  // namespace

class QtTranslationsTest : public QObject {
  Q_OBJECT

 private slots:
  void qtTextsOfTheWindowComeInTheSystemsLanguage();
  void aLanguageQtLacksReplacesAnEarlierOneByNone();
};

void QtTranslationsTest::qtTextsOfTheWindowComeInTheSystemsLanguage() {
  const QString locale = QLocale::system().name();
  const auto row = kByLocale.constFind(locale);
  if (row == kByLocale.cend()) {
    QFAIL(qPrintable("no texts are known for the locale " + locale));
  }
  const QDir folder(TranslationsFolder());
  if (!row->file.isEmpty() && !folder.exists(row->file)) {
    QSKIP(qPrintable(row->file + " is not in " + folder.path() +
                     ": Qt's translations (qt6-translations-l10n) are not installed"));
  }
  if (!row->lacking.isEmpty() && folder.exists(row->lacking)) {
    QSKIP(qPrintable(row->lacking + " exists now: this row needs a language Qt has not got"));
  }

  linejoin::TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));

  QtTexts shown;
  QVERIFY(ReadDialog(form.OpWin, [&](QFileDialog* dialog) {
    shown.open = ButtonText(dialog, QDialogButtonBox::Open);
    shown.cancel = ButtonText(dialog, QDialogButtonBox::Cancel);
  }));
  QVERIFY(ReadDialog(form.SvWin, [&](QFileDialog* dialog) {
    shown.save = ButtonText(dialog, QDialogButtonBox::Save);
  }));

  const std::unique_ptr<QMenu> menu(form.OpWin->createStandardContextMenu());
  for (const QAction* action : menu->actions()) {
    if (!action->isSeparator()) {
      shown.menu << Shown(action->text());
    }
  }

  // A missing input file brings up the error box; its own text stays as the program words it.
  const QString missing = QDir::current().filePath(QStringLiteral("no such book.txt"));
  form.OpWin->setText(missing);
  QString boxText;
  ModalWatch<QMessageBox> errorBox([&](QMessageBox* box) {
    boxText = box->text();
    const QAbstractButton* ok = box->button(QMessageBox::Ok);
    shown.ok = ok != nullptr ? Shown(ok->text()) : QStringLiteral("<no button>");
    box->accept();
  });
  QTest::mouseClick(form.StartBt, Qt::LeftButton);
  QCOMPARE(errorBox.Count(), 1);

  QCOMPARE(shown.open, row->texts.open);
  QCOMPARE(shown.cancel, row->texts.cancel);
  QCOMPARE(shown.save, row->texts.save);
  QCOMPARE(shown.menu, row->texts.menu);
  QCOMPARE(shown.ok, row->texts.ok);
  QCOMPARE(boxText, "Cannot open file " + missing + '.');
}

void QtTranslationsTest::aLanguageQtLacksReplacesAnEarlierOneByNone() {
  if (!QDir(TranslationsFolder()).exists(QStringLiteral("qtbase_de.qm"))) {
    QSKIP("qtbase_de.qm is missing: Qt's translations (qt6-translations-l10n) are not installed");
  }
  const QString before = QCoreApplication::translate("QFileDialog", "&Open");
  QTranslator translator;
  QVERIFY(linejoin::InstallQtTranslations(translator, QLocale(QLocale::German, QLocale::Germany)));
  QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Öffnen"));

  QVERIFY(!linejoin::InstallQtTranslations(translator, QLocale(QLocale::Swahili, QLocale::Kenya)));
  QVERIFY(translator.isEmpty());
  QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), before);
}

int main(int argc, char** argv) {
  linejoin::TApplication application(argc, argv);
  QtTranslationsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "qt_translations_test.moc"
