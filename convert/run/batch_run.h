// Many conversions on a fixed set of worker threads, reported in the order the files were given.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "convert/run/file_conversion.h"

namespace linejoin {

// The outcome of one file: its report, or the failure that stopped it.
struct BatchResult {
  ConversionReport report;
  std::exception_ptr failure;  // null when the file was converted
};

// How far a batch has come; `elapsed` counts from the start of the run.
struct BatchProgress {
  std::size_t filesDone = 0;
  std::size_t filesTotal = 0;
  std::uint64_t bytesDone = 0;  // bytes read: by the files done, or as counted in bytesRead
  std::chrono::steady_clock::duration elapsed{};
};

// What the caller is told while a batch runs. Both are called on the thread that runs the batch,
// never at the same time, so they may write to a terminal without locking.
struct BatchCallbacks {
  // Each file's result, in input order: a file's result comes as soon as it and every file
  // before it are done.
  std::function<void(std::size_t index, const BatchResult& result)> onResult;
  // Called about every `progressInterval` while files remain, and once at the end.
  std::function<void(const BatchProgress& progress)> onProgress;
  std::chrono::milliseconds progressInterval{100};
  // Where the conversions count the bytes as they read them (ConversionMode::bytesRead), so that
  // progress moves while a long file is converted; without it, a file's bytes count once done.
  const std::atomic<std::uint64_t>* bytesRead = nullptr;
};

// Converts files 0 to `count` - 1 by calling `convert(index)` on up to `threads` worker threads
// (at least one), each taking the next index from a shared counter; as many as the system gives,
// and where it gives none, on the calling thread between reports. A failure of one file (any
// exception `convert` raises) is kept in its result and does not stop the others. Returns the
// number of files that failed.
std::size_t RunBatch(std::size_t count, std::size_t threads,
                     const std::function<ConversionReport(std::size_t index)>& convert,
                     const BatchCallbacks& callbacks);

// The first two of `files` that name one file (the same device and inode, also through links or
// "./"), as indices in `files`; none when each is a file of its own or cannot be looked at.
std::optional<std::pair<std::size_t, std::size_t>> FindSameFile(
    const std::vector<std::string>& files);

// The threads each file's automatic conversion gets when `jobs` threads convert `files` files at
// once: what the files leave over of the threads that help one text, and at least one.
std::size_t UnwrapThreadsPerFile(std::size_t jobs, std::size_t files) noexcept;

// Raises EInOutError, naming `folder` and the system's reason, unless `folder` is an existing
// folder: outputs are written there only once it is known to be one.
void RequireFolder(const std::string& folder);

}  // namespace linejoin
