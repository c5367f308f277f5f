// DescriptorsLeft: the limit from getrlimit, the open descriptors counted in /proc/self/fd, or
// where that cannot be read, one by one.
#include "convert/io/descriptor_budget.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <limits>

namespace linejoin {

namespace {

// Counting one by one stops here: a larger limit is as good as none for a batch.
constexpr std::size_t kCountedUpTo = 1 << 16;

std::size_t SoftLimit() noexcept {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > std::numeric_limits<std::size_t>::max()) {
    return std::numeric_limits<std::size_t>::max();
  }
  return static_cast<std::size_t>(limit.rlim_cur);
}

// The descriptors open now; -1 when the folder cannot be read (no descriptor left to read it by).
long CountedInProc() noexcept {
  DIR* const folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) {
    return -1;
  }
  long count = 0;
  while (const dirent* entry = ::readdir(folder)) {
    count += entry->d_name[0] != '.' ? 1 : 0;
  }
  ::closedir(folder);
  return count - 1;  // the folder's own descriptor
}

std::size_t CountedOneByOne(std::size_t limit) noexcept {
  std::size_t count = 0;
  for (std::size_t fd = 0; fd < std::min(limit, kCountedUpTo); ++fd) {
    count += ::fcntl(static_cast<int>(fd), F_GETFD) != -1 ? 1 : 0;
  }
  return count;
}

}  // namespace

std::size_t DescriptorsLeft() noexcept {
  const std::size_t limit = SoftLimit();
  const long inProc = CountedInProc();
  const std::size_t open = inProc >= 0 ? static_cast<std::size_t>(inProc) : CountedOneByOne(limit);
  return limit > open ? limit - open : 0;
}

}  // namespace linejoin
