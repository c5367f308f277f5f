// WriteBehind: one writer thread, a queue of full blocks and a list of free ones.
#include "convert/write_behind.h"

#include <algorithm>
#include <utility>

namespace linejoin {

// Blocks move between three places under one mutex: the free list, the block being filled and the
// queue of full ones. Submit queues the filled block and waits for a free one; Run takes the front
// of the queue, writes it with the mutex released and gives the block back. Both threads wait on
// one condition variable, so each wait checks its own predicate. At least two blocks are made, so
// that one can be filled while another is written.
WriteBehind::WriteBehind(WriteFunction write, std::size_t blockSize, std::size_t blocks)
    : write_(std::move(write)) {
  for (std::size_t i = 0; i < std::max<std::size_t>(blocks, 2); ++i) {
    storage_.emplace_back(blockSize);
    free_.push_back(storage_.back().Data());
  }
  filling_ = free_.back();
  free_.pop_back();
  thread_ = std::thread([this] { Run(); });
}

WriteBehind::~WriteBehind() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WriteBehind::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) {
      return;
    }
    const Full full = queue_.front();
    queue_.pop_front();
    // Set before unlocking: the queue may already be empty while this block is still being
    // written, and Drain waits for both.
    writing_ = true;
    lock.unlock();
    std::exception_ptr failure;
    try {
      write_(full.data, full.count);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    writing_ = false;
    free_.push_back(full.data);
    if (failure) {
      failure_ = failure;
      for (const Full& dropped : queue_) {
        free_.push_back(dropped.data);
      }
      queue_.clear();
    }
    changed_.notify_all();
  }
}

void WriteBehind::RaiseFailure() {
  // Raised once: the run is over after it, and a later Drain must not raise it again.
  std::rethrow_exception(std::exchange(failure_, nullptr));
}

char* WriteBehind::Submit(std::size_t count) {
  std::unique_lock lock(mutex_);
  if (failure_) {
    RaiseFailure();
  }
  if (count > 0) {
    queue_.push_back({filling_, count});
    filling_ = nullptr;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !free_.empty(); });
    // Taken before the failure is raised, so that filling_ points to a block again even when this
    // call throws.
    filling_ = free_.back();
    free_.pop_back();
    if (failure_) {
      RaiseFailure();
    }
  }
  return filling_;
}

void WriteBehind::Drain() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
  if (failure_) {
    RaiseFailure();
  }
}

}  // namespace linejoin
