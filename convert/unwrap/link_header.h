// The header a browser opens a page's dump with: the pages the page names as related to it, each
// a numbered link after a '#' ("#[1]Manual [2]Chapter 4 [3]Previous"), wrapped as one paragraph.
#pragma once

#include <cstddef>
#include <string_view>

namespace linejoin {

// Whether `line`, a text's first, opens such a header: "#[1]" after its margin. A browser's margin
// is a few columns; the margin is looked for no further, so that a first line of nothing but
// spaces, megabytes long, costs nothing.
inline bool OpensLinkHeader(std::string_view line) {
  constexpr std::size_t kWidestMargin = 16;
  std::size_t at = line.substr(0, kWidestMargin).find_first_not_of(' ');
  if (at == std::string_view::npos || line.substr(at).substr(0, 2) != "#[") {
    return false;
  }
  at += 2;
  const std::size_t digits = at;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
    ++at;
  }
  return at > digits && at + 1 < line.size() && line[at] == ']';
}

}  // namespace linejoin
