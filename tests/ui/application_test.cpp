// The application object: its title rule, its icon, and the error box for escaping failures.
#include <stdexcept>

#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "convert/failures/failures.h"
#include "modal_watch.h"
#include "ui/tapplication.h"

using linejoin::test::RecordErrorBoxes;
using linejoin::test::ShownBox;

namespace {

// Runs tests inside one live application object, which main builds first and the slots reach
// through App(). The title rule is checked from a data table as a plain function, then the
// object's own title and icon are read. The failure test has a timer callback throw inside the
// event loop, records the box that comes up, and checks that the loop still runs. A data column
// holds values, not thrown types, so the table stores a Failure and Raise turns it into the
// exception.
enum class Failure { kCannotOpen, kStandard, kPlain };

void Raise(Failure kind, const std::string& message) {
  switch (kind) {
    case Failure::kCannotOpen:
      throw linejoin::EFOpenError(message);
    case Failure::kStandard:
      throw std::runtime_error(message);
    case Failure::kPlain:
      throw linejoin::Exception(message);
  }
}

// The cast is unchecked and holds because main makes the process's application object a
// TApplication.
linejoin::TApplication* App() {
  return static_cast<linejoin::TApplication*>(qApp);
}

}  // namespace

// Lets Failure travel through QVariant, as addColumn and QFETCH need. The macro has to stand
// outside the unnamed namespace and ahead of those uses.
Q_DECLARE_METATYPE(Failure)

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void titleComesFromTheExecutableName_data();
  void titleComesFromTheExecutableName();
  void applicationTakesItsTitleAndIcon();
  void failureLeavingAHandlerIsShownThenTheLoopGoesOn_data();
  void failureLeavingAHandlerIsShownThenTheLoopGoesOn();
};

void ApplicationTest::titleComesFromTheExecutableName_data() {
  QTest::addColumn<QString>("executable");
  QTest::addColumn<QString>("title");

  QTest::newRow("extension is cut") << "Demo.EXE"
                                    << "Demo";
  QTest::newRow("cut at the first dot, rest lower case") << "MyTool.Beta.exe"
                                                         << "Mytool";
  QTest::newRow("leading dot gives an empty title") << ".hidden"
                                                    << "";
  // The first letter is kept as found, not raised: linejoin stays as it is here, while LineJoin in
  // the next row becomes Linejoin.
  QTest::newRow("folder is cut") << "/usr/local/bin/linejoin"
                                 << "linejoin";
  QTest::newRow("dot in a folder does not cut") << "/opt/v1.2/LineJoin"
                                                << "Linejoin";
  QTest::newRow("first letter kept, others lowered beyond ASCII") << "ПРОГРАММА"
                                                                  << "Программа";
}

void ApplicationTest::titleComesFromTheExecutableName() {
  QFETCH(QString, executable);
  QFETCH(QString, title);
  QCOMPARE(linejoin::ApplicationTitle(executable), title);
}

void ApplicationTest::applicationTakesItsTitleAndIcon() {
  // Follows the name of this test's own executable, so renaming the target means changing this
  // text.
  QCOMPARE(App()->Title(), QStringLiteral("ui_application"));
  QCOMPARE(QGuiApplication::applicationDisplayName(), App()->Title());

  const QImage icon(QStringLiteral(":/MAINICON"));
  QCOMPARE(icon.size(), QSize(32, 32));
  // The set drops repeats, so the 1024 pixels reduce to the number of distinct colours.
  QSet<QRgb> colours;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) {
      colours.insert(icon.pixel(x, y));
    }
  }
  QVERIFY2(colours.size() <= 16, qPrintable(QString::number(colours.size())));
  QVERIFY(QApplication::windowIcon().availableSizes().contains(QSize(32, 32)));
}

void ApplicationTest::failureLeavingAHandlerIsShownThenTheLoopGoesOn_data() {
  QTest::addColumn<Failure>("kind");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");

  QTest::newRow("the system's failure") << Failure::kCannotOpen << "x.txt"
                                        << "Cannot open file x.txt.";
  QTest::newRow("any standard failure") << Failure::kStandard << "Out of memory"
                                        << "Out of memory.";
  QTest::newRow("full stop added even after one") << Failure::kPlain << "Disk full."
                                                  << "Disk full..";
}

void ApplicationTest::failureLeavingAHandlerIsShownThenTheLoopGoesOn() {
  QFETCH(Failure, kind);
  QFETCH(QString, message);
  QFETCH(QString, shown);

  ShownBox seen;
  const auto errorBox = RecordErrorBoxes(seen);

  // Called directly, Raise would throw through this slot into Qt Test. From the timer, the
  // exception leaves a handler run by the event loop, which is the case under test.
  QTimer::singleShot(0, [&] { Raise(kind, message.toStdString()); });
  // The timer fires only once the loop turns, so this check waits.
  QTRY_COMPARE(errorBox.Count(), 1);
  QCOMPARE(seen.text, shown);
  QCOMPARE(seen.caption, App()->Title());
  QCOMPARE(seen.icon, QMessageBox::Critical);
  QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(seen.format, Qt::PlainText);

  // A second timer shows that events are still handled after the failure; the count then shows
  // that no other box followed.
  bool later = false;
  QTimer::singleShot(0, [&] { later = true; });
  QTRY_VERIFY(later);
  QCOMPARE(errorBox.Count(), 1);
}

int main(int argc, char** argv) {
  linejoin::TApplication application(argc, argv);
  ApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "application_test.moc"
