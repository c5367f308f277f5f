// The window's run of one file onto itself against what the world does meanwhile: signals, a file
// size limit, another program's change, a FIFO named as input, a file the user may not write.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "convert/run/conversion_run.h"
#include "modal_watch.h"
#include "ui/tapplication.h"
#include "ui/tform1.h"

extern char** environ;

using linejoin::test::RecordErrorBoxes;
using linejoin::test::ShownBox;

namespace {

// What the test program does when it is started as the window of a run: the environment
// variables name the file and where to write what the error box showed.
constexpr const char* kChildFile = "LINEJOIN_TEST_SAME_FILE_RUN";
constexpr const char* kChildReport = "LINEJOIN_TEST_ERROR_BOX_TO";
constexpr const char* kChildSizeLimit = "LINEJOIN_TEST_FILE_SIZE_LIMIT";

const QByteArray kLongLine(65, 'x');
const QByteArray kWrappedText = kLongLine + "\r\ntail\r\n Indented\r\n";

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

bool HoldsTemporaryFile(const QString& folder) {
  return !QDir(folder)
              .entryList({QStringLiteral(".*.linejoin-tmp-*")}, QDir::Files | QDir::Hidden)
              .isEmpty();
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The window of a run, in a process of its own: both boxes name `file`, Start is pressed, the
// error box's text (if one comes) goes to the report file, and the program ends.
int RunTheWindowOnItsOwnFile(int argc, char** argv) {
  const rlimit noCoreDump{0, 0};  // SIGQUIT would leave one
  ::setrlimit(RLIMIT_CORE, &noCoreDump);
  linejoin::TApplication application(argc, argv);
  linejoin::TForm1 form;
  form.show();
  const QString file = QString::fromLocal8Bit(std::getenv(kChildFile));
  form.OpWin->setText(file);
  form.SvWin->setText(file);
  if (const char* limit = std::getenv(kChildSizeLimit)) {
    const rlim_t bytes = std::strtoull(limit, nullptr, 10);
    const rlimit size{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &size);
  }
  ShownBox seen;
  const auto errorBox = RecordErrorBoxes(seen);
  QTimer::singleShot(0, [&] {
    form.StartBt->click();
    QFile report(QString::fromLocal8Bit(std::getenv(kChildReport)));
    if (report.open(QIODevice::WriteOnly)) {
      report.write(seen.text.toUtf8());
    }
    application.quit();
  });
  application.exec();
  return 0;
}

// Starts this program as the window of a run on `file`; the error box's text goes to `report`.
pid_t StartTheWindow(const QString& file, const QString& report, const QByteArray& sizeLimit) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    variables.emplace_back(*variable);
  }
  variables.push_back(std::string(kChildFile) + "=" + file.toStdString());
  variables.push_back(std::string(kChildReport) + "=" + report.toStdString());
  if (!sizeLimit.isEmpty()) {
    variables.push_back(std::string(kChildSizeLimit) + "=" + sizeLimit.toStdString());
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) {
    envp.push_back(variable.data());
  }
  envp.push_back(nullptr);
  std::string program = QCoreApplication::applicationFilePath().toStdString();
  char* argv[] = {program.data(), nullptr};
  pid_t child = -1;
  if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
    return -1;
  }
  return child;
}

// Stops the window's process while its temporary file is there, so that what follows happens
// mid-run every time. False when the run ended first or none came within 30 s.
bool StopMidRun(pid_t child, const QString& folder) {
  for (int i = 0; i < 30000 && !HoldsTemporaryFile(folder); ++i) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
      return false;
    }
    ::usleep(1000);
  }
  int status = 0;
  ::kill(child, SIGSTOP);
  ::waitpid(child, &status, WUNTRACED);
  return WIFSTOPPED(status) && HoldsTemporaryFile(folder);
}

int GoOnAndWait(pid_t child) {
  ::kill(child, SIGCONT);
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

}  // namespace

class SameFileRunTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void aSignalMidRunRemovesTheTemporaryFileAndEndsTheWindow_data();
  void aSignalMidRunRemovesTheTemporaryFileAndEndsTheWindow();
  void theFileSizeLimitIsReportedAndTheFileKept();
  void anotherProgramsChangeMidRunIsKept();
  void aFifoInTheInputBoxIsRefusedWithoutFreezing();
  void aFileTheUserMayNotWriteIsRefused();

 private:
  QString Path(const QString& name) const { return dir_->filePath(name); }

  std::unique_ptr<QTemporaryDir> dir_;
};

void SameFileRunTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
}

void SameFileRunTest::cleanup() {
  dir_.reset();
}

void SameFileRunTest::aSignalMidRunRemovesTheTemporaryFileAndEndsTheWindow_data() {
  QTest::addColumn<int>("signal");
  QTest::newRow("SIGTERM") << int(SIGTERM);
  QTest::newRow("SIGHUP") << int(SIGHUP);
  QTest::newRow("SIGQUIT") << int(SIGQUIT);
  QTest::newRow("SIGUSR1") << int(SIGUSR1);
}

