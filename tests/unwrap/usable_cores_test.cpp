// The default numbers of threads follow the processors the process may run on, not the machine's.
#include "convert/unwrap/usable_cores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <vector>

#include "convert/unwrap/worker_pool.h"

namespace linejoin {
namespace {

// Narrows the calling thread to some of its processors while it lives, as `taskset` narrows a
// process, and gives it back its own set after.
class NarrowedAffinity {
 public:
  explicit NarrowedAffinity(const std::vector<int>& processors) {
    EXPECT_EQ(::sched_getaffinity(0, sizeof(saved_), &saved_), 0);
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    for (const int processor : processors) {
      CPU_SET(processor, &narrowed);
    }
    EXPECT_EQ(::sched_setaffinity(0, sizeof(narrowed), &narrowed), 0);
  }
  ~NarrowedAffinity() { ::sched_setaffinity(0, sizeof(saved_), &saved_); }
  NarrowedAffinity(const NarrowedAffinity&) = delete;
  NarrowedAffinity& operator=(const NarrowedAffinity&) = delete;

 private:
  cpu_set_t saved_{};
};

// The processors this thread may run on now, lowest first.
std::vector<int> AllowedProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::sched_getaffinity(0, sizeof(set), &set), 0);
  std::vector<int> allowed;
  for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
    if (CPU_ISSET(processor, &set)) {
      allowed.push_back(processor);
    }
  }
  return allowed;
}

TEST(UsableCores, CountsTheProcessorsTheAffinityAllows) {
  const std::vector<int> allowed = AllowedProcessors();
  ASSERT_FALSE(allowed.empty());
  EXPECT_EQ(UsableCores(), allowed.size());
  for (const std::size_t narrowedTo : {1, 2, 3}) {
    if (narrowedTo > allowed.size()) {
      continue;
    }
    // The last ones allowed, so that a count of processors numbered from 0 would be wrong.
    const std::vector<int> some(allowed.end() - static_cast<std::ptrdiff_t>(narrowedTo),
                                allowed.end());
    const NarrowedAffinity narrowed(some);
    EXPECT_EQ(UsableCores(), narrowedTo);
    EXPECT_EQ(DefaultUnwrapThreads(), narrowedTo);
  }
  EXPECT_EQ(UsableCores(), allowed.size());
}

}  // namespace
}  // namespace linejoin
