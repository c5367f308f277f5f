// OutputFile at its edges: block boundaries, failures part way, locks, devices, standard output.
#include "convert/io/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <thread>

#include "convert/failures/failures.h"
#include "convert/io/input_file.h"
#include "convert/io/io_codes.h"
#include "support/test_support.h"

namespace linejoin {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Points standard output at `fd` for the life of the object.
class StandardOutputRedirect {
 public:
  // The old standard output is duplicated first, since both branches give up descriptor 1. A
  // negative `fd` leaves it closed; otherwise the caller still owns `fd` and has to close it.
  explicit StandardOutputRedirect(int fd) : saved_(::dup(STDOUT_FILENO)) {
    if (fd < 0) {
      ::close(STDOUT_FILENO);
    } else {
      ::dup2(fd, STDOUT_FILENO);
    }
  }
  // dup2 puts the old output back over whatever holds descriptor 1 by then, which also drops this
  // object's hold on a redirected pipe.
  ~StandardOutputRedirect() {
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

// With blocks of 4, "abcd" waits until "e" shows that more follows. "fghij" then completes "efgh"
// and leaves "ij" for Close to write.
TEST(OutputFile, WritesAFullBlockOnlyWhenTheNextByteArrives) {
  TempDir dir;
  const std::string name = dir.File("out.txt");
  OutputFile out(name, 4);
  out.Rewrite();
  out.Put("abcd");
  EXPECT_EQ(ReadFile(name), "") << "exactly one block stays buffered";
  out.Put("e");
  EXPECT_EQ(ReadFile(name), "abcd");
  out.Put("fghij");
  EXPECT_EQ(ReadFile(name), "abcdefgh");
  out.Close();
  EXPECT_EQ(ReadFile(name), "abcdefghij");
}

// A conversion with no output puts no bytes, so Rewrite and Close alone must be enough to remove
// the old text.
TEST(OutputFile, EmptiesAnExistingFileEvenWhenNothingIsWritten) {
  TempDir dir;
  const std::string name = dir.File("out.txt");
  WriteFile(name, "old text");
  OutputFile out(name);
  out.Rewrite();
  out.Close();
  EXPECT_EQ(ReadFile(name), "");
  EXPECT_FALSE(out.IsOpen());
}

// The destructor stands for a run that was given up: "abcd" was already written, while "ef" in the
// buffer is lost. Only Close writes the rest.
TEST(OutputFile, DestroyedOpenClosesWithoutWritingItsBufferAndFreesTheFile) {
  TempDir dir;
  const std::string name = dir.File("out.txt");
  {
    OutputFile out(name, 4);
    out.Rewrite();
    out.Put("abcdef");
  }
  EXPECT_EQ(ReadFile(name), "abcd");
  // A file still held by the destroyed object would make this Rewrite fail with code 32, as in the
  // next test.
  OutputFile again(name, 4);
  EXPECT_NO_THROW(again.Rewrite());
}

// The refusal has to come before the file is emptied, or the second writer would destroy the first
// one's "abcd". Loading the file as input is refused too while it is being written.
TEST(OutputFile, ASecondWriterOfTheSameFileFailsAndEmptiesNothing) {
  TempDir dir;
  const std::string name = dir.File("out.txt");
  OutputFile first(name, 4);
  first.Rewrite();
  first.Put("abcde");

  OutputFile second(name, 4);
  EXPECT_FAILURE(second.Rewrite(), EInOutError, "I/O error 32");
  TMemoryStream input;
  EXPECT_FAILURE(LoadInputFile(name, input), EFOpenError, "Cannot open file " + name);

  first.Close();
  EXPECT_EQ(ReadFile(name), "abcde");
}

TEST(OutputFile, AFailurePartWayKeepsTheBlocksAlreadyWritten) {
  TempDir dir;
  const std::string name = dir.File("out.txt");
  {
    // Room for two blocks: the third block's write fails, as on a full disk.
    const testing::FileSizeLimit limit(8);
    OutputFile out(name, 4);
    out.Rewrite();
    // The expected number is taken from the mapping, as EFBIG has no fixed code in the table of
    // known conditions.
    const std::string expected = "I/O error " + std::to_string(InOutCodeFromErrno(EFBIG));
    // "abcd" and "efgh" fill the 8 bytes allowed, and the write of "ijkl" fails. All 13 bytes
    // handed over are counted nevertheless.
    EXPECT_FAILURE(out.Put("abcdefghijklm"), EInOutError, expected);
    EXPECT_EQ(out.BytesPut(), 13u) << "bytes handed over count, stored or not";
  }
  EXPECT_EQ(ReadFile(name), "abcdefgh");
}

// The test holds the controlling side of a pseudo-terminal and OutputFile opens the other by name.
// Two bytes in a block of 128 would stay buffered for a regular file, but here they must be
// readable right after Put.
TEST(OutputFile, ATerminalGetsEveryByteAtOnce) {
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  termios raw{};
  OutputFile out(::ptsname(terminal), 128);
  out.Rewrite();
  ::tcgetattr(terminal, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(terminal, TCSANOW, &raw);
  out.Put("ab");
  char seen[8] = {};
  EXPECT_EQ(::read(terminal, seen, sizeof seen), 2) << "the bytes waited for a full block";
  EXPECT_STREQ(seen, "ab");
  out.Close();
  ::close(terminal);
}

TEST(OutputFile, ATerminalGetsWholeLinesOnTheCommandLine) {
  // Non-blocking, so that reading while nothing was written gives -1 instead of holding the test.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  OutputFile out(::ptsname(terminal), 8, WriteStyle::kCommandLine);
  out.Rewrite();
  termios raw{};
  ::tcgetattr(terminal, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(terminal, TCSANOW, &raw);
  char seen[16] = {};
  out.Put("ab");
  EXPECT_EQ(::read(terminal, seen, sizeof seen), -1) << "a part of a line was written";
  // This completes the line begun with "ab": the five bytes up to the LF go out and "de" stays.
  // The next Put fills the buffer of 8 with "defghijk", leaving "lmn" for Close.
  out.Put("c\r\nde");
  EXPECT_EQ(std::string(seen, static_cast<std::size_t>(::read(terminal, seen, sizeof seen))),
            "abc\r\n");
  out.Put("fghijklmn");  // no line end, more than the buffer holds: the full buffer goes out
  EXPECT_EQ(std::string(seen, static_cast<std::size_t>(::read(terminal, seen, sizeof seen))),
            "defghijk");
  out.Close();
  EXPECT_EQ(std::string(seen, static_cast<std::size_t>(::read(terminal, seen, sizeof seen))),
            "lmn");
  ::close(terminal);
}

TEST(OutputFile, OnTheCommandLineAFailurePartWayKeepsTheBlocksWrittenAndNamesTheFile) {
  TempDir dir;
  const std::string name = dir.File("out.txt");
  {
    const testing::FileSizeLimit limit(8);
    OutputFile out(name, 4, WriteStyle::kCommandLine);
    out.Rewrite();
    const std::string expected = "I/O error " + std::to_string(InOutCodeFromErrno(EFBIG));
    // The failing block is written while later ones are filled: the failure comes at a later Put
    // or at Close, and it names the file.
    try {
      // The number of rounds is bounded, so a failure that is never reported ends at ADD_FAILURE
      // and does not loop for ever.
      for (int i = 0; i < 100; ++i) {
        out.Put("abcd");
      }
      out.Close();
      ADD_FAILURE() << "no failure";
    } catch (const EInOutError& failure) {
      EXPECT_EQ(failure.what(), expected);
      EXPECT_EQ(failure.FileName(), name);
      // The errno is kept beside the mapped code, so the cause can still be told exactly.
      EXPECT_EQ(failure.SystemError(), EFBIG);
    }
  }
  EXPECT_EQ(ReadFile(name), "abcdabcd");
}

// A failure on the writer thread must not stick to the object: once the limit is gone, the same
// object opens the file anew and writes to it.
TEST(OutputFile, AfterItsWriterThreadFailedItOpensAgainAndCountsEveryByteHandedOver) {
  TempDir dir;
  const std::string name = dir.File("out.txt");
  OutputFile out(name, 4, WriteStyle::kCommandLine);
  std::uint64_t handed = 0;
  {
    const testing::FileSizeLimit limit(8);
    out.Rewrite();
    try {
      for (int i = 0; i < 100; ++i) {
        // Added before the call, because a Put that throws has counted its bytes as well.
        handed += 5;
        out.Put("abcde");
      }
      out.Close();
      ADD_FAILURE() << "no failure";
    } catch (const EInOutError&) {
    }
    EXPECT_EQ(out.BytesPut(), handed);
  }
  out.Rewrite();
  out.Put("xyz");
  out.Close();
  EXPECT_EQ(ReadFile(name), "xyz");
  // The count runs on over a second Rewrite and does not start again at zero.
  EXPECT_EQ(out.BytesPut(), handed + 3);
}

// Unlike a terminal, this device is buffered in blocks, so a single byte must get through Put
// without a write.
TEST(OutputFile, OtherDevicesTakeWholeBlocks) {
  OutputFile out("/dev/full", 128);
  out.Rewrite();
  out.Put("x");
  // /dev/full refuses every write: with the block still buffered, the failure comes at closing.
  EXPECT_FAILURE(out.Close(), EInOutError, "I/O error 112");
}

// The writer has to continue after a short write from the first byte not stored, and try again
// when the pipe is full, without losing or repeating a byte.
TEST(OutputFile, GoesOnAfterWritesThatStoreOnlyPartOfABlock) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  // A non-blocking pipe takes at most its capacity per write and then refuses for a while.
  ::fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
  std::string received;
  std::thread reader([&] {
    char chunk[4096];
    ssize_t n;
    // The loop ends only when every write end of the pipe is closed.
    while ((n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0) {
      received.append(chunk, static_cast<std::size_t>(n));
    }
  });
  const std::string text(3 << 20, 'p');
  {
    // After the close below, standard output is the last write end. The redirect must therefore go
    // out of scope before join, or the reader would wait for ever.
    StandardOutputRedirect redirect(pipeEnds[1]);
    ::close(pipeEnds[1]);
    OutputFile out("", 1 << 20);
    out.Rewrite();
    out.Put(text);
    out.Close();
  }
  // `received` belongs to the reader thread until this returns, so it is compared only afterwards.
  reader.join();
  ::close(pipeEnds[0]);
  EXPECT_EQ(received.size(), text.size());
  EXPECT_EQ(received, text);
}

// Both faults are reported by Rewrite, before any byte is put, and with the same code 105.
TEST(OutputFile, RefusesAStandardOutputThatIsClosedOrReadOnly) {
  {
    StandardOutputRedirect closed(-1);
    OutputFile out("");
    EXPECT_FAILURE(out.Rewrite(), EInOutError, "I/O error 105");
  }
  const int readOnly = ::open("/dev/null", O_RDONLY);
  {
    StandardOutputRedirect redirect(readOnly);
    OutputFile out("");
    EXPECT_FAILURE(out.Rewrite(), EInOutError, "I/O error 105");
  }
  ::close(readOnly);
}

}  // namespace
}  // namespace linejoin