void SameFileRunTest::aSignalMidRunRemovesTheTemporaryFileAndEndsTheWindow() {
  QFETCH(int, signal);
  // 16 MiB in the window's 128-byte blocks: the run lasts well beyond the moment it is stopped.
  const QByteArray original = kWrappedText.repeated((16 << 20) / kWrappedText.size());
  const QString book = Path(QStringLiteral("book.txt"));
  WriteFile(book, original);
  linejoin::ConvertTextFile(book.toStdString(), Path(QStringLiteral("converted")).toStdString());
  const QByteArray converted = ReadFile(Path(QStringLiteral("converted")));
  QFile::remove(Path(QStringLiteral("converted")));

  const pid_t child = StartTheWindow(book, Path(QStringLiteral("report")), {});
  QVERIFY(child > 0);
  const bool midRun = StopMidRun(child, dir_->path());
  if (midRun) {
    ::kill(child, signal);
  }
  const int status = GoOnAndWait(child);
  QVERIFY2(midRun, "no run was caught with its temporary file");
  QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == signal, qPrintable(QString::number(status)));
  const QByteArray left = ReadFile(book);
  QVERIFY(left == original || left == converted);
  QCOMPARE(Entries(dir_->path()), QStringList{QStringLiteral("book.txt")});
}

void SameFileRunTest::theFileSizeLimitIsReportedAndTheFileKept() {
  const QByteArray original = kWrappedText.repeated((4 << 20) / kWrappedText.size());
  const QString book = Path(QStringLiteral("book.txt"));
  WriteFile(book, original);
  const pid_t child = StartTheWindow(book, Path(QStringLiteral("report")), "1000000");
  QVERIFY(child > 0);
  const int status = GoOnAndWait(child);
  QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::number(status)));
  // EFBIG, 27, in the window's form of an unmapped code.
  QCOMPARE(ReadFile(Path(QStringLiteral("report"))), QByteArray("I/O error 1027."));
  QVERIFY(ReadFile(book) == original);
  QFile::remove(Path(QStringLiteral("report")));
  QCOMPARE(Entries(dir_->path()), QStringList{QStringLiteral("book.txt")});
}

void SameFileRunTest::anotherProgramsChangeMidRunIsKept() {
  const QByteArray original = kWrappedText.repeated((16 << 20) / kWrappedText.size());
  const QString book = Path(QStringLiteral("book.txt"));
  WriteFile(book, original);
  const pid_t child = StartTheWindow(book, Path(QStringLiteral("report")), {});
  QVERIFY(child > 0);
  const bool midRun = StopMidRun(child, dir_->path());
  if (midRun) {
    QFile appended(book);
    QVERIFY(appended.open(QIODevice::Append));
    appended.write("one more line\n");
  }
  const int status = GoOnAndWait(child);
  QVERIFY2(midRun, "no run was caught with its temporary file");
  QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::number(status)));
  QCOMPARE(ReadFile(Path(QStringLiteral("report"))), QByteArray("File changed during conversion."));
  QVERIFY(ReadFile(book) == original + "one more line\n");
  QFile::remove(Path(QStringLiteral("report")));
  QCOMPARE(Entries(dir_->path()), QStringList{QStringLiteral("book.txt")});
}

void SameFileRunTest::aFifoInTheInputBoxIsRefusedWithoutFreezing() {
  const QString fifo = Path(QStringLiteral("fifo"));
  QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  linejoin::TForm1 form;
  form.show();
  form.OpWin->setText(fifo);
  form.SvWin->setText(Path(QStringLiteral("out.txt")));
  ShownBox seen;
  const auto errorBox = RecordErrorBoxes(seen);
  // A window that froze waiting for the FIFO's writer would hold the test: the alarm ends it.
  ::alarm(20);
  QTest::mouseClick(form.StartBt, Qt::LeftButton);
  ::alarm(0);
  QCOMPARE(errorBox.Count(), 1);
  QCOMPARE(seen.text, "Cannot open file " + fifo + ".");
  QVERIFY(!QFile::exists(Path(QStringLiteral("out.txt"))));
}

void SameFileRunTest::aFileTheUserMayNotWriteIsRefused() {
  if (::geteuid() == 0) {
    QSKIP(
        "root may write a write-protected file; ui_same_file_run_unprivileged runs this case "
        "as an unprivileged user");
  }
  const QString book = Path(QStringLiteral("book.txt"));
  WriteFile(book, kWrappedText);
  QVERIFY(QFile::setPermissions(book, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  linejoin::TForm1 form;
  form.show();
  // The folder takes new files: the rename alone would have replaced the book.
  form.OpWin->setText(book);
  form.SvWin->setText(QDir(dir_->path()).filePath(QStringLiteral("./book.txt")));
  ShownBox seen;
  const auto errorBox = RecordErrorBoxes(seen);
  QTest::mouseClick(form.StartBt, Qt::LeftButton);
  QCOMPARE(errorBox.Count(), 1);
  QCOMPARE(seen.text, QStringLiteral("File access denied."));
  QVERIFY(ReadFile(book) == kWrappedText);
  QCOMPARE(Entries(dir_->path()), QStringList{QStringLiteral("book.txt")});
}

int main(int argc, char** argv) {
  if (std::getenv(kChildFile) != nullptr) {
    return RunTheWindowOnItsOwnFile(argc, argv);
  }
  linejoin::TApplication application(argc, argv);
  SameFileRunTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "same_file_run_test.moc"
