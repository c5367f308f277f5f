// Reading an input in pieces: up to its size at the start, ahead on a thread, into page-aligned
// buffers; and the blocks written behind.
#include "convert/io/input_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/failures/failures.h"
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

}  // namespace
}  // namespace linejoin
