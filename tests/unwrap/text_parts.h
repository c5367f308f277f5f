// Texts of two parts wrapped at different widths, for the tests of the parts and of the paths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "unwrap/wrapped_texts.h"

namespace linejoin::testing {

// Prose as it was wrapped, and as it should come out.
struct Stretch {
  std::string wrapped;
  std::string unwrapped;
};

// `count` paragraphs of `words` wrapped at `width`, one after the other with nothing between
// them: each ends in a line short enough that nothing but the width tells it ends there.
inline Stretch FlushProse(const std::vector<std::string_view>& words, std::size_t count,
                          unsigned seed, std::size_t width) {
  WrapStyle style;
  style.width = width;
  Stretch stretch;
  for (unsigned round = 0; count > 0; ++round) {
    for (const std::string& paragraph : RandomParagraphs(words, 4 * count, seed + 1000 * round)) {
      const std::vector<std::string> lines = GreedyWrap(paragraph, style);
      if (lines.size() < 2 || Utf8Length(lines.back()) + 16 > width) {
        continue;
      }
      for (const std::string& line : lines) {
        stretch.wrapped += line + "\n";
      }
      stretch.unwrapped += paragraph + "\n";
      if (--count == 0) {
        break;
      }
    }
  }
  return stretch;
}

// Flush prose of at least `bytes` bytes wrapped at `width`.
inline Stretch ProseOfSize(std::size_t bytes, unsigned seed, std::size_t width) {
  Stretch prose;
  for (unsigned round = 0; prose.wrapped.size() < bytes; ++round) {
    const Stretch more = FlushProse(EnglishWords(), 400, seed + 7 * round, width);
    prose.wrapped += more.wrapped;
    prose.unwrapped += more.unwrapped;
  }
  return prose;
}

// `prose` with `count` paragraphs of at least `bytes` bytes each, every one on a line of its own,
// put between two blank lines after the first line that ends at or past `at`: lines too long for
// the threads to cut into parts.
inline Stretch WithLongLines(const Stretch& prose, std::size_t at, std::size_t count,
                             std::size_t bytes) {
  std::string lines;
  for (const std::string& paragraph : RandomParagraphs(EnglishWords(), 4 * count, 99)) {
    if (count == 0) {
      break;
    }
    std::string line = paragraph;
    while (line.size() < bytes) {
      line += " " + paragraph;
    }
    lines += line + "\n";
    --count;
  }
  const std::size_t cut = prose.wrapped.find('\n', at) + 1;
  return Stretch{prose.wrapped.substr(0, cut) + "\n" + lines + "\n" + prose.wrapped.substr(cut),
                 prose.unwrapped};
}

// Two stretches with a heading between them, where the second part begins.
struct TwoParts {
  std::string wrapped;
  std::string unwrapped;
  std::uint64_t secondStart = 0;  // the heading's offset
  std::uint64_t secondLine = 0;   // and its line, from 1
};

inline TwoParts TwoPartText(const Stretch& first, const Stretch& second) {
  const std::string heading = "\nChapter Two\n\n";
  TwoParts text;
  text.wrapped = first.wrapped + heading + second.wrapped;
  text.unwrapped = first.unwrapped + heading + second.unwrapped;
  text.secondStart = first.wrapped.size() + 1;
  text.secondLine = 0;
  for (const char c : first.wrapped) {
    text.secondLine += c == '\n' ? 1 : 0;
  }
  text.secondLine += 2;
  return text;
}

// Past the lines the analysis reads, the text is read for parts in windows: one in each 256 KiB,
// the 8 KiB of lines that end 4 KiB before the next 256 KiB.
inline constexpr std::size_t kWindowStride = 256 * 1024;
inline constexpr std::size_t kWindowLead = 12 * 1024;

// Where the first window that begins at or after `offset` begins.
inline std::size_t FirstWindowFrom(std::size_t offset) {
  const std::size_t window = (offset / kWindowStride + 1) * kWindowStride - kWindowLead;
  return window >= offset ? window : window + kWindowStride;
}

// `rows` numbered rows of a table aligned by runs of spaces: lines that show no wrap width.
inline std::string NumberedTable(std::size_t rows) {
  std::string table;
  for (std::size_t row = 0; row < rows; ++row) {
    const std::string number = std::to_string(row + 1);
    table += std::string(6 - number.size(), ' ') + number + std::string(20, ' ') + "harbour light" +
             std::string(20, ' ') + "village of the coast\n";
  }
  return table;
}

// `stretch` with `table` put between two blank lines after the first line that ends at or past
// `at`; its unwrapped text stays the prose's alone.
inline Stretch WithTable(const Stretch& stretch, std::size_t at, const std::string& table) {
  const std::size_t cut = stretch.wrapped.find('\n', at) + 1;
  return Stretch{stretch.wrapped.substr(0, cut) + "\n" + table + "\n" + stretch.wrapped.substr(cut),
                 stretch.unwrapped};
}

// Two stretches of prose wrapped at `firstWidth` and `secondWidth`, the second to follow the first
// as TwoPartText puts them, past the lines the analysis reads and 48 KiB or more before the first
// window after its start; with `tableOverWindow`, a table that shows no width lies over that
// window.
inline std::pair<Stretch, Stretch> PartBeforeItsWindow(std::size_t firstWidth,
                                                       std::size_t secondWidth,
                                                       bool tableOverWindow) {
  const std::size_t heading = TwoPartText({}, {}).wrapped.size();
  Stretch first;
  for (unsigned seed = 31; first.wrapped.empty(); ++seed) {
    first = ProseOfSize(1'200'000, seed, firstWidth);
    if (FirstWindowFrom(first.wrapped.size() + heading) <
        first.wrapped.size() + heading + 48 * 1024) {
      first = {};
    }
  }
  const std::size_t secondBegins = first.wrapped.size() + heading;
  Stretch second = ProseOfSize(800'000, 32, secondWidth);
  if (tableOverWindow) {
    second =
        WithTable(second, FirstWindowFrom(secondBegins) - secondBegins - 2048, NumberedTable(200));
  }
  return {first, second};
}

}  // namespace linejoin::testing
