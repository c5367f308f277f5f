// Conversions in place and of one file as both input and output: the original stays whole
// whatever fails, and no temporary file is left behind.
#include "convert/run/file_conversion.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "convert/failures/failures.h"
#include "convert/io/io_codes.h"
#include "convert/io/replacement_file.h"
#include "convert/run/conversion_run.h"
#include "support/test_support.h"

namespace linejoin {
namespace {

using testing::kJoined;
using testing::kWrapped;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Comparing the whole folder with an expected set shows a forgotten temporary file under any name.
std::set<std::string> Entries(const std::filesystem::path& folder) {
  return testing::FolderEntries(folder);
}

// lstat describes a symbolic link itself, which the link checks below depend on; stat would follow
// it and report the book. On failure the test is marked failed and the caller gets a zeroed
// status.
struct stat StatusOf(const std::string& name) {
  struct stat status {};
  EXPECT_EQ(::lstat(name.c_str(), &status), 0) << name;
  return status;
}

// The two front ends' ways to convert one file given by two names.
using SameFileRun = std::function<void(const std::string& input, const std::string& output)>;
struct SameFileFrontEnd {
  const char* name;
  SameFileRun run;
};
// Both take input and output names, so each same-file rule below is checked against both.
const SameFileFrontEnd kFrontEnds[] = {
    {"the window's run", [](const auto& in, const auto& out) { ConvertTextFile(in, out); }},
    {"the command line's run", [](const auto& in, const auto& out) { ConvertFile(in, out, {}); }},
};

TEST(SameFile, IsCaughtByAnyTwoOfItsNamesAndReplacedByANewFile) {
  for (const SameFileFrontEnd& front : kFrontEnds) {
    SCOPED_TRACE(front.name);
    TempDir dir;
    const std::string book = dir.File("book.txt");
    const std::string relative =
        (std::filesystem::relative(book, std::filesystem::current_path())).string();
    struct Names {
      const char* why;
      std::string other;
    };
    const Names cases[] = {
        {"the same name", book},
        {"a name with ./ in it", dir.File("./book.txt")},
        {"a relative name", relative},
        {"a symbolic link", dir.File("link.txt")},
    };
    for (const Names& c : cases) {
      SCOPED_TRACE(c.why);
      // Each round starts from the wrapped text again, since the round before left the joined one.
      WriteFile(book, kWrapped);
      // create_symlink throws if the name exists, while remove accepts a missing one, so the first
      // round passes too.
      std::filesystem::remove(dir.File("link.txt"));
      std::filesystem::create_symlink(book, dir.File("link.txt"));
      // The replacement is built while the old file still exists, so the two cannot have the same
      // inode number. An unchanged number therefore means the file was overwritten in place.
      const ino_t before = StatusOf(book).st_ino;
      front.run(book, c.other);
      EXPECT_EQ(ReadFile(book), kJoined);
      EXPECT_NE(StatusOf(book).st_ino, before) << "the file was written over, not replaced";
      // When the output is named through the link, the rename has to land on the link's target. A
      // rename onto the link's own name would turn it into a regular file.
      EXPECT_TRUE(S_ISLNK(StatusOf(dir.File("link.txt")).st_mode));
      EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"book.txt", "link.txt"}));
    }
    // A hard link is one more name of the file: the name given as output gets the new text.
    WriteFile(book, kWrapped);
    // Rename swaps the file behind one name only. hard.txt moves to the new file while book.txt
    // still refers to the old one, so the two names are no longer the same file afterwards.
    ASSERT_EQ(::link(book.c_str(), dir.File("hard.txt").c_str()), 0);
    front.run(book, dir.File("hard.txt"));
    EXPECT_EQ(ReadFile(dir.File("hard.txt")), kJoined);
    EXPECT_EQ(ReadFile(book), kWrapped) << "the other name keeps the old file";
  }
}

TEST(SameFile, AFailurePartWayLeavesTheOriginalWholeAndNoTemporaryFile) {
  for (const SameFileFrontEnd& front : kFrontEnds) {
    SCOPED_TRACE(front.name);
    TempDir dir;
    const std::string book = dir.File("book.txt");
    const std::string text(3 << 20, 'z');  // one line, three command-line blocks
    WriteFile(book, text);
    {
      // Room for less than the new text, as on a full disk.
      const testing::FileSizeLimit limit(text.size() - 1000);
      try {
        front.run(book, dir.File("./book.txt"));
        ADD_FAILURE() << "no failure";
      } catch (const EInOutError& failure) {
        EXPECT_EQ(failure.what(), "I/O error " + std::to_string(InOutCodeFromErrno(EFBIG)));
        EXPECT_EQ(failure.SystemError(), EFBIG);
        // The failure carries the output name as the user gave it, with the ./ in it, and not the
        // temporary file that was really being written.
        EXPECT_EQ(failure.FileName(), dir.File("./book.txt"));
      }
    }
    // The limit has ended with its block and the failed run has been unwound, so this sees the
    // state the user would find.
    EXPECT_EQ(ReadFile(book), text);
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"book.txt"});
  }
}

