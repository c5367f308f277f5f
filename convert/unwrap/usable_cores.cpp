// UsableCores: the affinity mask counted, grown until it holds every processor the system has.
#include "convert/unwrap/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace linejoin {
namespace {

// A mask larger than any machine runs; the system refuses a mask smaller than its own.
constexpr int kMostProcessors = 1 << 16;

// The processors of the affinity mask, or 0 where the system does not say.
std::size_t AffinityCores() noexcept {
  for (int processors = CPU_SETSIZE; processors <= kMostProcessors; processors *= 2) {
    cpu_set_t* set = CPU_ALLOC(processors);
    if (set == nullptr) {
      return 0;
    }
    const std::size_t size = CPU_ALLOC_SIZE(processors);
    CPU_ZERO_S(size, set);
    const bool read = ::sched_getaffinity(0, size, set) == 0;
    const int error = errno;
    const int count = read ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (read || error != EINVAL) {
      return static_cast<std::size_t>(count);
    }
  }
  return 0;
}

}  // namespace

std::size_t UsableCores() noexcept {
  const std::size_t affinity = AffinityCores();
  if (affinity != 0) {
    return affinity;
  }
  return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace linejoin
