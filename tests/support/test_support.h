// Helpers shared by the core tests: temporary folders, whole-file reads, failure checks.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <typeinfo>

namespace linejoin::testing {

// A text the fixed rule joins once and its joined form.
inline const std::string kWrapped =
    std::string(65, 'w') + "\r\n" + std::string(20, 'e') + ".\r\n  Next\r\n";
inline const std::string kJoined =
    std::string(65, 'w') + " " + std::string(20, 'e') + ".\r\n  Next";

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "linejoin-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Limits the size of files this process writes, so a write past it fails as a full disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : previous_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int);
};

inline void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in a folder, so that a temporary file left behind shows.
inline std::set<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Whether a run's temporary file (".NAME.linejoin-tmp-XXXXXX") is in `folder`.
inline bool HoldsTemporaryFile(const std::filesystem::path& folder) {
  for (const std::string& name : FolderEntries(folder)) {
    if (name.find(".linejoin-tmp-") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Runs `run` in a child process, stops the child as soon as a temporary file shows in `folder`
// (so the run has begun and has not put its file in place), calls `meanwhile` with the child's
// id, and lets it go on. Returns the child's wait status; -1 when no temporary file was seen in
// time or the child ended first. Deterministic: what `meanwhile` does happens mid-run.
inline int WhileStoppedMidRun(const std::filesystem::path& folder, const std::function<int()>& run,
                              const std::function<void(pid_t)>& meanwhile) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::_Exit(run());
  }
  int status = 0;
  for (int i = 0; i < 100000 && !HoldsTemporaryFile(folder); ++i) {
    if (::waitpid(child, &status, WNOHANG) == child) {
      return -1;
    }
    ::usleep(100);
  }
  ::kill(child, SIGSTOP);
  ::waitpid(child, &status, WUNTRACED);
  const bool midRun = WIFSTOPPED(status) && HoldsTemporaryFile(folder);
  if (midRun) {
    meanwhile(child);
  }
  ::kill(child, SIGCONT);
  ::waitpid(child, &status, 0);
  return midRun ? status : -1;
}

// For a child process: takes away its right to start threads, as a limit of processes does, so
// that every thread the code asks for fails. Root is not held by that limit, so root's child
// becomes the unprivileged user "nobody" first. False when this cannot be done here.
inline bool ForbidNewThreads() {
  constexpr uid_t kNobody = 65534;
  if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
    return false;
  }
  const rlimit one{1, 1};  // this process is one already
  if (::setrlimit(RLIMIT_NPROC, &one) != 0) {
    return false;
  }
  pthread_t thread;
  if (::pthread_create(
          &thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr) == 0) {
    ::pthread_join(thread, nullptr);
    return false;
  }
  return true;
}

inline bool Exists(const std::string& name) {
  struct stat info {};
  return ::lstat(name.c_str(), &info) == 0;
}

}  // namespace linejoin::testing

// Checks that `statement` raises exactly `Class` (not a subclass) with message `text`.
#define EXPECT_FAILURE(statement, Class, text)                                                \
  do {                                                                                        \
    try {                                                                                     \
      statement;                                                                              \
      ADD_FAILURE() << #statement " raised nothing";                                          \
    } catch (const Class& failure) {                                                          \
      EXPECT_EQ(typeid(failure), typeid(Class)) << "raised " << typeid(failure).name();       \
      EXPECT_STREQ(failure.what(), std::string(text).c_str());                                \
    } catch (const std::exception& other) {                                                   \
      ADD_FAILURE() << #statement " raised " << typeid(other).name() << ": " << other.what(); \
    }                                                                                         \
  } while (false)
