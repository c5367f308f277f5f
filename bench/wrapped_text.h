// Makes wrapped CR LF text like an e-book's: lines of about 70 bytes, paragraphs whose first line
// is indented, an empty line now and then.
#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace linejoin::bench {

inline std::string WrappedText(std::size_t size, unsigned seed = 1) {
  static const char* const kWords[] = {"the",    "keeper", "climbed", "stairs",  "each",  "evening",
                                       "before", "sun",    "went",    "down",    "lamp",  "of",
                                       "ships",  "grey",   "water",   "harbour", "light", "and"};
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> word(0, std::size(kWords) - 1);
  std::uniform_int_distribution<int> linesPerParagraph(3, 12);
  std::string text;
  text.reserve(size + 128);
  while (text.size() < size) {
    const int lines = linesPerParagraph(random);
    for (int i = 0; i < lines; ++i) {
      std::string line = i == 0 ? "  " : "";
      while (line.size() < 64) {
        line += kWords[word(random)];
        line += ' ';
      }
      line.pop_back();
      text += line;
      text += "\r\n";
    }
    if (random() % 8 == 0) {
      text += "\r\n";
    }
  }
  text.resize(size);
  return text;
}

}  // namespace linejoin::bench
