// Makes a wrapped document like a manual dumped to text by a browser at 72 columns: numbered
// headings, paragraphs of random Russian sentences inside a three-column margin, bulleted lists
// whose items hang, shell and program code indented deeper, box-drawn tables and rules.
#pragma once

#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/unwrap/wrapped_texts.h"

namespace linejoin::bench {

namespace document {

// Builds pseudo-random UTF-8 text laid out like a manual. DocumentText adds whole sections until
// the requested size is reached, drawing code, a table, a list or plain prose for the places
// between heading and rule. The helpers append to its string, and those that need chance draw from
// its generator, so the order and number of draws fix the text a seed gives: adding or moving one
// changes the benchmark's input.
constexpr std::size_t kWidth = 72;
constexpr std::string_view kMargin = "   ";

inline void AddWrapped(std::string& text, const std::string& paragraph, std::string_view first,
                       std::string_view rest) {
  testing::WrapStyle style;
  // The prefix counts towards the 72 columns: the margin of three leaves 69, a list item's five
  // leave 67. Only rest is measured, so first must be equally wide for the opening line to fit as
  // the others do.
  style.width = kWidth - rest.size();
  bool opening = true;
  for (const std::string& line : testing::GreedyWrap(paragraph, style)) {
    text += opening ? first : rest;
    text += line;
    text += '\n';
    opening = false;
  }
}

inline void AddCode(std::string& text, std::mt19937& random) {
  static constexpr std::array<std::string_view, 10> kLines = {
      "$ dpkg-buildpackage -us -uc -b",
      "$ sudo apt-get install build-essential devscripts",
      "for f in debian/*.install; do",
      "    sed -i 's|usr/lib|usr/lib/$(DEB_HOST_MULTIARCH)|' \"$f\"",
      "done",
      "override_dh_auto_configure:",
      "\tdh_auto_configure -- --prefix=/usr --disable-static",
      "$(PRE_INSTALL)     # Pre-install commands follow.",
      "int main(int argc, char **argv) { return run(argc, argv); }",
      "#define BUFFER_SIZE   (64 * 1024)   /* one read */"};
  const std::size_t lines = 2 + random() % 6;
  for (std::size_t i = 0; i < lines; ++i) {
    text += "      ";
    text += kLines[random() % kLines.size()];
    text += '\n';
  }
}

inline void AddTable(std::string& text, std::mt19937& random,
                     const std::vector<std::string_view>& words) {
  text += "   ┌────────────────┬────────┬──────────────────────────┐\n";
  const std::size_t rows = 2 + random() % 5;
  for (std::size_t row = 0; row < rows; ++row) {
    std::string name(words[random() % words.size()]);
    std::string note(words[random() % words.size()]);
    note += ' ';
    note += words[random() % words.size()];
    // Pads by Utf8Length because a Cyrillic letter takes two bytes: a six-letter word gets 8
    // spaces in 14 columns, where counting its 12 bytes would give 2. A longer cell is not cut.
    const auto pad = [](std::string cell, std::size_t columns) {
      for (std::size_t n = testing::Utf8Length(cell); n < columns; ++n) {
        cell += ' ';
      }
      return cell;
    };
    text += "   │ " + pad(name, 14) + " │ " + pad(std::to_string(random() % 1000), 6) + " │ " +
            pad(note, 24) + " │\n";
  }
  text += "   └────────────────┴────────┴──────────────────────────┘\n";
}

}  // namespace document

inline std::string DocumentText(std::size_t size, unsigned seed = 1) {
  const auto& words = testing::RussianWords();
  std::mt19937 random(seed);
  std::string text;
  text.reserve(size + 8192);
  for (unsigned section = 1; text.size() < size; ++section) {
    const auto paragraphs = testing::RandomParagraphs(words, 12, seed + section);
    // Section 9 is numbered 1.10 and section 10 is 2.1. The title stops at the first space from
    // byte 20 on, so no letter is split; without such a space the whole paragraph becomes the
    // title.
    text += std::to_string(section / 10 + 1) + "." + std::to_string(section % 10 + 1) + ". " +
            paragraphs[0].substr(0, paragraphs[0].find(' ', 20)) + "\n\n";
    for (std::size_t p = 1; p < paragraphs.size(); ++p) {
      switch (random() % 8) {
        case 0:
          document::AddCode(text, random);
          break;
        case 1:
          document::AddTable(text, random, words);
          break;
        case 2:
          // The limit is drawn again before each item, giving two to five items, or fewer when the
          // paragraphs run out.
          for (std::size_t item = 0; item < 2 + random() % 4 && p < paragraphs.size(); ++item) {
            document::AddWrapped(text, paragraphs[p++], "   * ", "     ");
          }
          break;
        default:
          document::AddWrapped(text, paragraphs[p], document::kMargin, document::kMargin);
      }
      text += '\n';
    }
    text += "     ______________________________________________________________\n\n";
  }
  // End on a whole line.
  text.resize(text.rfind('\n', size - 1) + 1);
  return text;
}

}  // namespace linejoin::bench