// The three ways to convert one file onto itself.
struct InPlaceFrontEnd {
  const char* name;
  std::function<void(const std::string& file)> run;
};
const InPlaceFrontEnd kInPlaceFrontEnds[] = {
    {"the window's same-file run", [](const auto& file) { ConvertTextFile(file, file); }},
    {"the command line's IN IN",
     [](const auto& file) {
       // The added "." makes the two names differ as text, so a plain comparison of strings would
       // not notice that they are one file.
       const std::filesystem::path name(file);
       ConvertFile(file, (name.parent_path() / "." / name.filename()).string(), {});
     }},
    {"the command line's -i", [](const auto& file) { ConvertInPlace(file, {}); }},
};

// Another program changes the book while a front end converts it: the change is kept, and the
// run fails naming the book. The run is stopped while its temporary file is there, so the change
// lands mid-run every time.
TEST(SameFile, AChangeAnotherProgramMakesMeanwhileIsKept) {
  struct Change {
    const char* why;
    std::function<void(const std::string& book)> make;
    std::string left;  // what the book holds after it
  };
  // The 8 MiB tail makes the conversion last long enough to be caught while its temporary file
  // exists.
  const std::string text = kWrapped + std::string(8 << 20, 'z');
  const Change changes[] = {
      {"a line appended",
       [](const auto& book) { std::ofstream(book, std::ios::app | std::ios::binary) << "more"; },
       text + "more"},
      {"another file renamed over it",
       [](const auto& book) {
         // The rename uses up the .new file, so the folder holds only book.txt again and the last
         // check below can be the same for every change.
         WriteFile(book + ".new", "other");
         std::filesystem::rename(book + ".new", book);
       },
       "other"},
      {"cut short", [](const auto& book) { ::truncate(book.c_str(), 10); }, text.substr(0, 10)},
  };
  for (const InPlaceFrontEnd& front : kInPlaceFrontEnds) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(front.name) + ", " + change.why);
      TempDir dir;
      const std::string book = dir.File("book.txt");
      // A run that ends before it is stopped mid-run (a busy machine may keep this process from
      // looking at the folder for that long) shows nothing: it is tried again on a new book.
      int status = -1;
      // A status of -1 means the run was not caught midway. Each attempt writes the book anew,
      // because a run that completed has already converted it. After five misses the ASSERT below
      // fails, as -1 does not count as a normal exit.
      for (int attempt = 0; attempt < 5 && status == -1; ++attempt) {
        WriteFile(book, text);
        // The front end runs in a child process, whose exceptions and failed checks would not
        // reach this one, so the outcome comes back as an exit code: 3 for the change noticed, 4
        // for a read error, 1 for any other failure, 0 for no failure.
        status = testing::WhileStoppedMidRun(
            dir.Path(),
            [&] {
              try {
                front.run(book);
              } catch (const EFileChangedError& failure) {
                // Only the end of the name is compared, since one of the front ends is given the
                // book with a ./ in its path.
                return failure.FileName().ends_with("book.txt") ? 3 : 1;
              } catch (const EReadError&) {
                return 4;  // cut short while it was still being read
              } catch (...) {
                return 1;
              }
              return 0;
            },
            [&](pid_t) { change.make(book); });
      }
      ASSERT_TRUE(WIFEXITED(status)) << status;
      // A read error is accepted only for the book cut to 10 bytes. The length singles that change
      // out: "other" has 5 bytes and the appended text more than 8 MiB.
      EXPECT_TRUE(WEXITSTATUS(status) == 3 ||
                  (WEXITSTATUS(status) == 4 && change.left.size() == 10))
          << WEXITSTATUS(status);
      // The other program's version must still be there: putting the converted text over it would
      // silently drop the change.
      EXPECT_EQ(ReadFile(book), change.left);
      EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"book.txt"});
    }
  }
}

