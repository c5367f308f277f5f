// Temporary files removed by any signal that ends the process, however many are open at once.
#include "convert/io/removal_on_signal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace linejoin {
namespace {

using testing::FolderEntries;
using testing::TempDir;

// Makes `count` temporary files in `folder`, each registered for removal; -1 at a failure.
int MakeTemporaryFiles(const std::string& folder, int count, std::vector<SignalRemoval>& made) {
  for (int i = 0; i < count; ++i) {
    std::string name = folder + "/.t.linejoin-tmp-XXXXXX";
    const int fd = made[static_cast<std::size_t>(i)].Create(name, O_CLOEXEC);
    if (fd < 0) {
      return -1;
    }
    ::close(fd);
  }
  return 0;
}

// In a child process: 300 temporary files (more than a fixed table of 256 held), some made on
// other threads that are still running, then `signal` sent to the process.
[[noreturn]] void MakeFilesAndReceive(const std::string& folder, int signal) {
  const rlimit noCoreDump{0, 0};  // SIGQUIT and SIGABRT would leave one
  ::setrlimit(RLIMIT_CORE, &noCoreDump);
  RemoveTemporaryFilesOnSignal();
  std::vector<SignalRemoval> here(200);
  std::vector<SignalRemoval> there(100);
  if (MakeTemporaryFiles(folder, 200, here) != 0) {
    std::_Exit(10);
  }
  std::thread other([&] {
    if (MakeTemporaryFiles(folder, 100, there) != 0) {
      std::_Exit(11);
    }
    ::kill(::getpid(), signal);
    for (;;) {
      ::pause();
    }
  });
  other.join();
  std::_Exit(12);
}

class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, RemovesEveryTemporaryFileAndEndsTheProcessByTheSameSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  const std::string folder = dir.Path().string();
  EXPECT_EXIT(MakeFilesAndReceive(folder, GetParam()), ::testing::KilledBySignal(GetParam()), "");
  EXPECT_TRUE(FolderEntries(dir.Path()).empty())
      << FolderEntries(dir.Path()).size() << " temporary files were left";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2,
                                           SIGALRM, SIGPIPE, SIGVTALRM, SIGABRT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(::sigabbrev_np(info.param));
                         });

TEST(SignalRemoval, AFileThatFailsToBeMadeIsNotRegistered) {
  std::string name = "/nonexistent-folder/.t.linejoin-tmp-XXXXXX";
  SignalRemoval removal;
  EXPECT_EQ(removal.Create(name, O_CLOEXEC), -1);
  EXPECT_EQ(errno, ENOENT);
}

// Written past the file size limit, a file reports the error instead of ending the process.
[[noreturn]] void WritePastTheSizeLimit(const std::string& name) {
  RemoveTemporaryFilesOnSignal();
  const rlimit limit{10, 10};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0600);
  const std::string bytes(100, 'x');
  const bool failed = ::write(fd, bytes.data(), 10) == 10 &&
                      ::write(fd, bytes.data(), bytes.size()) < 0 && errno == EFBIG;
  std::_Exit(failed ? 0 : 1);
}

TEST(RemoveTemporaryFilesOnSignal, IgnoresTheSignalOfAFileGrownPastItsLimit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  EXPECT_EXIT(WritePastTheSizeLimit(dir.File("big.txt")), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace linejoin
