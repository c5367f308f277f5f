// The in-memory input buffer: the whole input as bytes, with a read position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace linejoin {

// A growable byte buffer whose size and position are signed 32-bit values, as the format of a
// conversion run fixes; anything of 2 GiB or more does not fit. Owns its memory.
class TMemoryStream {
 public:
  static constexpr std::int64_t kMaxSize = INT32_MAX;

  TMemoryStream() = default;
  ~TMemoryStream();
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  // Makes the buffer hold `size` bytes, keeping those it has; new bytes are unspecified. Raises
  // EStreamError when the size does not fit or no memory is to be had; the buffer is then as it
  // was.
  void SetSize(std::int64_t size);
  // Makes room for `capacity` bytes without changing the size; raises as SetSize does.
  void Reserve(std::int64_t capacity);
  // Frees the memory; the buffer is then empty.
  void Clear() noexcept;

  std::int32_t Size() const noexcept { return size_; }
  std::int32_t Capacity() const noexcept { return capacity_; }
  std::int32_t Position() const noexcept { return position_; }
  // Clamped to 0 .. Size().
  void SetPosition(std::int64_t position) noexcept;

  char* Memory() noexcept { return data_; }
  const char* Memory() const noexcept { return data_; }
  // The bytes from the position to the end.
  std::string_view Remaining() const noexcept {
    return {data_ + position_, static_cast<std::size_t>(size_ - position_)};
  }
  // Reads the byte at the position and advances; false, reading nothing, at the end.
  bool ReadByte(char& byte) noexcept;

 private:
  char* data_ = nullptr;
  std::int32_t size_ = 0;
  std::int32_t capacity_ = 0;
  std::int32_t position_ = 0;
};

}  // namespace linejoin
