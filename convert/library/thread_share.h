// The threads and buffers of one conversion of the library, shared with the conversions that run
// at the same time: many callers at once start no more threads than the cores can run.
#pragma once

#include <cstddef>

#include "convert/run/file_conversion.h"

namespace linejoin {

// Counts a conversion in for as long as it lives. Alone, a conversion unwraps on the threads
// that help one text and reads and writes a file on threads of its own, as the command line's
// single run does; among others, each takes its part of those threads, and files share the
// buffers of a batch.
class ConversionShare {
 public:
  ConversionShare() noexcept;
  ~ConversionShare();
  ConversionShare(const ConversionShare&) = delete;
  ConversionShare& operator=(const ConversionShare&) = delete;

  std::size_t UnwrapThreads() const noexcept;
  Buffering FileBuffering() const noexcept;

 private:
  std::size_t atOnce_;  // conversions running when this one began, itself included
};

}  // namespace linejoin
