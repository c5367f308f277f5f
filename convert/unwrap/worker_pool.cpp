// WorkerPool: the helpers wait until a call hands out tasks by an atomic counter; every helper
// takes part in every call, and the caller, which runs the first task itself, waits until all
// have left it.
#include "convert/unwrap/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "convert/unwrap/usable_cores.h"

namespace linejoin {

// Calls come one after another while a text is being converted; a thread that went to sleep
// between them would be woken late on a busy or virtual machine. So each waits awake this long
// first: long enough for the caller to hand out the next round, short enough that eight threads
// waiting awake do not cost more processor time than they save wall time.
constexpr auto kAwakeWait = std::chrono::microseconds(50);

// Waits until `ready()`, awake for kAwakeWait, then on `wake` under `mutex`.
template <class Ready>
void WaitFor(Ready&& ready, std::mutex& mutex, std::condition_variable& wake) {
  const auto until = std::chrono::steady_clock::now() + kAwakeWait;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > until) {
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait(lock, ready);
      return;
    }
    std::this_thread::yield();
  }
}

struct WorkerPool::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable left;
  // Counts the calls of Run, so helpers tell a new one from the last. Changed under `mutex`.
  std::atomic<std::uint64_t> call{0};
  std::atomic<bool> stopping{false};
  std::atomic<std::size_t> done{0};  // helpers that have left the current call
  const std::function<void(std::size_t)>* task = nullptr;
  std::size_t count = 0;
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::size_t helperCount = 0;
  std::vector<std::thread> helpers;

  void RunTask(std::size_t i) {
    try {
      (*task)(i);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex);
      if (!failure) {
        failure = std::current_exception();
      }
    }
  }

  void RunTasks() {
    for (std::size_t i = next++; i < count; i = next++) {
      RunTask(i);
    }
  }

  void Help() {
    for (std::uint64_t seen = 0;;) {
      WaitFor([&] { return stopping || call != seen; }, mutex, wake);
      if (stopping) {
        return;
      }
      seen = call;
      RunTasks();
      if (++done == helperCount) {
        const std::lock_guard<std::mutex> lock(mutex);
        left.notify_one();
      }
    }
  }
};

WorkerPool::WorkerPool(std::size_t threads) : state_(std::make_unique<State>()) {
  const std::size_t wanted = threads > 1 ? threads - 1 : 0;
  try {
    state_->helpers.reserve(wanted);
    for (std::size_t i = 0; i < wanted; ++i) {
      state_->helpers.emplace_back([state = state_.get()] { state->Help(); });
    }
  } catch (const std::system_error&) {
    // The system gives no more threads (a limit on processes, say): the ones there are, the
    // caller's at least, share the work, which comes out the same on any number.
  } catch (...) {
    Stop();
    throw;
  }
  // Before any call: the helpers count themselves against it only once a call has come.
  state_->helperCount = state_->helpers.size();
}

WorkerPool::~WorkerPool() {
  Stop();
}

void WorkerPool::Stop() noexcept {
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_all();
  for (std::thread& helper : state_->helpers) {
    helper.join();
  }
  state_->helpers.clear();
}

std::size_t WorkerPool::Threads() const noexcept {
  return state_->helperCount + 1;
}

void WorkerPool::Run(std::size_t count, const std::function<void(std::size_t)>& task) {
  State& s = *state_;
  if (count <= 1 || s.helperCount == 0) {
    std::exception_ptr failure;
    for (std::size_t i = 0; i < count; ++i) {
      try {
        task(i);
      } catch (...) {
        failure = failure ? failure : std::current_exception();
      }
    }
    if (failure) {
      std::rethrow_exception(failure);
    }
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.task = &task;
    s.count = count;
    s.next = 1;  // the first task is the caller's
    s.failure = nullptr;
    s.done = 0;
    ++s.call;
  }
  s.wake.notify_all();
  s.RunTask(0);
  s.RunTasks();
  WaitFor([&] { return s.done == s.helperCount; }, s.mutex, s.left);
  if (s.failure) {
    std::rethrow_exception(std::exchange(s.failure, nullptr));
  }
}

std::size_t DefaultUnwrapThreads() noexcept {
  constexpr std::size_t kMostUseful = 8;
  return std::min(UsableCores(), kMostUseful);
}

}  // namespace linejoin
