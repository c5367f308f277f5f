// BufferQueue: one mutex over the queue, the free list and the failure; one condition for all.
#include "convert/io/buffer_queue.h"

#include <utility>

namespace linejoin {

BufferQueue::BufferQueue(std::size_t bufferSize, std::size_t buffers) {
  // Reserved first so that adding a buffer never moves the earlier ones, whose data pointers free_
  // already holds.
  storage_.reserve(buffers);
  for (std::size_t i = 0; i < buffers; ++i) {
    storage_.emplace_back(bufferSize);
    free_.push_back(storage_.back().Data());
  }
}

char* BufferQueue::TakeFree() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopping_ || !free_.empty(); });
  // Stopping wins even when a buffer is free.
  if (stopping_) {
    return nullptr;
  }
  char* const buffer = free_.back();
  free_.pop_back();
  return buffer;
}

void BufferQueue::Queue(const Filled& filled) {
  {
    const std::lock_guard lock(mutex_);
    if (failed_) {
      free_.push_back(filled.data);
    } else {
      queue_.push_back(filled);
    }
  }
  // Waiters for different conditions share changed_, so waking just one could pick a thread that
  // still cannot go on.
  changed_.notify_all();
}

std::optional<BufferQueue::Filled> BufferQueue::TakeQueued() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
  // Buffers still queued at a stop are not handed out.
  if (stopping_) {
    return std::nullopt;
  }
  Filled filled = queue_.front();
  queue_.pop_front();
  return filled;
}

void BufferQueue::GiveBack(char* buffer, std::exception_ptr failure) {
  {
    const std::lock_guard lock(mutex_);
    free_.push_back(buffer);
    if (failure && !failed_) {
      failed_ = true;
      failure_ = std::move(failure);
      // Done under the same lock that sets failed_, so Queue cannot slip a buffer in between.
      for (const Filled& dropped : queue_) {
        free_.push_back(dropped.data);
      }
      queue_.clear();
    }
  }
  changed_.notify_all();
}

std::exception_ptr BufferQueue::TakeFailure() {
  const std::lock_guard lock(mutex_);
  failed_ = false;
  return std::exchange(failure_, nullptr);
}

void BufferQueue::WaitUntilAllButOneFree() {
  std::unique_lock lock(mutex_);
  // With 4 buffers the wait ends at 3 free; a caller holding two would wait until Stop. Adding 1
  // on the left avoids unsigned wraparound when there are no buffers.
  changed_.wait(lock, [this] { return stopping_ || free_.size() + 1 >= storage_.size(); });
}

void BufferQueue::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
}

}  // namespace linejoin
