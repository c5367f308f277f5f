// Reading an input in pieces: up to its size at the start, ahead on a thread, into page-aligned
// buffers; the blocks written behind; FIFOs that must not hang a run; the descriptors left.
#include "convert/io/input_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/failures/failures.h"
#include "convert/io/descriptor_budget.h"
#include "convert/io/input_file.h"
#include "convert/io/io_buffer.h"
#include "convert/io/read_ahead.h"
#include "convert/io/write_behind.h"
#include "support/test_support.h"

namespace linejoin {
namespace {

using testing::TempDir;
using testing::WriteFile;

// The system's copy into and out of a buffer 16 bytes past a page start runs several times slower
// on some processors, which made reading alone take longer than the whole conversion should.
TEST(IoBuffers, PiecesReadAheadAndBlocksWrittenBehindStartOnAPage) {
  TempDir dir;
  const std::string in = dir.File("in.txt");
  WriteFile(in, std::string(10000, 'x'));
  InputReader reader = InputReader::Open(in);
  ReadAhead ahead(reader, 4000);
  for (std::string_view piece = ahead.Next(); !piece.empty(); piece = ahead.Next()) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(piece.data()) % kIoBufferAlignment, 0u);
  }
  WriteBehind behind([](const char*, std::size_t) {}, 1000);
  for (int block = 0; block < 5; ++block) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(behind.Block()) % kIoBufferAlignment, 0u);
    behind.Submit(10);
  }
  behind.Drain();
}

TEST(InputReader, ReportsAFileCutShortUnderTheRun) {
  TempDir dir;
  const std::string in = dir.File("in.txt");
  WriteFile(in, std::string(10000, 'x'));
  InputReader reader = InputReader::Open(in);
  char piece[4096];
  ASSERT_EQ(reader.Read(piece, sizeof piece), sizeof piece);
  ASSERT_EQ(::truncate(in.c_str(), 5000), 0);
  ASSERT_EQ(reader.Read(piece, sizeof piece), 904u);
  try {
    reader.Read(piece, sizeof piece);
    ADD_FAILURE() << "the short file was not noticed";
  } catch (const EReadError& failure) {
    EXPECT_STREQ(failure.what(), "Stream read error");
    EXPECT_EQ(failure.FileName(), in);
  }
}

TEST(InputReader, ReadsARegularFileOnlyUpToItsSizeAtTheStart) {
  TempDir dir;
  const std::string in = dir.File("in.txt");
  WriteFile(in, "12345");
  InputReader reader = InputReader::Open(in);
  const int append = ::open(in.c_str(), O_WRONLY | O_APPEND);
  ASSERT_EQ(::write(append, "678", 3), 3);  // as when the output is appended to the input
  ::close(append);
  char piece[16];
  EXPECT_EQ(reader.Read(piece, sizeof piece), 5u);
  EXPECT_EQ(reader.Read(piece, sizeof piece), 0u);
}

// A FIFO nobody writes would hold these calls for ever: each runs in a child process that an
// alarm ends after five seconds, so that a hang fails the test instead of holding it.
[[noreturn]] void OpenWithoutWaiting(const std::string& fifo) {
  ::alarm(5);
  const InputReader reader = InputReader::Open(fifo, InputReader::Wait::kNever);
  std::_Exit(S_ISFIFO(reader.Status().st_mode) ? 0 : 1);
}

TEST(InputReader, OpensAFifoWithoutWaitingForItsWriterWhenAskedTo) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EXIT(OpenWithoutWaiting(fifo), ::testing::ExitedWithCode(0), "");
}

[[noreturn]] void LoadExpectingRefusal(const std::string& fifo) {
  ::alarm(5);
  TMemoryStream buffer;
  try {
    LoadInputFile(fifo, buffer);
  } catch (const EFOpenError& failure) {
    std::_Exit(failure.what() == "Cannot open file " + fifo ? 0 : 2);
  }
  std::_Exit(1);
}

TEST(LoadInputFile, RefusesAFifoAtOnce) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EXIT(LoadExpectingRefusal(fifo), ::testing::ExitedWithCode(0), "");
}

// In a child process, whose limit may be lowered without harm to the others.
[[noreturn]] void CountUnderALowLimit() {
  const rlimit limit{40, 40};
  ::setrlimit(RLIMIT_NOFILE, &limit);
  const std::size_t before = DescriptorsLeft();
  const int extra = ::dup(0);
  const bool counted = before > 0 && before < 40 && DescriptorsLeft() == before - 1;
  ::close(extra);
  std::_Exit(counted && DescriptorsLeft() == before ? 0 : 1);
}

TEST(DescriptorsLeft, CountsTheLimitLessTheDescriptorsOpen) {
  EXPECT_EXIT(CountUnderALowLimit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace linejoin
