// TMemoryStream on anonymous memory maps: a large buffer grows in place without a second copy,
// and its pages are not touched before the input is read into them.
#include "convert/io/memory_stream.h"

#include <sys/mman.h>

#include <algorithm>

#include "convert/failures/failures.h"

namespace linejoin {

namespace {

[[noreturn]] void RaiseOutOfMemory() {
  throw EStreamError("Out of memory while expanding memory stream");
}

std::size_t PageRounded(std::int64_t bytes) {
  constexpr std::size_t kPage = 4096;
  return (static_cast<std::size_t>(bytes) + kPage - 1) / kPage * kPage;
}

}  // namespace

TMemoryStream::~TMemoryStream() {
  Clear();
}

void TMemoryStream::Clear() noexcept {
  if (data_ != nullptr) {
    ::munmap(data_, PageRounded(capacity_));
  }
  data_ = nullptr;
  size_ = capacity_ = position_ = 0;
}

void TMemoryStream::Reserve(std::int64_t capacity) {
  if (capacity < 0 || capacity > kMaxSize) {
    RaiseOutOfMemory();
  }
  if (capacity <= capacity_) {
    return;
  }
  const std::size_t bytes = PageRounded(capacity);
  void* grown = data_ == nullptr ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                 : ::mremap(data_, PageRounded(capacity_), bytes, MREMAP_MAYMOVE);
  if (grown == MAP_FAILED) {
    RaiseOutOfMemory();
  }
  // Huge pages cut the page faults of filling a large buffer; a refusal only costs speed.
  ::madvise(grown, bytes, MADV_HUGEPAGE);
  data_ = static_cast<char*>(grown);
  capacity_ = static_cast<std::int32_t>(capacity);
}

void TMemoryStream::SetSize(std::int64_t size) {
  Reserve(size);
  size_ = static_cast<std::int32_t>(size);
  position_ = std::min(position_, size_);
}

void TMemoryStream::SetPosition(std::int64_t position) noexcept {
  position_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, size_));
}

bool TMemoryStream::ReadByte(char& byte) noexcept {
  if (position_ >= size_) {
    return false;
  }
  byte = data_[position_++];
  return true;
}

}  // namespace linejoin
