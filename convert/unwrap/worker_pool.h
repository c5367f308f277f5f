// A few threads that run the tasks of one call at a time, with the caller's thread among them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace linejoin {

class WorkerPool {
 public:
  // `threads` in all, the caller's included: threads - 1 are started, or as many of them as the
  // system allows (none at worst: the caller then runs every task itself).
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The threads that run the tasks, the caller's included.
  std::size_t Threads() const noexcept;

  // Runs task(0) to task(count - 1), each once, on the pool's threads and the caller's, and
  // returns once all are done; task(0) runs on the caller's thread, before any other task there.
  // The first exception a task throws is thrown here, after the rest have run.
  void Run(std::size_t count, const std::function<void(std::size_t)>& task);

 private:
  void Stop() noexcept;
  struct State;
  std::unique_ptr<State> state_;
};

// How many threads the automatic mode uses for one text where the user does not say: the cores
// this process may run on (UsableCores), up to the number beyond which the memory rather than the
// cores sets the pace.
std::size_t DefaultUnwrapThreads() noexcept;

}  // namespace linejoin
