// Runs of spaces, and the next space of a text, read eight bytes at a time: a line of nothing
// but spaces, or a long margin, is read at the speed of a copy rather than a byte at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace linejoin {

namespace space_runs {
inline constexpr std::uint64_t kEightSpaces = 0x2020202020202020;

inline bool EightSpacesAt(const char* bytes) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word == kEightSpaces;
}

// The top bits of the bytes among eight that are spaces, and maybe of bytes after one: the bytes
// that equal a space are zero after the XOR, and the test for a zero byte marks each zero byte
// and none before the first.
inline std::uint64_t SpaceMarks(const char* bytes) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kTopBits = 0x8080808080808080;
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  word ^= kEightSpaces;
  return (word - kOnes) & ~word & kTopBits;
}

// The top bits of exactly the bytes among eight that are spaces: a byte's top bit, or the carry
// out of its low seven bits, tells it is not zero after the XOR, and no carry leaves a byte.
inline std::uint64_t ExactSpaceMarks(const char* bytes) noexcept {
  constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7F;
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  word ^= kEightSpaces;
  return ~(((word & kLowBits) + kLowBits) | word) & ~kLowBits;
}
}  // namespace space_runs

// How many bytes of `text` are spaces, counted eight at a time.
inline std::size_t CountSpaces(std::string_view text) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  std::size_t count = 0;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    // One bit a space, at the bottom of its byte: their sum gathers in the top byte.
    count += static_cast<std::size_t>(
        ((space_runs::ExactSpaceMarks(text.data() + at) >> 7) * kOnes) >> 56);
  }
  for (; at < text.size(); ++at) {
    count += text[at] == ' ';
  }
  return count;
}

// Where the spaces of `text` that end at `end` begin, found at least eight at a time: `end` less
// a multiple of eight, with no more than seven spaces left before it. Tabs are left to the
// caller, which reads on a byte at a time from there.
inline std::size_t SpacesEndingAt(std::string_view text, std::size_t end) noexcept {
  while (end >= 8 && space_runs::EightSpacesAt(text.data() + end - 8)) {
    end -= 8;
  }
  return end;
}

// The same from `from` onwards: where the spaces that begin there stop, or nearly.
inline std::size_t SpacesStartingAt(std::string_view text, std::size_t from) noexcept {
  while (from + 8 <= text.size() && space_runs::EightSpacesAt(text.data() + from)) {
    from += 8;
  }
  return from;
}

// The first space of `text` from `from` on, or no less than its size, eight bytes at a time: the
// lowest mark is the first space, where memory's first byte is the word's lowest.
inline std::size_t FirstSpaceFrom(std::string_view text, std::size_t from) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    for (; from + 8 <= text.size(); from += 8) {
      const std::uint64_t marks = space_runs::SpaceMarks(text.data() + from);
      if (marks != 0) {
        return from + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
      }
    }
  }
  while (from < text.size() && text[from] != ' ') {
    ++from;
  }
  return from;
}

// How many spaces in a row begin at `from` of `text`, eight bytes at a time: the lowest mark of
// the bytes that are no space is the first of them, where memory's first byte is the word's
// lowest. A margin of a few spaces is read in one step.
inline std::size_t SpacesFrom(std::string_view text, std::size_t from) noexcept {
  std::size_t at = from;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kTopBits = 0x8080808080808080;
    for (; at + 8 <= text.size(); at += 8) {
      const std::uint64_t others = ~space_runs::ExactSpaceMarks(text.data() + at) & kTopBits;
      if (others != 0) {
        return at - from + static_cast<std::size_t>(std::countr_zero(others)) / 8;
      }
    }
  }
  while (at < text.size() && text[at] == ' ') {
    ++at;
  }
  return at - from;
}

}  // namespace linejoin
