// Reads the next pieces of a regular file on a thread of its own while the caller converts one.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "convert/input_reader.h"
#include "convert/io_buffer.h"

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
  struct Piece {
    char* data;
    std::size_t size;
    std::exception_ptr failure;
  };
  void Run();

  InputReader& input_;
  std::size_t pieceSize_;
  std::vector<IoBuffer> storage_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> ready_;
  std::vector<char*> free_;
  char* handedOut_ = nullptr;
  bool stopping_ = false;
  std::thread thread_;  // last, so it starts after everything it uses is made
};

}  // namespace linejoin
