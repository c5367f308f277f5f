// ConvertTextFile on real files: what it writes, how each failure is raised, what it leaves.
#include "convert/run/conversion_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "convert/failures/failures.h"
#include "convert/io/input_file.h"
#include "convert/io/io_codes.h"
#include "support/test_support.h"

namespace linejoin {
namespace {

using testing::Exists;
using testing::kJoined;
using testing::kWrapped;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(ConvertTextFile, WritesTheJoinedText) {
  TempDir dir;
  WriteFile(dir.File("in.txt"), kWrapped);
  ConvertTextFile(dir.File("in.txt"), dir.File("out.txt"));
  EXPECT_EQ(ReadFile(dir.File("out.txt")), kJoined);
}

TEST(ConvertTextFile, ReplacesAFileThatIsBothInputAndOutput) {
  TempDir dir;
  const std::string name = dir.File("book.txt");
  WriteFile(name, kWrapped);
  // A run that emptied the output before it had read the input would leave an empty book here.
  ConvertTextFile(name, name, OutputFile::kCommandLineBlockSize);
  EXPECT_EQ(ReadFile(name), kJoined);
}

TEST(ConvertTextFile, CreatesAnEmptyOutputForAnEmptyInput) {
  TempDir dir;
  WriteFile(dir.File("in.txt"), "");
  // With nothing to write, only the opening of the output can clear the old text.
  WriteFile(dir.File("out.txt"), "old");
  ConvertTextFile(dir.File("in.txt"), dir.File("out.txt"));
  EXPECT_TRUE(Exists(dir.File("out.txt")));
  EXPECT_EQ(ReadFile(dir.File("out.txt")), "");
}

TEST(ConvertTextFile, InputFailuresLeaveTheOutputUntouched) {
  TempDir dir;
  const std::string out = dir.File("out.txt");
  const std::string missing = dir.File("Хлопни дважды");
  ::mkdir(dir.File("folder").c_str(), 0755);
  // A sparse file of 2 GiB costs no disk, yet cannot fit the buffer.
  const std::string huge = dir.File("huge.txt");
  // The comma expression creates the file first and then yields its name to truncate. The shift is
  // done in 64 bits because 2^31 does not fit an int.
  ASSERT_EQ(::truncate((WriteFile(huge, ""), huge).c_str(), std::int64_t{1} << 31), 0);

  EXPECT_FAILURE(ConvertTextFile(missing, out), EFOpenError, "Cannot open file " + missing);
  // An empty input name is an ordinary open failure, so the message ends right after the space.
  EXPECT_FAILURE(ConvertTextFile("", out), EFOpenError, "Cannot open file ");
  EXPECT_FAILURE(ConvertTextFile(dir.File("folder"), out), EFOpenError,
                 "Cannot open file " + dir.File("folder"));
  EXPECT_FAILURE(ConvertTextFile(huge, out), EStreamError,
                 "Out of memory while expanding memory stream");
  // Checked once for all four failures: the input has to be loaded in full before the output is
  // created.
  EXPECT_FALSE(Exists(out));
}

struct OutputFailure {
  const char* why;
  std::string output;
  const char* message;
};

TEST(ConvertTextFile, OutputFailuresRaiseTheirCode) {
  TempDir dir;
  const std::string in = dir.File("in.txt");
  WriteFile(in, kWrapped);
  ::mkdir(dir.File("folder").c_str(), 0755);
  // The 300 letters exceed the 255 bytes Linux allows for one name. The 5000 slashes would
  // collapse into one, so that path fails for its length alone. /dev/full opens normally and
  // refuses only the write, so it tests a later step than the other cases.
  const OutputFailure failures[] = {
      {"the output's folder is missing", dir.File("no such folder/out.txt"), "Invalid filename"},
      {"a file stands where a folder should", in + "/out.txt", "Invalid filename"},
      {"the name is longer than the system allows", dir.File(std::string(300, 'n')),
       "Invalid filename"},
      {"the whole path is longer than the system allows",
       dir.File(std::string(5000, '/') + "out.txt"), "Invalid filename"},
      {"the output is a folder", dir.File("folder"), "File access denied"},
      {"the device is full", "/dev/full", "I/O error 112"},
  };
  for (const OutputFailure& f : failures) {
    SCOPED_TRACE(f.why);
    try {
      ConvertTextFile(in, f.output);
      ADD_FAILURE() << "no failure";
    } catch (const EInOutError& failure) {
      EXPECT_STREQ(failure.what(), f.message);
    }
  }
  // The input has to survive every case, including the one that uses its name as a folder.
  EXPECT_EQ(ReadFile(in), kWrapped);
}

TEST(ConvertTextFile, RefusesAnOutputItMayNotWrite) {
  TempDir dir;
  WriteFile(dir.File("in.txt"), kWrapped);
  const std::string out = dir.File("locked.txt");
  WriteFile(out, "keep me");
  ::chmod(out.c_str(), 0444);
  // Root writes read-only files; an immutable file stops root too.
  const bool immutable =
      ::geteuid() == 0 && std::system(("chattr +i '" + out + "' 2>/dev/null").c_str()) == 0;
  // Mode 0444 is enough against an ordinary user. For root only the immutable flag counts, and
  // where chattr cannot set it the refusal cannot be provoked.
  if (::geteuid() == 0 && !immutable) {
    GTEST_SKIP() << "running as root on a file system without immutable files: cannot provoke "
                    "'denied' here";
  }
  EXPECT_FAILURE(ConvertTextFile(dir.File("in.txt"), out), EInOutError, "File access denied");
  // An immutable file cannot be deleted, so the flag has to go before the temporary folder is
  // cleared away.
  if (immutable) {
    std::system(("chattr -i '" + out + "'").c_str());
  }
  EXPECT_EQ(ReadFile(out), "keep me");
}

TEST(ConvertTextFile, AFailurePartWayKeepsWholeBlocksAndFreesTheFile) {
  TempDir dir;
  const std::string in = dir.File("in.txt");
  const std::string out = dir.File("out.txt");
  const std::string text(1000, 'z');  // one line, so the output is the input
  WriteFile(in, text);
  {
    // The limit applies only inside this block, because the second run below needs room for all
    // 1000 bytes.
    const testing::FileSizeLimit limit(300);  // room for two blocks of 128, not for the third
    EXPECT_THROW(ConvertTextFile(in, out), EInOutError);
  }

  const std::string kept = ReadFile(out);
  // What was kept must be a prefix of the output. Two whole blocks make 256 bytes, and the system
  // may accept up to 44 bytes of the third before the limit, hence the range of 256 to 300.
  EXPECT_EQ(kept, text.substr(0, kept.size()));
  EXPECT_GE(kept.size(), 256u);
  EXPECT_LE(kept.size(), 300u);
  // Closed on the way out: the next run opens it at once.
  ConvertTextFile(in, out);
  EXPECT_EQ(ReadFile(out), text);
}

TEST(LoadInputFile, FailsWhenFewerBytesArriveThanTheFileClaims) {
  // sysfs files claim a size of a page and hold a line.
  const std::string name = "/sys/kernel/mm/transparent_hugepage/enabled";
  if (!Exists(name)) {
    GTEST_SKIP() << name << " is missing: no file here claims more bytes than it holds";
  }
  TMemoryStream buffer;
  // The end of the data comes before the claimed size is reached; that has to raise an error and
  // not pass as a short file.
  EXPECT_FAILURE(LoadInputFile(name, buffer), EReadError, "Stream read error");
}

TEST(LoadInputFile, ReadsAFileThatSaysItIsEmptyToItsEnd) {
  TMemoryStream buffer;
  // Files under /proc give their size as 0 whatever they hold, so a loader that relied on the size
  // would return an empty buffer.
  LoadInputFile("/proc/self/status", buffer);
  EXPECT_TRUE(buffer.Remaining().starts_with("Name:"));
}

TEST(ConvertStandardInput, ReadsAPipeToItsEnd) {
  TempDir dir;
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  // Nobody reads the pipe yet, so the text has to fit into the pipe's own buffer or this write
  // would block for good.
  ASSERT_EQ(::write(pipeEnds[1], kWrapped.data(), kWrapped.size()),
            static_cast<ssize_t>(kWrapped.size()));
  ::close(pipeEnds[1]);
  // The write end is already closed; while it stayed open, the reader would wait and never see the
  // end of the input. Standard input is duplicated first so that it can be put back for later
  // tests.
  const int savedInput = ::dup(STDIN_FILENO);
  ::dup2(pipeEnds[0], STDIN_FILENO);
  ::close(pipeEnds[0]);
  // By now descriptor 0 is the pipe, and its size is unknown until it has been read to the end.
  ConvertStandardInput("-", dir.File("out.txt"));
  ::dup2(savedInput, STDIN_FILENO);
  ::close(savedInput);
  EXPECT_EQ(ReadFile(dir.File("out.txt")), kJoined);
}

}  // namespace
}  // namespace linejoin
