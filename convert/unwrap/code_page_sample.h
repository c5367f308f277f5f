// The upper bytes of a single-byte Cyrillic text counted by halves, eight bytes at a time: which
// half holds the common letters tells KOI8-R from Windows-1251.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace linejoin {

// Bytes from 0xC0 to 0xDF (lowercase letters in KOI8-R) and from 0xE0 (in Windows-1251).
struct UpperHalves {
  std::uint64_t lower = 0;
  std::uint64_t upper = 0;
};

// Adds the upper bytes of `text` to `halves`. A byte from 0xC0 on has its two top bits set, and
// its third tells the halves apart: shifting the word by one and two brings each byte's second
// and third bit to its own top, where the mask keeps them; no bit of another byte lands there.
inline void CountUpperHalves(std::string_view text, UpperHalves& halves) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kTopBits = 0x8080808080808080;
  // One bit a byte, at the bottom of its byte: their sum gathers in the top byte.
  const auto count = [](std::uint64_t tops) {
    return static_cast<std::uint64_t>(((tops >> 7) * kOnes) >> 56);
  };
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    const std::uint64_t fromC0 = word & (word << 1) & kTopBits;
    const std::uint64_t fromE0 = fromC0 & (word << 2);
    halves.lower += count(fromC0 ^ fromE0);
    halves.upper += count(fromE0);
  }
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    halves.lower += byte >= 0xC0 && byte < 0xE0;
    halves.upper += byte >= 0xE0;
  }
}

}  // namespace linejoin
