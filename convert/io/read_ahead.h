// Reads the next pieces of a regular file on a thread of its own while the caller converts one.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <thread>

#include "convert/io/buffer_queue.h"
#include "convert/io/input_reader.h"

namespace linejoin {

// Hands out the pieces of `input` in order, read ahead into a fixed set of buffers. A failure of
// the input is raised by Next in its place, after every piece read before it. Only for inputs
// whose reads always end (regular files): the thread is joined when this is destroyed.
class ReadAhead {
 public:
  ReadAhead(InputReader& input, std::size_t pieceSize, std::size_t pieces = 3);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next piece, valid until the next call; empty at the end of the input. Raises EReadError.
  std::string_view Next();

 private:
  void Run();

  InputReader& input_;
  std::size_t pieceSize_;
  BufferQueue pieces_;
  char* handedOut_ = nullptr;
  std::optional<BufferQueue::Filled> end_;  // the end, or the failure, once it came
  std::thread thread_;                      // last, so it starts after everything it uses is made
};

}  // namespace linejoin