// Root may write any file; an immutable one stops root too.
class WriteProtected {
 public:
  // Mode 0444 stops ordinary users. Root ignores it, so for root the immutable flag is tried as
  // well, and it may fail on file systems that lack it. Callers must ask Holds() before they rely
  // on the protection.
  explicit WriteProtected(const std::string& file) : file_(file) {
    ::chmod(file.c_str(), 0444);
    immutable_ =
        ::geteuid() == 0 && std::system(("chattr +i '" + file + "' 2>/dev/null").c_str()) == 0;
  }
  // Lifts the immutable flag so that the file can be deleted. An object of this class must
  // therefore be destroyed before the folder that holds its file.
  ~WriteProtected() {
    if (immutable_) {
      std::system(("chattr -i '" + file_ + "'").c_str());
    }
  }
  // A copy's destructor would clear the flag while the first object still counted on it.
  WriteProtected(const WriteProtected&) = delete;
  WriteProtected& operator=(const WriteProtected&) = delete;
  // For anyone but root the mode bits suffice; for root only the flag does.
  bool Holds() const { return ::geteuid() != 0 || immutable_; }

 private:
  std::string file_;
  bool immutable_ = false;
};

TEST(SameFile, AFileTheUserMayNotWriteIsRefusedWhicheverWayItIsNamed) {
  for (const InPlaceFrontEnd& front : kInPlaceFrontEnds) {
    SCOPED_TRACE(front.name);
    TempDir dir;
    const std::string book = dir.File("book.txt");
    WriteFile(book, kWrapped);
    // Declared after dir and so destroyed before it, which unlocks the book in time for the
    // folder's removal.
    const WriteProtected protect(book);
    if (!protect.Holds()) {
      GTEST_SKIP() << "running as root on a file system without immutable files: nothing is "
                      "write-protected for root here";
    }
    // The folder is writable: the rename alone would have replaced the file.
    EXPECT_FAILURE(front.run(book), EInOutError, "File access denied");
    // Replacing a file by rename needs write permission on the folder only, so the run has to
    // check the file's own permission itself to arrive at this refusal.
    EXPECT_EQ(ReadFile(book), kWrapped);
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"book.txt"});
  }
}

TEST(ConvertInPlace, RefusesAFifoWithoutWaitingForItsWriter) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  // Opening a FIFO for reading normally blocks until a writer opens it, and here none ever does.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // In a child process that an alarm ends, so that a hang fails the test instead of holding it.
  EXPECT_EXIT(
      {
        ::alarm(5);
        try {
          ConvertInPlace(fifo, {});
        } catch (const EInOutError& failure) {
          // Code 0 means the expected refusal, 2 another message and 1 that nothing was thrown. A
          // hang ends by the alarm's signal, which is no exit code and fails the test as well.
          std::_Exit(std::string(failure.what()) == "File access denied" ? 0 : 2);
        }
        std::_Exit(1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"fifo"});
}

TEST(ConvertInPlace, RefusesAFileOfTheSystemsOwnFileSystem) {
  // /proc takes no new file beside one of its own, whoever asks.
  EXPECT_FAILURE(ConvertInPlace("/proc/self/status", {}), EInOutError, "File access denied");
}

TEST(ReplacementFile, PutsItsFileInPlaceOnlyWhileTheTargetIsTheFileThatWasRead) {
  TempDir dir;
  const std::string book = dir.File("book.txt");
  struct Change {
    const char* why;
    std::function<void()> make;
  };
  // Each change defeats a simpler check. "OLD TEXT" has the same 8 bytes in length as "old text",
  // so size alone shows nothing; the renamed file even has the same contents, but is another file;
  // the removed one leaves nothing to compare.
  const Change changes[] = {
      {"written over at the same size", [&] { WriteFile(book, "OLD TEXT"); }},
      {"replaced by another file",
       [&] {
         WriteFile(dir.File("other"), "old text");
         std::filesystem::rename(dir.File("other"), book);
       }},
      {"removed", [&] { std::filesystem::remove(book); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.why);
    WriteFile(book, "old text");
    // Stands for the status taken when the input was read; Commit measures the target against it.
    struct stat read {};
    ASSERT_EQ(::stat(book.c_str(), &read), 0);
    // A later modification time than the one read, even on a coarse clock.
    const timespec later[2] = {{0, UTIME_OMIT}, {read.st_mtim.tv_sec + 1, 0}};
    // Built before the change is made, so the change falls between the reading and the commit, as
    // it would in a real run.
    ReplacementFile replacement(book, read);
    change.make();
    ::utimensat(AT_FDCWD, book.c_str(), later, 0);
    // Where the book was removed, the time change just above finds no file and fails, which does
    // no harm. The replacement gets its text in each case, so Commit has something it could
    // wrongly put in place.
    ASSERT_EQ(::write(replacement.Descriptor(), "new", 3), 3);
    try {
      replacement.Commit();
      ADD_FAILURE() << "the change was not noticed";
    } catch (const EFileChangedError& failure) {
      EXPECT_STREQ(failure.what(), "File changed during conversion");
      EXPECT_EQ(failure.FileName(), book);
    }
  }
  // The last change removed the book, so it is made afresh. The same steps without a change must
  // succeed, or the failures above would prove nothing.
  WriteFile(book, "old text");
  struct stat read {};
  ASSERT_EQ(::stat(book.c_str(), &read), 0);
  ReplacementFile unchanged(book, read);
  ASSERT_EQ(::write(unchanged.Descriptor(), "new", 3), 3);
  unchanged.Commit();
  EXPECT_EQ(ReadFile(book), "new");
  // Covers all four replacements: the three refused ones have deleted their temporary files, and
  // the committed one was renamed over the book.
  EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"book.txt"});
}

