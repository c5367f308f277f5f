// How a batch of files runs within the limits of the process: how many files are converted at
// once, on how many threads each, and in buffers of what size.
#pragma once

#include <cstddef>

#include "convert/run/file_conversion.h"

namespace linejoin {

// The memory a batch gives the buffers of its files, however many it converts at once.
inline constexpr std::size_t kBatchBufferMemory = std::size_t{32} << 20;
// The smallest pieces and blocks a file is given when many share that memory.
inline constexpr std::size_t kSmallestBuffer = std::size_t{16} << 10;
// The descriptors a file in flight holds at most (its input, and its output, its temporary file
// or the folder synced after the rename), and those kept for the rest of the process.
inline constexpr std::size_t kDescriptorsPerFile = 2;
inline constexpr std::size_t kDescriptorsKept = 8;

struct BatchPlan {
  std::size_t filesAtOnce = 1;     // worker threads, each converting one file at a time
  std::size_t unwrapThreads = 1;   // the automatic mode's threads for each file
  std::size_t analysesAtOnce = 1;  // texts the automatic mode analyses at once (BatchShared)
  Buffering buffering{};
};

// The files a batch converts at once where the user does not say: the cores this process may run
// on.
std::size_t DefaultBatchJobs() noexcept;

// The plan for `files` files when the user asks for `jobs` at once and `descriptorsLeft` more
// files may be opened. Files at once: `jobs`, as far as the descriptors reach (one at least, so
// that a batch converts under any limit that lets one file convert). Buffers: see BatchBuffering.
BatchPlan PlanBatch(std::size_t jobs, std::size_t files, std::size_t descriptorsLeft) noexcept;
// The same with the descriptors this process has left now.
BatchPlan PlanBatch(std::size_t jobs, std::size_t files) noexcept;

// Buffering for `files` files of which `filesAtOnce` are converted at once. One file alone reads
// ahead and writes behind on threads of its own, in full-sized buffers. Files of a batch share
// kBatchBufferMemory, one piece and one block each, and read and write on their worker's thread:
// they keep the cores busy among themselves, and handing each piece to another thread cost a
// batch of small files more than it converted (a file's threads sleep between its pieces, and
// wake late).
Buffering BatchBuffering(std::size_t filesAtOnce, std::size_t files) noexcept;

}  // namespace linejoin
