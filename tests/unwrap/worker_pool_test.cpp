// The worker pool runs every task of a call once, on several threads (the first on the caller's),
// and passes a failure on.
#include "convert/unwrap/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace linejoin {
namespace {

TEST(WorkerPool, RunsEveryTaskOnceCallAfterCall) {
  for (const std::size_t threads : {1, 2, 5}) {
    WorkerPool pool(threads);
    EXPECT_EQ(pool.Threads(), threads);
    for (const std::size_t count : {0, 1, 3, 64}) {
      std::vector<std::atomic<int>> runs(count);
      std::thread::id firstRunOn;
      pool.Run(count, [&](std::size_t i) {
        ++runs[i];
        if (i == 0) {
          firstRunOn = std::this_thread::get_id();
        }
      });
      for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(runs[i].load(), 1) << threads << " threads, task " << i << " of " << count;
      }
      // The caller writes the first task's output where it goes, as no other thread may.
      if (count > 0) {
        EXPECT_EQ(firstRunOn, std::this_thread::get_id()) << threads << " threads, " << count;
      }
    }
  }
}

TEST(WorkerPool, UsesThreadsBesideTheCallers) {
  WorkerPool pool(3);
  std::mutex mutex;
  std::set<std::thread::id> seen;
  // Each task waits for the others to start, so one thread cannot run them all.
  std::atomic<int> started{0};
  pool.Run(3, [&](std::size_t) {
    ++started;
    while (started < 3) {
      std::this_thread::yield();
    }
    const std::lock_guard<std::mutex> lock(mutex);
    seen.insert(std::this_thread::get_id());
  });
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen.count(std::this_thread::get_id()));
}

TEST(WorkerPool, AFailingTaskIsThrownAfterTheOthersRan) {
  // With helper threads and with the caller's alone.
  for (const std::size_t threads : {4, 1}) {
    WorkerPool pool(threads);
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.Run(16,
                          [&](std::size_t i) {
                            ++ran;
                            if (i % 5 == 2 || i == 0) {  // the caller's task among them
                              throw std::runtime_error("task failed");
                            }
                          }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 16) << threads << " threads";
    // The pool goes on working after a failure.
    ran = 0;
    pool.Run(8, [&](std::size_t) { ++ran; });
    EXPECT_EQ(ran.load(), 8);
  }
}

// Where the system gives no thread, the caller's alone runs every task.
[[noreturn]] void RunWithoutNewThreads() {
  if (!testing::ForbidNewThreads()) {
    std::_Exit(77);
  }
  WorkerPool pool(8);
  std::vector<int> runs(40);
  pool.Run(runs.size(), [&](std::size_t i) { ++runs[i]; });
  std::_Exit(pool.Threads() == 1 && std::count(runs.begin(), runs.end(), 1) == 40 ? 0 : 1);
}

TEST(WorkerPool, GoesOnWithTheThreadsItCanStart) {
  EXPECT_EXIT(RunWithoutNewThreads(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace linejoin
