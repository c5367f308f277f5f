// How a text writes its dashes of hyphens inside lines: glued to an option's name
// ("--diff-filter", "-v") or spaced as a sentence's dash (" -- ", " - ").
#pragma once

#include <cstdint>
#include <string_view>

namespace linejoin {

struct DashCounts {
  std::uint64_t options = 0;  // one or two hyphens after a space, a letter right after them
  std::uint64_t spaced = 0;   // one or two hyphens with a space on both sides
};

// Adds the dashes of `content` (a line's text from its first to its last non-blank byte) after a
// space to `counts`; the line's first word is no option written inside a line.
void CountDashes(std::string_view content, DashCounts& counts);

}  // namespace linejoin
