// AsciiPassingFeed: blocks of 64 bytes tested for a byte past ASCII sixteen bytes at a time.
#include "convert/unwrap/ascii_runs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace linejoin {

namespace {

using Bytes = unsigned char __attribute__((vector_size(16)));

Bytes Load(const char* at) noexcept {
  Bytes bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  return bytes;
}

bool AsciiBlock(const char* at) noexcept {
  Bytes any = Load(at) | Load(at + 16) | Load(at + 32) | Load(at + 48);
  any &= static_cast<unsigned char>(0x80);
  std::uint64_t halves[2];
  std::memcpy(halves, &any, sizeof halves);
  return (halves[0] | halves[1]) == 0;
}

}  // namespace

void AsciiPassingFeed::FeedTesting(Utf8Validator& validator, std::string_view piece) noexcept {
  std::size_t fed = 0;     // the bytes before it are fed or passed over
  bool asciiLast = false;  // and the last three of them are ASCII
  std::size_t at = untested_;
  while (at + kBlock <= piece.size()) {
    if (!AsciiBlock(piece.data() + at)) {
      asciiLast = false;
      at += stride_;  // the bytes up to the next block tested are fed, whatever they are
      stride_ = std::min(2 * stride_, kLongestStride);
      continue;
    }
    if (!asciiLast) {
      validator.Feed(piece.substr(fed, at + 3 - fed));
      asciiLast = true;
    }
    at += kBlock;
    fed = at;
    stride_ = kBlock;
  }
  untested_ = at > piece.size() ? at - piece.size() : 0;
  validator.Feed(piece.substr(fed));
}

}  // namespace linejoin