TEST(ConvertFile, RefusesToWriteStandardOutputIntoTheInput) {
  TempDir dir;
  const std::string book = dir.File("book.txt");
  WriteFile(book, kWrapped);
  // With O_APPEND the converted text would land after the input's own, so the harm would show as a
  // longer book. The old standard output is saved next, to be restored after the checks.
  const int appended = ::open(book.c_str(), O_WRONLY | O_APPEND);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(appended, STDOUT_FILENO);
  // While descriptor 1 is the book, whatever is printed goes into it, so nothing but the two
  // checks stands between the redirection and its undoing.
  EXPECT_FAILURE(ConvertFile(book, "-", {}), EInputIsOutputError, "Input file is output file");
  // ConvertTextFile takes an empty output name for standard output, where ConvertFile takes "-".
  EXPECT_FAILURE(ConvertTextFile(book, ""), EInputIsOutputError, "Input file is output file");
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(appended);
  EXPECT_EQ(ReadFile(book), kWrapped);
}

TEST(ConvertInPlace, ReplacesTheFileAndReportsWhatItDid) {
  TempDir dir;
  const std::string book = dir.File("book.txt");
  WriteFile(book, kWrapped);
  const ConversionReport report = ConvertInPlace(book, {});
  EXPECT_EQ(ReadFile(book), kJoined);
  // The counts are those of the input and of the new text, so they differ as soon as joining
  // changes the length.
  EXPECT_EQ(report.bytesRead, kWrapped.size());
  EXPECT_EQ(report.bytesWritten, kJoined.size());
  EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"book.txt"});
}

TEST(ConvertInPlace, KeepsThePermissionBits) {
  TempDir dir;
  const std::string book = dir.File("book.txt");
  // The new file gets default permissions when created, so the old ones have to be carried over.
  // 02750 adds the set-group-ID bit, which a later write or change of owner can clear, so it also
  // tests the order of those steps.
  for (const mode_t mode : {0600, 0640, 0604, 0755, 0444, 02750}) {
    if ((mode & 0200) == 0 && ::geteuid() != 0) {
      continue;  // a file its owner may not write is refused
    }
    SCOPED_TRACE(mode);
    WriteFile(book, kWrapped);
    // Each round ends by setting 0644, so that the next WriteFile can open the book whatever mode
    // this one had.
    ASSERT_EQ(::chmod(book.c_str(), mode), 0);
    ConvertInPlace(book, {});
    // The mask drops the file type and keeps the permission, set-ID and sticky bits.
    EXPECT_EQ(StatusOf(book).st_mode & 07777, mode);
    EXPECT_EQ(ReadFile(book), kJoined);
    ::chmod(book.c_str(), 0644);
  }
}

TEST(ConvertInPlace, KeepsTheOwnerAndGroupWhereItMaySetThem) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root may give a file to another owner";
  }
  TempDir dir;
  const std::string book = dir.File("book.txt");
  WriteFile(book, kWrapped);
  ASSERT_EQ(::chown(book.c_str(), 65534, 65534), 0);  // nobody, nogroup
  // The replacement is created by root and would belong to root unless the owner and group were
  // copied from the old file.
  ConvertInPlace(book, {});
  EXPECT_EQ(StatusOf(book).st_uid, 65534u);
  EXPECT_EQ(StatusOf(book).st_gid, 65534u);
}

