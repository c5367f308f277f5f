// WriteBehind: the caller queues full blocks; the writer thread writes them and gives them back.
#include "convert/io/write_behind.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace linejoin {

// Asking for 0 or 1 blocks still gives 2, so that one can be filled while the other is written.
WriteBehind::WriteBehind(WriteFunction write, std::size_t blockSize, std::size_t blocks)
    : write_(std::move(write)),
      blocks_(blockSize, std::max<std::size_t>(blocks, 2)),
      filling_(blocks_.TakeFree()),
      thread_([this] { Run(); }) {}

WriteBehind::~WriteBehind() {
  // Stopping comes before joining: Run leaves its loop only when TakeQueued yields nothing, so an
  // idle writer would otherwise be waited for without end.
  blocks_.Stop();
  thread_.join();
}

void WriteBehind::Run() {
  while (const auto full = blocks_.TakeQueued()) {
    std::exception_ptr failure;
    try {
      write_(full->data, full->size);
    } catch (...) {
      // An exception that left the thread's function would end the process, so it travels to the
      // caller's thread with the block.
      failure = std::current_exception();
    }
    blocks_.GiveBack(full->data, failure);
  }
}

void WriteBehind::RaiseAnyFailure() {
  if (std::exception_ptr failure = blocks_.TakeFailure()) {
    std::rethrow_exception(failure);
  }
}

char* WriteBehind::Submit(std::size_t count) {
  RaiseAnyFailure();
  if (count > 0) {
    blocks_.Queue({filling_, count, nullptr});
    filling_ = blocks_.TakeFree();
    // A write may have failed while TakeFree waited.
    RaiseAnyFailure();
  }
  return filling_;
}

void WriteBehind::Drain() {
  // The one block left out is `filling_`, which the caller holds throughout.
  blocks_.WaitUntilAllButOneFree();
  RaiseAnyFailure();
}

}  // namespace linejoin
