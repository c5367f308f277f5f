// CountDashes: options and spaced dashes inside a line.
#include "convert/unwrap/option_dashes.h"

#include "convert/unwrap/character_kinds.h"

namespace linejoin {

void CountDashes(std::string_view content, DashCounts& counts) {
  for (std::size_t at = content.find(" -"); at != std::string_view::npos;
       at = content.find(" -", at + 2)) {
    std::size_t after = at + 2;
    if (after < content.size() && content[after] == '-') {
      ++after;
    }
    if (after >= content.size()) {
      return;  // a dash at the line's end is the break's, not the line's
    }
    counts.options += IsAsciiLetter(content[after]);
    counts.spaced += content[after] == ' ';
  }
}

}  // namespace linejoin
