// OutputFile on POSIX descriptors.
#include "convert/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "convert/failures.h"
#include "convert/io_codes.h"

namespace linejoin {

namespace {

// A file, a device, a pipe or a socket can take the text; a folder or an unknown kind cannot.
bool IsWritableKind(mode_t mode) {
  return S_ISREG(mode) || S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode);
}

// Blocks until a non-blocking descriptor can take more.
void AwaitWritable(int fd) {
  pollfd waiting{fd, POLLOUT, 0};
  while (::poll(&waiting, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

OutputFile::OutputFile(std::string name, std::size_t blockSize, WriteStyle style)
    : name_(std::move(name)),
      blockSize_(std::max<std::size_t>(blockSize, 1)),
      style_(style),
      buffer_(MakeIoBuffer(blockSize_)),
      block_(buffer_.get()) {}

void OutputFile::Opened() {
  writeBehind_.reset();
  block_ = buffer_.get();
  // Writing one block while the next is filled overlaps the system's work with the joining; a
  // terminal gets its lines at once instead.
  if (style_ == WriteStyle::kCommandLine && !isTerminal_) {
    writeBehind_ = std::make_unique<WriteBehind>(
        [this](const char* data, std::size_t count) { WriteOut(data, count); }, blockSize_);
    block_ = writeBehind_->Block();
  }
  open_ = true;
}

void OutputFile::SendBlock(std::size_t count) {
  if (writeBehind_) {
    block_ = writeBehind_->Submit(count);
  } else {
    WriteOut(block_, count);
  }
}

void OutputFile::Raise(int code, int err) const {
  EInOutError failure(code);
  failure.SetContext(name_, err);
  throw failure;
}

void OutputFile::RaiseErrno(int err) const {
  Raise(InOutCodeFromErrno(err), err);
}

void OutputFile::Attach(int fd) {
  writeBehind_.reset();
  owned_.Reset();
  fill_ = 0;
  fd_ = fd;
  isTerminal_ = ::isatty(fd) == 1;
  Opened();
}

void OutputFile::Rewrite() {
  writeBehind_.reset();
  owned_.Reset();
  open_ = false;
  fill_ = 0;
  if (name_.empty()) {
    TakeStandardOutput();
  } else {
    OpenNamed();
  }
  Opened();
}

void OutputFile::TakeStandardOutput() {
  struct stat info {};
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || ::fstat(STDOUT_FILENO, &info) != 0 ||
      !IsWritableKind(info.st_mode)) {
    Raise(io_code::kNoStandardOutput, flags < 0 ? errno : 0);
  }
  fd_ = STDOUT_FILENO;
  isTerminal_ = ::isatty(STDOUT_FILENO) == 1;
}

void OutputFile::OpenNamed() {
  // Not O_TRUNC: the text must not be emptied before the lock shows that no other run writes it.
  FileDescriptor file(::open(name_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (!file.IsOpen()) {
    RaiseErrno(errno);
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    RaiseErrno(errno);
  }
  if (!IsWritableKind(info.st_mode)) {
    Raise(io_code::kNoStandardOutput, 0);
  }
  // Only a file can be emptied and written by two runs at once; devices and pipes are shared.
  if (S_ISREG(info.st_mode)) {
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      Raise(io_code::kSharingViolation, EWOULDBLOCK);
    }
    if (::ftruncate(file.Get(), 0) != 0) {
      RaiseErrno(errno);
    }
  }
  isTerminal_ = ::isatty(file.Get()) == 1;
  fd_ = file.Get();
  owned_ = std::move(file);
}

void OutputFile::Put(std::string_view bytes) {
  bytesPut_ += bytes.size();
  // The common case of a short stretch that fits: one copy and nothing else.
  if (bytes.size() < blockSize_ - fill_ && !isTerminal_) {
    std::memcpy(block_ + fill_, bytes.data(), bytes.size());
    fill_ += bytes.size();
    return;
  }
  while (!bytes.empty()) {
    if (fill_ == blockSize_) {
      fill_ = 0;  // a block that fails to go out is lost, as with any write error
      SendBlock(blockSize_);
    }
    const std::size_t taken = std::min(blockSize_ - fill_, bytes.size());
    std::memcpy(block_ + fill_, bytes.data(), taken);
    fill_ += taken;
    bytes.remove_prefix(taken);
  }
  // Someone is watching a terminal; other devices (/dev/null among them) take whole blocks.
  if (isTerminal_ && fill_ > 0) {
    if (style_ == WriteStyle::kCommandLine) {
      WriteOutLines();
    } else {
      const std::size_t count = std::exchange(fill_, 0);
      WriteOut(block_, count);
    }
  }
}

void OutputFile::WriteOutLines() {
  const auto* lastEnd = static_cast<const char*>(::memrchr(block_, '\n', fill_));
  if (lastEnd == nullptr) {
    return;
  }
  const std::size_t count = static_cast<std::size_t>(lastEnd - block_) + 1;
  const std::size_t rest = fill_ - count;
  fill_ = 0;
  WriteOut(block_, count);
  std::memmove(block_, block_ + count, rest);
  fill_ = rest;
}

void OutputFile::WriteOut(const char* data, std::size_t count) {
  // A write may store fewer bytes than asked; go on until all are stored.
  while (count > 0) {
    const ssize_t n = ::write(fd_, data, count);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN) {
        AwaitWritable(fd_);
        continue;
      }
      RaiseErrno(errno);
    }
    if (n == 0) {
      Raise(io_code::kDiskFull, ENOSPC);  // nothing stored and no reason given: no room
    }
    data += n;
    count -= static_cast<std::size_t>(n);
  }
}

void OutputFile::Close() {
  if (!open_) {
    return;
  }
  open_ = false;
  // On failure the destructor still closes the file.
  if (fill_ > 0) {
    const std::size_t count = std::exchange(fill_, 0);
    SendBlock(count);
  }
  if (writeBehind_) {
    writeBehind_->Drain();
    writeBehind_.reset();
  }
  if (owned_.IsOpen() && ::close(owned_.Release()) != 0) {
    RaiseErrno(errno);
  }
}

}  // namespace linejoin
