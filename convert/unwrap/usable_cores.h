// The cores this process may run on, which is what the default numbers of threads are made of.
#pragma once

#include <cstddef>

namespace linejoin {

// The processors the calling thread may be scheduled on (its affinity, as `taskset` or a
// container's CPU set narrows it), or the machine's where the system does not tell; one at least.
std::size_t UsableCores() noexcept;

}  // namespace linejoin
