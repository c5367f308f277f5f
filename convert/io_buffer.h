// Buffers that the system copies file data into and out of.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace linejoin {

// Where a buffer starts matters to the system's copy between its page cache and the process:
// on some processors (AMD's, with fast string moves) a read into a buffer 16 bytes past a page
// start copies four to six times slower than one into a buffer on a page start, which is where
// the page cache's own pages are.
inline constexpr std::size_t kIoBufferAlignment = 4096;

struct IoBufferDelete {
  void operator()(char* data) const noexcept {
    ::operator delete[](data, std::align_val_t{kIoBufferAlignment});
  }
};

// A buffer of bytes that starts on a page.
using IoBuffer = std::unique_ptr<char[], IoBufferDelete>;

inline IoBuffer MakeIoBuffer(std::size_t size) {
  return IoBuffer(static_cast<char*>(::operator new[](size, std::align_val_t{kIoBufferAlignment})));
}

}  // namespace linejoin
