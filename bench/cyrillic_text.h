// Makes wrapped Russian text like an e-book's for the automatic mode: random sentences of Russian
// words greedily wrapped at 72 characters with LF breaks, chapters whose paragraphs begin with an
// indented line beside chapters that put an empty line between paragraphs.
#pragma once

#include <cstddef>
#include <string>

#include "../tests/unwrap/wrapped_texts.h"

namespace linejoin::bench {

inline std::string CyrillicWrappedText(std::size_t size, unsigned seed = 1) {
  using testing::Paragraphs;
  testing::WrapStyle style;
  style.width = 72;
  std::string text;
  text.reserve(size + 4096);
  for (unsigned chapter = 0; text.size() < size; ++chapter) {
    const auto paragraphs = testing::RandomParagraphs(testing::RussianWords(), 40, seed + chapter);
    text += testing::WrapText(paragraphs, style,
                              chapter % 2 == 0 ? Paragraphs::kIndented : Paragraphs::kBlankLines);
    text += '\n';
  }
  // End on a whole line.
  text.resize(text.rfind('\n', size - 1) + 1);
  return text;
}

}  // namespace linejoin::bench
