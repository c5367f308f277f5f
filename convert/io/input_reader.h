// The input of a streamed conversion: read in pieces, checked against the size it had at the
// start.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/io/file_descriptor.h"

namespace linejoin {

// Reads one input in pieces into buffers the caller owns. A regular file that tells its size is
// read up to that size, from where its descriptor stood at the start; anything else (a pipe, a
// device, a file that says it is empty) to its end. A non-blocking descriptor is waited on.
class InputReader {
 public:
  // Whether opening a FIFO waits for a program to open it for writing, as reading one to its end
  // needs. Without waiting it opens at once and reads as ended while no writer has it open: for
  // callers that refuse a FIFO, and must not hang before they can.
  enum class Wait { kForWriter, kNever };

  // Opens `name` (used unchanged) under a shared advisory lock, so that no run can be writing it
  // meanwhile. Raises EFOpenError, naming the file and the system's reason, when it cannot be
  // opened for reading, is a folder, or another run holds it for writing.
  static InputReader Open(const std::string& name, Wait wait = Wait::kForWriter);
  // Reads the descriptor `fd`, which stays open (standard input); `name` names it in failures.
  static InputReader Borrow(int fd, const std::string& name);

  InputReader(InputReader&&) noexcept = default;
  InputReader& operator=(InputReader&&) noexcept = default;
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;
  ~InputReader() = default;

  // Reads the next piece, at most `capacity` bytes, into `into`; returns its size, 0 at the end.
  // Raises EReadError, naming the file (and the system's reason where there is one), on a read
  // error or when a regular file ends before the size it had at the start.
  std::size_t Read(char* into, std::size_t capacity);

  // Whether Rewind can start the input over: a regular file read by its size.
  bool CanRewind() const noexcept { return bySize_; }
  // Starts over from where the input began. Raises EReadError when the file cannot be sought.
  void Rewind();

  // Of a regular file read by its size: the bytes still to be read.
  std::int64_t SizeLeft() const noexcept { return remaining_; }
  const struct stat& Status() const noexcept { return status_; }
  const std::string& Name() const noexcept { return name_; }
  int Descriptor() const noexcept { return fd_; }

 private:
  InputReader(FileDescriptor owned, int fd, std::string name, const struct stat& status);
  [[noreturn]] void RaiseReadError(int err) const;

  FileDescriptor owned_;  // empty when the descriptor is borrowed
  int fd_ = -1;
  std::string name_;
  struct stat status_ {};
  bool bySize_ = false;
  std::int64_t start_ = 0;      // the offset the input began at
  std::int64_t remaining_ = 0;  // of a regular file read by size
};

}  // namespace linejoin
