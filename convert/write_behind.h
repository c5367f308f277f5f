// Writes full blocks on a thread of its own while the caller fills the next one.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "convert/io_buffer.h"

namespace linejoin {

// A fixed set of blocks of one size: the caller fills one while a writer thread hands the full
// ones, in order, to `write`. The first failure `write` raises stops the writing; it is raised
// again to the caller at its next Submit or Drain, and the blocks queued after it are dropped.
class WriteBehind {
 public:
  using WriteFunction = std::function<void(const char* data, std::size_t count)>;

  WriteBehind(WriteFunction write, std::size_t blockSize, std::size_t blocks = 3);
  // Stops the thread after the write under way; what is still queued is dropped.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // The block to fill.
  char* Block() const noexcept { return filling_; }
  // Queues the first `count` bytes of the block being filled and returns the next one to fill,
  // waiting for one to be free. Raises the failure of an earlier write.
  char* Submit(std::size_t count);
  // Waits until every queued block is written. Raises the failure of a write.
  void Drain();

 private:
  struct Full {
    char* data;
    std::size_t count;
  };
  void Run();
  void RaiseFailure();

  WriteFunction write_;
  std::vector<IoBuffer> storage_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Full> queue_;
  std::vector<char*> free_;
  char* filling_ = nullptr;
  bool writing_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last, so it starts after everything it uses is made
};

}  // namespace linejoin
