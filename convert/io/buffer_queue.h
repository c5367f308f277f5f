// Buffers of one size passed between two threads in order: the read-ahead's pieces and the
// write-behind's blocks.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "convert/io/io_buffer.h"

namespace linejoin {

// A fixed set of page-aligned buffers. One side takes a free buffer, fills it and queues it; the
// other takes the queued ones in order and gives each back once done with it. Either side may
// stop the other: after Stop, the calls that wait return at once with nothing.
class BufferQueue {
 public:
  struct Filled {
    char* data = nullptr;
    std::size_t size = 0;
    std::exception_ptr failure;  // what filling it met instead of bytes
  };

  BufferQueue(std::size_t bufferSize, std::size_t buffers);
  BufferQueue(const BufferQueue&) = delete;
  BufferQueue& operator=(const BufferQueue&) = delete;

  // Waits for a free buffer; null once stopped.
  char* TakeFree();
  // Queues a filled buffer; once the other side has failed it is given back unused instead.
  void Queue(const Filled& filled);
  // Waits for the oldest queued buffer; none once stopped.
  std::optional<Filled> TakeQueued();
  // Gives back a buffer taken from the queue. With a failure (the first counts), every buffer
  // still queued is given back unused and no more are queued.
  void GiveBack(char* buffer, std::exception_ptr failure = nullptr);
  // The failure given back, once; null when there was none. Buffers are queued again after it.
  std::exception_ptr TakeFailure();
  // Waits until every buffer but the one the filling side holds is free again.
  void WaitUntilAllButOneFree();
  void Stop();

 private:
  std::vector<IoBuffer> storage_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Filled> queue_;
  std::vector<char*> free_;
  std::exception_ptr failure_;
  bool failed_ = false;
  bool stopping_ = false;
};

}  // namespace linejoin
