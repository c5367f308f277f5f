// Helpers shared by the core tests: temporary folders, whole-file reads, failure checks.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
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