TEST(ConvertInPlace, ThroughASymbolicLinkConvertsTheFileItPointsToAndKeepsTheLink) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "books");
  std::filesystem::create_directory(dir.Path() / "links");
  const std::string book = dir.File("books/book.txt");
  const std::string link = dir.File("links/book.txt");
  WriteFile(book, kWrapped);
  // The target is relative to the link's folder, not to the current directory. Resolving it from
  // the wrong place would miss the book.
  std::filesystem::create_symlink("../books/book.txt", link);
  ConvertInPlace(link, {});
  EXPECT_EQ(ReadFile(book), kJoined);
  EXPECT_TRUE(S_ISLNK(StatusOf(link).st_mode));
  // The link must keep its text as well as its type; one rewritten with an absolute path would
  // break if the folders were moved together.
  EXPECT_EQ(std::filesystem::read_symlink(link), "../books/book.txt");
  // Both folders are checked, since a temporary file could have been left beside the book or
  // beside the link.
  EXPECT_EQ(Entries(dir.Path() / "books"), std::set<std::string>{"book.txt"});
  EXPECT_EQ(Entries(dir.Path() / "links"), std::set<std::string>{"book.txt"});
}

TEST(ConvertInPlace, AMissingFileIsAnInputFailureNamingIt) {
  TempDir dir;
  const std::string missing = dir.File("missing.txt");
  try {
    ConvertInPlace(missing, {});
    ADD_FAILURE() << "no failure";
  } catch (const EFOpenError& failure) {
    EXPECT_EQ(failure.what(), "Cannot open file " + missing);
    EXPECT_EQ(failure.FileName(), missing);
    EXPECT_EQ(failure.SystemError(), ENOENT);
  }
  // The failed run must not have created the missing file or a temporary one for it.
  EXPECT_TRUE(Entries(dir.Path()).empty());
}

TEST(ReplacementFile, RefusesWhatIsNoRegularFile) {
  TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The braces matter: as a statement of its own, ReplacementFile(fifo) would declare a variable
  // named fifo instead of opening the file.
  EXPECT_FAILURE(ReplacementFile{fifo}, EInOutError, "File access denied");
  EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"pipe"});
}

TEST(ReplacementFile, NamesItsTemporaryFileAfterTheOriginalWithinTheSystemsLimit) {
  TempDir dir;
  // 255 bytes is the longest file name Linux commonly allows, so the leading dot and the suffix
  // fit only if the original name is cut short.
  for (const std::string& base : {std::string("book.txt"), std::string(255, 'n')}) {
    WriteFile(dir.File(base), "x");
    ReplacementFile replacement(dir.File(base));
    const std::string name = std::filesystem::path(replacement.TemporaryName()).filename();
    // Skips the dot and compares 8 characters, which is the whole of "book.txt" and the start of
    // the long name, so a leftover can be traced to its original.
    EXPECT_EQ(name.substr(1, 8), base.substr(0, 8)) << name;
    EXPECT_EQ(name[0], '.');
    EXPECT_NE(name.find(".linejoin-tmp-"), std::string::npos) << name;
    EXPECT_LE(name.size(), 255u);
  }
  // Each replacement was destroyed at the end of its round without a commit, so only the two
  // originals may remain.
  EXPECT_EQ(Entries(dir.Path()).size(), 2u) << "an uncommitted replacement left its file";
}

TEST(ConvertFile, FailuresNameTheFileConcernedAndTheSystemsReason) {
  TempDir dir;
  const std::string in = dir.File("in.txt");
  WriteFile(in, kWrapped);
  struct Case {
    const char* why;
    std::string input, output, file;
    int error;
  };
  // The field file says which of the two names the failure has to carry: the input's in the first
  // two cases, the output's in the others. An empty output name is an error here and does not mean
  // standard output.
  const Case cases[] = {
      {"a missing input", dir.File("none.txt"), dir.File("out.txt"), dir.File("none.txt"), ENOENT},
      {"a folder as input", dir.Path().string(), dir.File("out.txt"), dir.Path().string(), EISDIR},
      {"a missing folder for the output", in, dir.File("no/out.txt"), dir.File("no/out.txt"),
       ENOENT},
      {"a full device", in, "/dev/full", "/dev/full", ENOSPC},
      {"an empty output name", in, "", "", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    try {
      ConvertFile(c.input, c.output, {});
      ADD_FAILURE() << "no failure";
    } catch (const Exception& failure) {
      // Caught by the common base class because input and output failures have different types,
      // yet both must carry a file name and a system error.
      EXPECT_EQ(failure.FileName(), c.file);
      EXPECT_EQ(failure.SystemError(), c.error);
    }
  }
}

}  // namespace
}  // namespace linejoin
