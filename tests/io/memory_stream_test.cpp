// TMemoryStream: sizes that fit and sizes that do not, growth, and byte reads.
#include "convert/io/memory_stream.h"

#include <gtest/gtest.h>

#include <cstring>

#include "convert/failures/failures.h"
#include "support/test_support.h"

namespace linejoin {
namespace {

// A refused size must throw before anything changes: the three bytes and the old size are still
// there afterwards.
TEST(MemoryStream, RefusesTwoGibibytesOrMoreAndStaysAsItWas) {
  TMemoryStream buffer;
  buffer.SetSize(3);
  std::memcpy(buffer.Memory(), "abc", 3);
  // The first is the smallest size that is too large. The second, 5 GiB, would look like 1 GiB if
  // cut to 32 bits, and the third is negative.
  for (std::int64_t size : {std::int64_t{1} << 31, std::int64_t{5} << 30, std::int64_t{-1}}) {
    EXPECT_FAILURE(buffer.SetSize(size), EStreamError,
                   "Out of memory while expanding memory stream");
  }
  EXPECT_EQ(buffer.Size(), 3);
  EXPECT_EQ(std::string(buffer.Memory(), 3), "abc");
}

TEST(MemoryStream, TakesTheLargestSizeThatFits) {
  TMemoryStream buffer;
  buffer.SetSize(TMemoryStream::kMaxSize);  // address space only: its pages are never touched
  EXPECT_EQ(buffer.Size(), TMemoryStream::kMaxSize);
}

TEST(MemoryStream, GrowsKeepingItsBytes) {
  TMemoryStream buffer;
  buffer.SetSize(5000);
  std::memset(buffer.Memory(), 'q', 5000);
  buffer.SetSize(3 << 20);
  // Memory() is asked for again after growing, so the check does not rest on the earlier pointer.
  EXPECT_EQ(std::string(buffer.Memory(), 5000), std::string(5000, 'q'));
  buffer.Clear();
  EXPECT_EQ(buffer.Size(), 0);
  EXPECT_EQ(buffer.Remaining(), "");
}

TEST(MemoryStream, ReadsBytesUntilItsEndAndClampsThePosition) {
  TMemoryStream buffer;
  buffer.SetSize(2);
  std::memcpy(buffer.Memory(), "hi", 2);
  char byte = 0;
  ASSERT_TRUE(buffer.ReadByte(byte));
  EXPECT_EQ(byte, 'h');
  ASSERT_TRUE(buffer.ReadByte(byte));
  // A read at the end returns false and leaves the caller's byte alone, so it still holds the 'i'
  // of the read before.
  EXPECT_FALSE(buffer.ReadByte(byte));
  EXPECT_EQ(byte, 'i');
  // Positions outside the stream are clamped, not refused: 99 becomes 2, the size, and -4 becomes
  // 0, which makes both bytes readable again.
  buffer.SetPosition(99);
  EXPECT_EQ(buffer.Position(), 2);
  buffer.SetPosition(-4);
  EXPECT_EQ(buffer.Remaining(), "hi");
}

}  // namespace
}  // namespace linejoin
