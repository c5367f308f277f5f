// Documents for the automatic mode's tests: blocks of the kinds real documents are made of (prose
// in a margin, quoted mail, list items and tagged paragraphs with hanging indents, code, tables,
// rules, Markdown), each wrapped as the programs that make such documents wrap it, with the text
// unwrapping must give back.
#pragma once

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "unwrap/wrapped_texts.h"

namespace linejoin::testing {

// A document as it was wrapped, and as it should come out.
struct Document {
  std::string wrapped;
  std::string unwrapped;

  // Adds a block whose lines are `wrapped` and which should come out as `unwrapped`, each line
  // ended by `lineBreak`, after a blank line unless it is the first.
  void Add(const std::vector<std::string>& wrappedLines,
           const std::vector<std::string>& unwrappedLines, std::string_view lineBreak = "\n") {
    if (!wrapped.empty()) {
      wrapped += lineBreak;
      unwrapped += lineBreak;
    }
    for (const std::string& line : wrappedLines) {
      wrapped += line;
      wrapped += lineBreak;
    }
    for (const std::string& line : unwrappedLines) {
      unwrapped += line;
      unwrapped += lineBreak;
    }
  }
};

// `paragraph` wrapped at `width` with `first` before its first line and `rest` before the others,
// both counted in the width, as browsers and manual pages set text in a margin.
inline std::vector<std::string> WrapInMargin(std::string_view paragraph, std::size_t width,
                                             const std::string& first, const std::string& rest) {
  WrapStyle style;
  style.width = width;
  style.firstIndent = first;
  std::vector<std::string> lines = GreedyWrap(paragraph, style);
  // GreedyWrap puts `first` before the first line only: wrap the rest again inside the margin.
  if (lines.size() > 1 && !rest.empty()) {
    const std::string firstLine = lines[0];
    const std::string remainder(paragraph.substr(Shown(firstLine.substr(first.size())).size() + 1));
    WrapStyle inner;
    inner.width = width - Utf8Length(rest);
    lines = {firstLine};
    for (const std::string& line : GreedyWrap(remainder, inner)) {
      lines.push_back(rest + line);
    }
  }
  return lines;
}

// Each line of `lines` after `prefix`.
inline std::vector<std::string> Prefixed(const std::string& prefix,
                                         const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    out.push_back(prefix + line);
  }
  return out;
}

// The kinds of block a document is made of.
enum class BlockKind {
  kMarginProse,      // a paragraph in a margin of three spaces, as a browser's dump sets it
  kQuotedMail,       // a paragraph quoted by "> ", wrapped with its prefix counted
  kClientQuoted,     // a paragraph wrapped, then quoted by "> > " that runs past the width
  kBulletItem,       // "  * " and its text, the lines after it hanging under the text
  kTaggedParagraph,  // a manual page's "-v     text", the text hanging under itself
  kProgramText,      // lines of a program in a deeper margin
  kTable,            // rows of cells between bars
  kRule,             // a separator line
};

// A document of `blocks` random blocks of the kinds above, prose of random English words,
// wrapped at `width` (which leaves room for every margin).
inline Document RandomDocument(std::mt19937& random, std::size_t blocks, std::size_t width) {
  Document document;
  const auto paragraphs = RandomParagraphs(EnglishWords(), blocks, random());
  for (std::size_t i = 0; i < blocks; ++i) {
    const std::string& text = paragraphs[i];
    switch (static_cast<BlockKind>(random() % 8)) {
      case BlockKind::kMarginProse:
        document.Add(WrapInMargin(text, width, "   ", "   "), {"   " + text});
        break;
      case BlockKind::kQuotedMail:
        document.Add(WrapInMargin(text, width, "> ", "> "), {"> " + text});
        break;
      case BlockKind::kClientQuoted: {
        WrapStyle style;
        style.width = width;
        document.Add(Prefixed("> > ", GreedyWrap(text, style)), {"> > " + text});
        break;
      }
      case BlockKind::kBulletItem:
        document.Add(WrapInMargin(text, width, "  * ", "    "), {"  * " + text});
        break;
      case BlockKind::kTaggedParagraph: {
        const std::string tag = "   -v     ";
        document.Add(WrapInMargin(text, width, tag, std::string(tag.size(), ' ')), {tag + text});
        break;
      }
      case BlockKind::kProgramText: {
        const std::vector<std::string> code = {"      if (lamp.lit()) {", "        keeper.wait();",
                                               "      }"};
        document.Add(code, code);
        break;
      }
      case BlockKind::kTable: {
        const std::vector<std::string> table = {"   | keeper | lamps | nights |",
                                                "   | old    | two   | many   |"};
        document.Add(table, table);
        break;
      }
      case BlockKind::kRule:
        document.Add({"   ______________________"}, {"   ______________________"});
        break;
    }
  }
  return document;
}

}  // namespace linejoin::testing
