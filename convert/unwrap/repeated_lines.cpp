// RepeatedBytes: eight bytes at a time against the eight a period before them.
#include "convert/unwrap/repeated_lines.h"

#include <cstdint>
#include <cstring>

namespace linejoin {

std::size_t RepeatedBytes(std::string_view text, std::size_t from, std::size_t period) noexcept {
  const char* const data = text.data();
  std::size_t at = from;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t here = 0;
    std::uint64_t before = 0;
    std::memcpy(&here, data + at, 8);
    std::memcpy(&before, data + at - period, 8);
    if (here != before) {
      break;
    }
  }
  while (at < text.size() && data[at] == data[at - period]) {
    ++at;
  }
  return at - from;
}

}  // namespace linejoin
