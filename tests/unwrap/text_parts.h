// Texts of two parts wrapped at different widths, for the tests of the parts and of the paths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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

}  // namespace linejoin::testing
