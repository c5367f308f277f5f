// Worker threads over a shared counter; results collected into slots and handed out in order.
#include "convert/run/batch_run.h"

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "convert/failures/failures.h"
#include "convert/io/io_codes.h"
#include "convert/unwrap/usable_cores.h"
#include "convert/unwrap/worker_pool.h"

namespace linejoin {

namespace {

// The results the workers have finished, waiting for the reporting thread.
class ResultSlots {
 public:
  explicit ResultSlots(std::size_t count) : slots_(count) {}

  void Put(std::size_t index, BatchResult result) {
    {
      std::lock_guard lock(mutex_);
      bytesDone_ += result.report.bytesRead;
      ++filesDone_;
      slots_[index] = std::move(result);
    }
    ready_.notify_one();
  }

  // Waits up to `timeout` for the result of `index`; takes it out when it is there.
  std::optional<BatchResult> Take(std::size_t index, std::chrono::milliseconds timeout,
                                  BatchProgress& progress) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, timeout, [&] { return slots_[index].has_value(); });
    progress.filesDone = filesDone_;
    progress.bytesDone = bytesDone_;
    std::optional<BatchResult> taken = std::move(slots_[index]);
    slots_[index].reset();
    return taken;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::optional<BatchResult>> slots_;
  std::size_t filesDone_ = 0;
  std::uint64_t bytesDone_ = 0;
};

// glibc gives each thread an allocator arena of its own, up to eight per core, and an arena keeps
// what its threads freed: hundreds of workers then held what each one's last file had used.
// Arenas as many as the cores serve the workers as fast, and share what they free.
void ShareAllocatorArenas() {
#ifdef M_ARENA_MAX
  static std::once_flag set;
  std::call_once(set, [] { ::mallopt(M_ARENA_MAX, static_cast<int>(UsableCores())); });
#endif
}

}  // namespace

std::size_t RunBatch(std::size_t count, std::size_t threads,
                     const std::function<ConversionReport(std::size_t index)>& convert,
                     const BatchCallbacks& callbacks) {
  const auto start = std::chrono::steady_clock::now();
  BatchProgress progress;
  progress.filesTotal = count;
  ResultSlots slots(count);
  std::atomic<std::size_t> next{0};

  // Converts the next file no thread has taken yet; false once none is left.
  auto convertNext = [&] {
    const std::size_t index = next.fetch_add(1);
    if (index >= count) {
      return false;
    }
    BatchResult result;
    try {
      result.report = convert(index);
    } catch (...) {
      result.failure = std::current_exception();
    }
    slots.Put(index, std::move(result));
    return true;
  };
  std::vector<std::jthread> workers;
  const std::size_t workerCount = std::min(std::max<std::size_t>(threads, 1), count);
  if (workerCount > 1) {
    ShareAllocatorArenas();
  }
  workers.reserve(workerCount);
  for (std::size_t i = 0; i < workerCount; ++i) {
    try {
      workers.emplace_back([&] {
        while (convertNext()) {
        }
      });
    } catch (const std::system_error&) {
      break;  // the system gives no more threads (a limit on processes): these do the work
    }
  }

  std::size_t failures = 0;
  auto lastProgress = start;
  for (std::size_t reported = 0; reported < count;) {
    if (workers.empty()) {
      convertNext();  // no worker could be started: the files are converted here, in order
    }
    std::optional<BatchResult> result = slots.Take(reported, callbacks.progressInterval, progress);
    if (callbacks.bytesRead != nullptr) {
      progress.bytesDone = callbacks.bytesRead->load(std::memory_order_relaxed);
    }
    const auto now = std::chrono::steady_clock::now();
    if (result) {
      failures += result->failure ? 1 : 0;
      if (callbacks.onResult) {
        callbacks.onResult(reported, *result);
      }
      ++reported;
    }
    if (callbacks.onProgress && now - lastProgress >= callbacks.progressInterval) {
      progress.elapsed = now - start;
      callbacks.onProgress(progress);
      lastProgress = now;
    }
  }
  workers.clear();
  if (callbacks.onProgress) {
    progress.filesDone = count;
    if (callbacks.bytesRead != nullptr) {
      progress.bytesDone = callbacks.bytesRead->load(std::memory_order_relaxed);
    }
    progress.elapsed = std::chrono::steady_clock::now() - start;
    callbacks.onProgress(progress);
  }
  return failures;
}

std::optional<std::pair<std::size_t, std::size_t>> FindSameFile(
    const std::vector<std::string>& files) {
  std::map<std::pair<dev_t, ino_t>, std::size_t> seen;
  for (std::size_t i = 0; i < files.size(); ++i) {
    struct stat status {};
    if (::stat(files[i].c_str(), &status) != 0) {
      continue;  // its own conversion will say why it cannot be read
    }
    const auto [earlier, added] = seen.emplace(std::pair{status.st_dev, status.st_ino}, i);
    if (!added) {
      return std::pair{earlier->second, i};
    }
  }
  return std::nullopt;
}

std::size_t UnwrapThreadsPerFile(std::size_t jobs, std::size_t files) noexcept {
  const std::size_t atOnce = std::max<std::size_t>(1, std::min(jobs, files));
  return std::max<std::size_t>(1, std::min(DefaultUnwrapThreads(), jobs) / atOnce);
}

void RequireFolder(const std::string& folder) {
  struct stat status {};
  int err = 0;
  if (::stat(folder.c_str(), &status) != 0) {
    err = errno;
  } else if (!S_ISDIR(status.st_mode)) {
    err = ENOTDIR;
  }
  if (err != 0) {
    EInOutError failure(InOutCodeFromErrno(err));
    failure.SetContext(folder, err);
    throw failure;
  }
}

}  // namespace linejoin
