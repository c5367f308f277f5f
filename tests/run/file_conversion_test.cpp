// Conversions in place and of one file as both input and output: the original stays whole
// whatever fails, and no temporary file is left behind.
#include "convert/run/file_conversion.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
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

// The names in a folder, so that a temporary file left behind shows.
std::set<std::string> Entries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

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
      WriteFile(book, kWrapped);
      std::filesystem::remove(dir.File("link.txt"));
      std::filesystem::create_symlink(book, dir.File("link.txt"));
      const ino_t before = StatusOf(book).st_ino;
      front.run(book, c.other);
      EXPECT_EQ(ReadFile(book), kJoined);
      EXPECT_NE(StatusOf(book).st_ino, before) << "the file was written over, not replaced";
      EXPECT_TRUE(S_ISLNK(StatusOf(dir.File("link.txt")).st_mode));
      EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"book.txt", "link.txt"}));
    }
    // A hard link is one more name of the file: the name given as output gets the new text.
    WriteFile(book, kWrapped);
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
        EXPECT_EQ(failure.FileName(), dir.File("./book.txt"));
      }
    }
    EXPECT_EQ(ReadFile(book), text);
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"book.txt"});
  }
}

TEST(ConvertInPlace, ReplacesTheFileAndReportsWhatItDid) {
  TempDir dir;
  const std::string book = dir.File("book.txt");
  WriteFile(book, kWrapped);
  const ConversionReport report = ConvertInPlace(book, {});
  EXPECT_EQ(ReadFile(book), kJoined);
  EXPECT_EQ(report.bytesRead, kWrapped.size());
  EXPECT_EQ(report.bytesWritten, kJoined.size());
  EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"book.txt"});
}

TEST(ConvertInPlace, KeepsThePermissionBits) {
  TempDir dir;
  const std::string book = dir.File("book.txt");
  for (const mode_t mode : {0600, 0640, 0604, 0755, 0444, 02750}) {
    SCOPED_TRACE(mode);
    WriteFile(book, kWrapped);
    ASSERT_EQ(::chmod(book.c_str(), mode), 0);
    ConvertInPlace(book, {});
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
  std::filesystem::create_symlink("../books/book.txt", link);
  ConvertInPlace(link, {});
  EXPECT_EQ(ReadFile(book), kJoined);
  EXPECT_TRUE(S_ISLNK(StatusOf(link).st_mode));
  EXPECT_EQ(std::filesystem::read_symlink(link), "../books/book.txt");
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
  EXPECT_TRUE(Entries(dir.Path()).empty());
}

TEST(ReplacementFile, RefusesWhatIsNoRegularFile) {
  TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FAILURE(ReplacementFile{fifo}, EInOutError, "File access denied");
  EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"pipe"});
}

TEST(ReplacementFile, NamesItsTemporaryFileAfterTheOriginalWithinTheSystemsLimit) {
  TempDir dir;
  for (const std::string& base : {std::string("book.txt"), std::string(255, 'n')}) {
    WriteFile(dir.File(base), "x");
    ReplacementFile replacement(dir.File(base));
    const std::string name = std::filesystem::path(replacement.TemporaryName()).filename();
    EXPECT_EQ(name.substr(1, 8), base.substr(0, 8)) << name;
    EXPECT_EQ(name[0], '.');
    EXPECT_NE(name.find(".linejoin-tmp-"), std::string::npos) << name;
    EXPECT_LE(name.size(), 255u);
  }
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
      EXPECT_EQ(failure.FileName(), c.file);
      EXPECT_EQ(failure.SystemError(), c.error);
    }
  }
}

}  // namespace
}  // namespace linejoin
