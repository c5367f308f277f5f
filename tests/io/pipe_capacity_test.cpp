// The room made in a pipe for its writer: grown to what is asked, never shrunk, and read as
// before, each read returning what has come.
#include "convert/io/pipe_capacity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "convert/io/file_descriptor.h"
#include "convert/io/input_reader.h"

namespace linejoin {
namespace {

struct Pipe {
  Pipe() {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    read = FileDescriptor(ends[0]);
    write = FileDescriptor(ends[1]);
  }
  int Size() const { return ::fcntl(read.Get(), F_GETPIPE_SZ); }
  FileDescriptor read;
  FileDescriptor write;
};

TEST(MakeRoomInPipe, GrowsAPipeToWhatIsAskedAndNeverShrinksIt) {
  struct Case {
    int before;  // 0: as the system makes it
    std::size_t asked;
    int after;
  };
  for (const Case& c :
       {Case{0, 1 << 20, 1 << 20}, Case{1 << 20, 128 << 10, 1 << 20}, Case{0, 1, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.before << " asked " << c.asked);
    Pipe pipe;
    if (c.before > 0) {
      ASSERT_EQ(::fcntl(pipe.write.Get(), F_SETPIPE_SZ, c.before), c.before);
    }
    const int made = pipe.Size();
    MakeRoomInPipe(pipe.read.Get(), c.asked);
    EXPECT_EQ(pipe.Size(), c.after > 0 ? c.after : made);
  }
}

// What has come is read at once, though the writer has not closed the pipe nor filled it.
TEST(MakeRoomInPipe, LeavesAPipeReadAsItComes) {
  Pipe pipe;
  MakeRoomInPipe(pipe.read.Get(), 1 << 20);
  ASSERT_EQ(::write(pipe.write.Get(), "first line\n", 11), 11);
  InputReader reader = InputReader::Borrow(pipe.read.Get(), "pipe");
  std::string piece(1 << 20, '\0');
  EXPECT_EQ(reader.Read(piece.data(), piece.size()), 11u);
}

}  // namespace
}  // namespace linejoin
