// WindowWidth: each line's margin, length and first character, compared with the line after it.
#include "convert/unwrap/window_width.h"

#include <algorithm>
#include <vector>

namespace linejoin {

namespace {

// Fewer lines than this going on from one another tell no width.
constexpr std::size_t kFewestEdges = 16;
// No wrapper's lines stay within this many columns.
constexpr std::size_t kNarrowest = 2;

struct LineShape {
  std::size_t indent = 0;
  std::size_t length = 0;  // in the unit, without the spaces after the text
  bool blank = true;
  bool startsWithLetter = false;  // or with any character past ASCII, as letters of other scripts
};

LineShape ShapeOf(std::string_view line, CountingUnit unit) {
  LineShape shape;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  const std::size_t indent = line.find_first_not_of(' ');
  if (indent == std::string_view::npos) {
    return shape;
  }
  shape.blank = false;
  shape.indent = indent;
  const auto first = static_cast<unsigned char>(line[indent]);
  shape.startsWithLetter = (first | 0x20) >= 'a' && (first | 0x20) <= 'z' ? true : first >= 0x80;
  shape.length = line.size();
  if (unit == CountingUnit::kChars) {
    // UTF-8: every byte but the continuation bytes begins a character.
    shape.length = static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
  }
  return shape;
}

}  // namespace

std::optional<std::size_t> WindowWidth(std::string_view lines, CountingUnit unit) {
  std::vector<std::size_t> edges;
  LineShape previous;
  while (!lines.empty()) {
    // Runs of blank lines, which layouts of short lines are full of, are passed over a byte or
    // two a line.
    if (lines.front() == '\n' || lines.starts_with("\r\n")) {
      lines.remove_prefix(lines.front() == '\n' ? 1 : 2);
      previous = LineShape{};
      continue;
    }
    const std::size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    const LineShape shape = ShapeOf(line, unit);
    if (!previous.blank && !shape.blank && shape.indent == previous.indent &&
        shape.startsWithLetter) {
      edges.push_back(previous.length);
    }
    previous = shape;
  }
  if (edges.size() < kFewestEdges) {
    return std::nullopt;
  }
  const auto at = edges.end() - 1 - static_cast<std::ptrdiff_t>(edges.size() / 8);
  std::nth_element(edges.begin(), at, edges.end());
  return *at > kNarrowest ? std::optional(*at) : std::nullopt;
}

}  // namespace linejoin
