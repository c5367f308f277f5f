// Runs of spaces read eight bytes at a time: a line of nothing but spaces, or a long margin, is
// read at the speed of a copy rather than a byte at a time.
#pragma once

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
}  // namespace space_runs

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

}  // namespace linejoin
