// Writes full blocks on a thread of its own while the caller fills the next one.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

#include "convert/io/buffer_queue.h"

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
  void Run();
  // Raised once: the run is over after it, and a later Drain must not raise it again.
  void RaiseAnyFailure();

  WriteFunction write_;
  BufferQueue blocks_;
  char* filling_;
  std::thread thread_;  // last, so it starts after everything it uses is made
};

}  // namespace linejoin
