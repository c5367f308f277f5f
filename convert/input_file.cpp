// Reading the input whole.
#include "convert/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "convert/failures.h"
#include "convert/file_descriptor.h"

namespace linejoin {

namespace {

[[noreturn]] void RaiseOpenError(const std::string& name, int err) {
  EFOpenError failure(name);
  failure.SetContext(name, err);
  throw failure;
}

// A non-blocking input (a pipe handed over so) is waited for, not taken as ended.
void AwaitReadable(int fd) {
  pollfd waiting{fd, POLLIN, 0};
  while (::poll(&waiting, 1, -1) < 0 && errno == EINTR) {
  }
}

// Reads up to `count` bytes into `into`; returns how many arrived before the end of the file.
// Raises EReadError on a read error.
std::int64_t ReadFully(int fd, char* into, std::int64_t count) {
  std::int64_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd, into + got, static_cast<std::size_t>(count - got));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0 && errno == EAGAIN) {
      AwaitReadable(fd);
      continue;
    }
    if (n < 0) {
      EReadError failure;
      failure.SetContext({}, errno);
      throw failure;
    }
    if (n == 0) {
      break;
    }
    got += n;
  }
  return got;
}

void LoadBySize(int fd, std::int64_t size, TMemoryStream& buffer) {
  // Checked before anything is allocated: the buffer's size is a signed 32-bit value.
  buffer.SetSize(size);
  if (ReadFully(fd, buffer.Memory(), size) < size) {
    throw EReadError();
  }
}

// A pipe or device tells no size: read to its end, growing the buffer as the bytes come.
void LoadToEnd(int fd, TMemoryStream& buffer) {
  constexpr std::int64_t kFirstCapacity = 1 << 20;
  buffer.SetSize(0);
  for (;;) {
    if (buffer.Size() == buffer.Capacity()) {
      if (buffer.Capacity() == TMemoryStream::kMaxSize) {
        // A byte more would not fit; only fail when there is one.
        char probe;
        if (ReadFully(fd, &probe, 1) == 0) {
          return;
        }
        throw EStreamError("Out of memory while expanding memory stream");
      }
      const std::int64_t doubled =
          std::max<std::int64_t>(kFirstCapacity, 2 * std::int64_t{buffer.Capacity()});
      buffer.Reserve(std::min(doubled, TMemoryStream::kMaxSize));
    }
    const std::int32_t before = buffer.Size();
    const std::int64_t room = buffer.Capacity() - before;
    buffer.SetSize(buffer.Capacity());
    const std::int64_t got = ReadFully(fd, buffer.Memory() + before, room);
    buffer.SetSize(before + got);
    if (got < room) {
      return;
    }
  }
}

// Loads from `fd`, whose status `info` the caller has taken.
void LoadOpened(int fd, const struct stat& info, const std::string& name, TMemoryStream& buffer) {
  if (S_ISDIR(info.st_mode)) {
    RaiseOpenError(name, EISDIR);
  }
  // Files of /proc and the like say they are empty yet hold text: an empty size is not trusted.
  if (!S_ISREG(info.st_mode) || info.st_size == 0) {
    LoadToEnd(fd, buffer);
    return;
  }
  // Standard input may be a file that a caller has already read part of.
  const off_t offset = std::max<off_t>(::lseek(fd, 0, SEEK_CUR), 0);
  LoadBySize(fd, std::max<std::int64_t>(info.st_size - offset, 0), buffer);
}

// Loads, naming the file in any failure that does not name one yet.
void LoadNamed(int fd, const struct stat& info, const std::string& name, TMemoryStream& buffer) {
  try {
    LoadOpened(fd, info, name, buffer);
  } catch (Exception& failure) {
    if (failure.FileName().empty()) {
      failure.SetContext(name, failure.SystemError());
    }
    throw;
  }
}

}  // namespace

struct stat LoadInputDescriptor(int fd, const std::string& name, TMemoryStream& buffer) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    RaiseOpenError(name, errno);
  }
  LoadNamed(fd, info, name, buffer);
  return info;
}

struct stat LoadInputFile(const std::string& name, TMemoryStream& buffer) {
  FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  struct stat info {};
  if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0) {
    RaiseOpenError(name, errno);
  }
  // A run writing this file holds an exclusive lock; its half-written text is no input. Devices
  // and pipes are shared by everyone and are not locked.
  if (S_ISREG(info.st_mode) && ::flock(file.Get(), LOCK_SH | LOCK_NB) != 0 &&
      errno == EWOULDBLOCK) {
    RaiseOpenError(name, EWOULDBLOCK);
  }
  LoadNamed(file.Get(), info, name, buffer);
  return info;
}

}  // namespace linejoin
