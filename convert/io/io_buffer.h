// Buffers that the system copies file data into and out of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace linejoin {

// Where a buffer starts matters to the system's copy between its page cache and the process:
// on some processors (AMD's, with fast string moves) a read into a buffer 16 bytes past a page
// start copies four to six times slower than one into a buffer on a page start, which is where
// the page cache's own pages are.
inline constexpr std::size_t kIoBufferAlignment = 4096;

// A buffer of bytes that starts on a page. It is cut from a plain allocation a page longer than
// asked: an aligned allocation of this size would be a fresh mapping every time, which made a
// batch of small files spend most of its time mapping and unmapping.
class IoBuffer {
 public:
  explicit IoBuffer(std::size_t size)
      : storage_(new char[size + kIoBufferAlignment - 1]),
        data_(storage_.get() + OffsetToPage(storage_.get())) {}

  char* Data() const noexcept { return data_; }

 private:
  static std::size_t OffsetToPage(const char* at) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    return (kIoBufferAlignment - address % kIoBufferAlignment) % kIoBufferAlignment;
  }

  std::unique_ptr<char[]> storage_;
  char* data_;
};

}  // namespace linejoin
