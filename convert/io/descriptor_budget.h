// How many more files this process may open before it meets its limit of open files.
#pragma once

#include <cstddef>

namespace linejoin {

// The soft limit of open files (RLIMIT_NOFILE) less the descriptors open now; 0 when none is
// left. A limit the system does not set counts as very large.
std::size_t DescriptorsLeft() noexcept;

}  // namespace linejoin
