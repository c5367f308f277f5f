// Tests of the batch runner: results in input order whatever the scheduling, failures kept apart.
#include "convert/run/batch_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "convert/failures/failures.h"
#include "convert/unwrap/worker_pool.h"
#include "support/test_support.h"

namespace linejoin {
namespace {

using namespace std::chrono_literals;

// What a run reported: the indices in the order onResult saw them, and the failures' messages.
struct Reported {
  std::vector<std::size_t> order;
  std::vector<std::string> messages;  // "" for a file converted
  std::size_t failures = 0;
};

// The callback fills plain vectors without a lock, so this relies on RunBatch making its onResult
// calls one at a time and being done with them when it returns.
Reported RunAll(std::size_t count, std::size_t threads,
                const std::function<ConversionReport(std::size_t)>& convert) {
  Reported reported;
  BatchCallbacks callbacks;
  callbacks.onResult = [&](std::size_t index, const BatchResult& result) {
    reported.order.push_back(index);
    std::string message;
    if (result.failure) {
      // An exception_ptr gives access to its exception only by rethrowing it. Anything not derived
      // from std::exception would pass through this handler and out of the callback.
      try {
        std::rethrow_exception(result.failure);
      } catch (const std::exception& failure) {
        message = failure.what();
      }
    } else {
      // A converted file is recorded by its byte count, so one list shows both which files failed
      // and whether each report stayed with its own index.
      message = std::to_string(result.report.bytesRead);
    }
    reported.messages.push_back(message);
  };
  reported.failures = RunBatch(count, threads, convert, callbacks);
  return reported;
}

std::vector<std::size_t> Indices(std::size_t count) {
  std::vector<std::size_t> indices(count);
  for (std::size_t i = 0; i < count; ++i) {
    indices[i] = i;
  }
  return indices;
}

TEST(BatchRunTest, ReportsInInputOrderWhenLaterFilesFinishFirst) {
  // The first files take longest, so on many threads they finish last.
  const Reported reported = RunAll(12, 6, [](std::size_t index) {
    // File 0 sleeps 5 * 12 = 60 ms and file 11 only 5 ms, so a runner that reported in order of
    // completion would get the indices wrong.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * (12 - index)));
    ConversionReport report;
    report.bytesRead = index * 10;
    return report;
  });
  EXPECT_EQ(reported.order, Indices(12));
  // 11 * 10 bytes: the last file's report has to arrive with the last index.
  EXPECT_EQ(reported.messages[11], "110");
  EXPECT_EQ(reported.failures, 0U);
}

TEST(BatchRunTest, AFailingFileDoesNotStopTheOthers) {
  // The return type is spelled out because it cannot be deduced from a return of empty braces.
  const Reported reported = RunAll(5, 2, [](std::size_t index) -> ConversionReport {
    if (index == 1) {
      throw EFOpenError("gone.txt");
    }
    if (index == 3) {
      throw std::runtime_error("not ours");
    }
    return {};
  });
  EXPECT_EQ(reported.order, Indices(5));
  // One failure is of the converter's own types and one is a plain std::runtime_error; both must
  // be kept as results with their messages intact. The zeros are the byte counts of default
  // reports.
  EXPECT_EQ(reported.messages,
            (std::vector<std::string>{"0", "Cannot open file gone.txt", "0", "not ours", "0"}));
  EXPECT_EQ(reported.failures, 2U);
}

TEST(BatchRunTest, MoreThreadsThanFilesConvertsEachFileOnce) {
  // The counters are atomic because convert runs on the runner's threads. Reported order alone
  // would not show a file converted twice.
  std::vector<std::atomic<int>> calls(3);
  const Reported reported = RunAll(3, 64, [&](std::size_t index) {
    ++calls[index];
    return ConversionReport{};
  });
  EXPECT_EQ(reported.order, Indices(3));
  for (const auto& count : calls) {
    EXPECT_EQ(count.load(), 1);
  }
}

TEST(BatchRunTest, NoFilesAndNoThreadsAskedForRunNothing) {
  // RunBatch turns an exception from convert into a result, so a wrong call would show up here as
  // an entry in the order, not as a thrown logic_error.
  EXPECT_EQ(RunAll(0, 4, [](std::size_t) -> ConversionReport { throw std::logic_error("called"); })
                .order.size(),
            0U);
  // Zero threads must still convert both files, as if one had been asked for.
  EXPECT_EQ(RunAll(2, 0, [](std::size_t) { return ConversionReport{}; }).order, Indices(2));
}

TEST(BatchRunTest, AFailureIsReportedBeforeLaterFilesAreDone) {
  // File 0 fails at once; file 1 waits until that failure has been reported.
  std::atomic<bool> firstReported{false};
  // A plain bool is enough: it is written in the callback and read only after RunBatch has
  // returned. The atomic flag is the one that file 1 polls meanwhile.
  bool sawFailureFirst = false;
  BatchCallbacks callbacks;
  callbacks.onResult = [&](std::size_t index, const BatchResult& result) {
    if (index == 0) {
      sawFailureFirst = result.failure != nullptr;
      firstReported = true;
    }
  };
  const std::size_t failures = RunBatch(
      2, 2,
      [&](std::size_t index) -> ConversionReport {
        if (index == 0) {
          throw EReadError();
        }
        // The wait is bounded at 500 * 10 ms = 5 s. A runner that held the failure back until all
        // files were done would then fail the check below instead of hanging the test.
        for (int i = 0; i < 500 && !firstReported; ++i) {
          std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(firstReported.load());
        return {};
      },
      callbacks);
  EXPECT_TRUE(sawFailureFirst);
  EXPECT_EQ(failures, 1U);
}

TEST(BatchRunTest, ProgressCountsFilesAndBytesDone) {
  std::vector<BatchProgress> seen;
  BatchCallbacks callbacks;
  // Four files of 20 ms on two threads take at least 40 ms, which leaves room for several reports
  // 5 ms apart.
  callbacks.progressInterval = 5ms;
  callbacks.onProgress = [&](const BatchProgress& progress) { seen.push_back(progress); };
  RunBatch(
      4, 2,
      [](std::size_t index) {
        std::this_thread::sleep_for(20ms);
        ConversionReport report;
        report.bytesRead = 100 + index;
        return report;
      },
      callbacks);
  ASSERT_GE(seen.size(), 2U);
  // Neighbouring reports may be equal, since several can fall within one conversion, but neither
  // count nor time may go back.
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_GE(seen[i].filesDone, seen[i - 1].filesDone);
    EXPECT_GE(seen[i].elapsed, seen[i - 1].elapsed);
  }
  EXPECT_EQ(seen.back().filesDone, 4U);
  EXPECT_EQ(seen.back().filesTotal, 4U);
  // 100 + 101 + 102 + 103 = 406. No running byte counter is set here, so the sum can come only
  // from the files' reports.
  EXPECT_EQ(seen.back().bytesDone, 406U);
}

TEST(BatchRunTest, RequireFolderNamesWhatIsNotAFolder) {
  testing::TempDir dir;
  EXPECT_NO_THROW(RequireFolder(dir.Path().string()));
  // The temporary stream is closed at the end of this statement, so the file is on disk before it
  // is checked.
  std::ofstream(dir.File("file")) << "x";
  // Both cases carry the same message; only the system error tells a missing name from a name that
  // is no folder.
  for (const auto& [name, systemError] :
       {std::pair{dir.File("missing"), ENOENT}, std::pair{dir.File("file"), ENOTDIR}}) {
    try {
      RequireFolder(name);
      ADD_FAILURE() << name << " passed as a folder";
    } catch (const EInOutError& failure) {
      EXPECT_STREQ(failure.what(), "Invalid filename");
      EXPECT_EQ(failure.FileName(), name);
      EXPECT_EQ(failure.SystemError(), systemError);
    }
  }
}

TEST(BatchRunTest, FindSameFileSeesThroughOtherNames) {
  testing::TempDir dir;
  const std::string a = dir.File("a.txt");
  std::ofstream(a) << "x";
  std::ofstream(dir.File("b.txt")) << "x";
  ::link(a.c_str(), dir.File("hard.txt").c_str());
  ::symlink(a.c_str(), dir.File("soft.txt").c_str());
  // Equal contents do not make a.txt and b.txt one file, and a missing name given twice does not
  // match itself, as there is no file to compare.
  EXPECT_FALSE(FindSameFile({a, dir.File("b.txt"), dir.File("missing"), dir.File("missing")}));
  for (const std::string& other :
       {dir.File("./a.txt"), dir.File("hard.txt"), dir.File("soft.txt")}) {
    // The pair holds positions in the list: b.txt at 0 is unrelated, a.txt is at 1 and its other
    // name at 2.
    EXPECT_EQ(FindSameFile({dir.File("b.txt"), a, other}),
              (std::pair<std::size_t, std::size_t>{1, 2}))
        << other;
  }
}

// Where the system gives no thread, the calling thread converts every file, in order.
[[noreturn]] void RunBatchWithoutNewThreads() {
  // Code 77 keeps a failed setup apart from code 1, a wrong result; the test accepts only 0.
  if (!testing::ForbidNewThreads()) {
    std::_Exit(77);
  }
  const Reported reported = RunAll(20, 8, [](std::size_t index) {
    ConversionReport report;
    report.bytesRead = index;
    return report;
  });
  std::_Exit(reported.order == Indices(20) && reported.failures == 0 ? 0 : 1);
}

TEST(BatchRunTest, GoesOnWithTheThreadsItCanStartDownToItsOwn) {
  // The ban on new threads is set in the child process that EXPECT_EXIT starts and ends with it,
  // so the tests that follow can still start threads.
  EXPECT_EXIT(RunBatchWithoutNewThreads(), ::testing::ExitedWithCode(0), "");
}

TEST(BatchRunTest, ProgressCountsTheBytesAsTheyAreRead) {
  std::atomic<std::uint64_t> bytesRead{0};
  std::atomic<bool> counted{false};
  std::vector<std::uint64_t> seen;
  BatchCallbacks callbacks;
  callbacks.progressInterval = 5ms;
  // The runner reads this counter while convert adds to it from another thread, hence the atomic.
  // It must outlive the run.
  callbacks.bytesRead = &bytesRead;
  callbacks.onProgress = [&](const BatchProgress& progress) {
    seen.push_back(progress.bytesDone);
    if (progress.bytesDone == 1000) {
      counted = true;
    }
  };
  // One long file: its bytes show while it is still being converted.
  RunBatch(
      1, 1,
      [&](std::size_t) {
        bytesRead += 1000;
        // The file stays unfinished until a progress report has shown its 1000 bytes, or 5 s have
        // passed, so the bytes must be seen before any result exists.
        for (int i = 0; i < 500 && !counted; ++i) {
          std::this_thread::sleep_for(10ms);
        }
        return ConversionReport{};
      },
      callbacks);
  EXPECT_TRUE(counted.load());
  ASSERT_FALSE(seen.empty());
  // The file's own report says 0 bytes, so the last progress must have taken its figure from the
  // running counter.
  EXPECT_EQ(seen.back(), 1000u);
}

// One file has the threads of -j, up to the default; many files share them, one at least each.
TEST(UnwrapThreadsPerFile, SharesUnwrapThreadsAmongTheFilesConvertedAtOnce) {
  // The default depends on the machine, so the expectations are written in terms of it.
  const std::size_t most = DefaultUnwrapThreads();
  EXPECT_EQ(UnwrapThreadsPerFile(1, 1), 1u);
  EXPECT_EQ(UnwrapThreadsPerFile(1000, 1), most);
  EXPECT_EQ(UnwrapThreadsPerFile(most, 1), most);
  EXPECT_EQ(UnwrapThreadsPerFile(most, most), 1u);
  // 2 threads over 100 files would round down to 0; each file still gets one.
  EXPECT_EQ(UnwrapThreadsPerFile(2, 100), 1u);
  // Zero files at once counts as one, which also avoids a division by zero.
  EXPECT_EQ(UnwrapThreadsPerFile(1000, 0), most);
}

}  // namespace
}  // namespace linejoin
