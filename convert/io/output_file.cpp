// OutputFile on POSIX descriptors.
#include "convert/io/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "convert/failures/failures.h"
#include "convert/io/io_codes.h"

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
    : name_(std::move(name)), blockSize_(std::max<std::size_t>(blockSize, 1)), style_(style) {}

void OutputFile::SetFill(std::size_t fill) noexcept {
  if (block_ == nullptr) {
    LendRoom(nullptr, nullptr);
    return;
  }
  char* const next = block_ + fill;
  LendRoom(next, isTerminal_ ? next : block_ + blockSize_);
}

void OutputFile::DropFill() noexcept {
  bytesBeforeBlock_ += Fill();
  SetFill(0);
}

void OutputFile::Opened() {
  // Writing one block while the next is filled overlaps the system's work with the joining; a
  // terminal gets its lines at once instead.
  if (style_ == WriteStyle::kCommandLine && !isTerminal_) {
    try {
      writeBehind_ = std::make_unique<WriteBehind>(
          [this](const char* data, std::size_t count) { WriteOut(data, count); }, blockSize_);
    } catch (const std::system_error&) {
      // No thread to be had: the blocks are written here, which comes out the same.
    }
  }
  if (writeBehind_) {
    block_ = writeBehind_->Block();
    SetFill(0);
  } else {
    UseOwnBlock();
  }
  open_ = true;
}

void OutputFile::SendBlock(std::size_t count) {
  if (!writeBehind_) {
    WriteOut(block_, count);
    return;
  }
  try {
    block_ = writeBehind_->Submit(count);
  } catch (...) {
    block_ = writeBehind_->Block();  // whatever Submit raised, this is the block to fill now
    SetFill(0);
    throw;
  }
  SetFill(0);
}

void OutputFile::Raise(int code, int err) const {
  EInOutError failure(code);
  failure.SetContext(name_, err);
  throw failure;
}

void OutputFile::RaiseErrno(int err) const {
  Raise(InOutCodeFromErrno(err), err);
}

void OutputFile::StopWritingBehind() {
  DropFill();
  writeBehind_.reset();
  block_ = nullptr;
  SetFill(0);
}

void OutputFile::UseOwnBlock() {
  if (!buffer_) {
    buffer_.emplace(blockSize_);
  }
  block_ = buffer_->Data();
  SetFill(0);
}

void OutputFile::Attach(int fd) {
  StopWritingBehind();
  owned_.Reset();
  fd_ = fd;
  isTerminal_ = ::isatty(fd) == 1;
  Opened();
}

void OutputFile::Rewrite() {
  StopWritingBehind();
  owned_.Reset();
  open_ = false;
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

void OutputFile::Overflow(std::string_view bytes) {
  if (block_ == nullptr) {
    UseOwnBlock();  // a Put before the file is open fills the writer's own block
  }
  std::size_t fill = Fill();
  while (!bytes.empty()) {
    if (fill == blockSize_) {
      SetFill(fill);
      DropFill();  // a block that fails to go out is lost, as with any write error
      try {
        SendBlock(blockSize_);
      } catch (...) {
        bytesBeforeBlock_ += bytes.size();  // handed over, though never stored
        throw;
      }
      fill = 0;
    }
    const std::size_t taken = std::min(blockSize_ - fill, bytes.size());
    std::memcpy(block_ + fill, bytes.data(), taken);
    fill += taken;
    bytes.remove_prefix(taken);
  }
  SetFill(fill);
  // Someone is watching a terminal; other devices (/dev/null among them) take whole blocks.
  if (isTerminal_ && fill > 0) {
    if (style_ != WriteStyle::kWindow) {
      WriteOutLines();
    } else {
      DropFill();
      WriteOut(block_, fill);
    }
  }
}

void OutputFile::WriteOutLines() {
  const std::size_t fill = Fill();
  const auto* lastEnd = static_cast<const char*>(::memrchr(block_, '\n', fill));
  if (lastEnd == nullptr) {
    return;
  }
  const std::size_t count = static_cast<std::size_t>(lastEnd - block_) + 1;
  const std::size_t rest = fill - count;
  DropFill();
  WriteOut(block_, count);
  std::memmove(block_, block_ + count, rest);
  bytesBeforeBlock_ -= rest;
  SetFill(rest);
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
  if (const std::size_t count = Fill(); count > 0) {
    DropFill();
    SendBlock(count);
  }
  if (writeBehind_) {
    writeBehind_->Drain();
    StopWritingBehind();
  }
  if (owned_.IsOpen() && ::close(owned_.Release()) != 0) {
    RaiseErrno(errno);
  }
}

}  // namespace linejoin
