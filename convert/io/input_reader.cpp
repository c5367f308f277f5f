// InputReader on POSIX descriptors.
#include "convert/io/input_reader.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "convert/failures/failures.h"

namespace linejoin {

namespace {

// A non-blocking input (a pipe handed over so) is waited for, not taken as ended.
void AwaitReadable(int fd) {
  pollfd waiting{fd, POLLIN, 0};
  while (::poll(&waiting, 1, -1) < 0 && errno == EINTR) {
  }
}

[[noreturn]] void RaiseOpenError(const std::string& name, int err) {
  EFOpenError failure(name);
  failure.SetContext(name, err);
  throw failure;
}

}  // namespace

InputReader::InputReader(FileDescriptor owned, int fd, std::string name, const struct stat& status)
    : owned_(std::move(owned)), fd_(fd), name_(std::move(name)), status_(status) {
  if (S_ISDIR(status_.st_mode)) {
    RaiseOpenError(name_, EISDIR);
  }
  // Files of /proc and the like say they are empty yet hold text: an empty size is not trusted.
  if (S_ISREG(status_.st_mode) && status_.st_size > 0) {
    // Standard input may be a file that a caller has already read part of.
    start_ = std::max<std::int64_t>(::lseek(fd_, 0, SEEK_CUR), 0);
    remaining_ = std::max<std::int64_t>(status_.st_size - start_, 0);
    bySize_ = true;
  }
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

InputReader InputReader::Open(const std::string& name, Wait wait) {
  const int nonBlocking = wait == Wait::kNever ? O_NONBLOCK : 0;
  FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | nonBlocking));
  if (!file.IsOpen()) {
    RaiseOpenError(name, errno);
  }
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) {
    RaiseOpenError(name, errno);
  }
  // A run writing this file holds an exclusive lock; its half-written text is no input. Devices
  // and pipes are shared by everyone and are not locked.
  if (S_ISREG(status.st_mode) && ::flock(file.Get(), LOCK_SH | LOCK_NB) != 0 &&
      errno == EWOULDBLOCK) {
    RaiseOpenError(name, EWOULDBLOCK);
  }
  const int fd = file.Get();
  return InputReader(std::move(file), fd, name, status);
}

InputReader InputReader::Borrow(int fd, const std::string& name) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    RaiseOpenError(name, errno);
  }
  return InputReader(FileDescriptor(), fd, name, status);
}

void InputReader::RaiseReadError(int err) const {
  EReadError failure;
  failure.SetContext(name_, err);
  throw failure;
}

std::size_t InputReader::Read(char* into, std::size_t capacity) {
  if (bySize_) {
    capacity = static_cast<std::size_t>(std::min<std::int64_t>(
        remaining_, static_cast<std::int64_t>(std::min<std::size_t>(capacity, SSIZE_MAX))));
  }
  if (capacity == 0) {
    return 0;
  }
  for (;;) {
    const ssize_t n = ::read(fd_, into, capacity);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0 && errno == EAGAIN) {
      AwaitReadable(fd_);
      continue;
    }
    if (n < 0) {
      RaiseReadError(errno);
    }
    if (n == 0 && bySize_) {
      RaiseReadError(0);  // the file was cut short under the run
    }
    remaining_ -= n;
    return static_cast<std::size_t>(n);
  }
}

void InputReader::Rewind() {
  if (!bySize_ || ::lseek(fd_, start_, SEEK_SET) < 0) {
    RaiseReadError(bySize_ ? errno : ESPIPE);
  }
  remaining_ = std::max<std::int64_t>(status_.st_size - start_, 0);
}

}  // namespace linejoin
