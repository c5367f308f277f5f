// Documents for the automatic mode's tests: blocks of the kinds real documents are made of (prose
// in a margin, quoted mail, list items and tagged paragraphs with hanging indents, code, tables,
// rules, Markdown), each wrapped as the programs that make such documents wrap it, with the text
// unwrapping must give back.
#pragma once

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/text/text_conventions.h"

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

// A Markdown document of `blocks` random blocks, as pandoc wraps one at `width`: paragraphs with
// links, headings, list items whose lines hang under their text, fenced and indented code whose
// lines look like wrapped prose but must stay as they are, and tables.
inline Document RandomMarkdown(std::mt19937& random, std::size_t blocks, std::size_t width) {
  Document document;
  const auto paragraphs = RandomParagraphs(EnglishWords(), blocks, random());
  // Every document opens with a fenced block, so that it reads as Markdown.
  const std::vector<std::string> fenced = {"```", "the keeper climbed the stairs each evening",
                                           "before the sun went down", "```"};
  document.Add(fenced, fenced);
  for (std::size_t i = 0; i < blocks; ++i) {
    const std::string text = paragraphs[i] + " See [the keeper](https://example.org/keeper).";
    WrapStyle style;
    style.width = width;
    switch (random() % 6) {
      case 0:
        document.Add(GreedyWrap(text, style), {text});
        break;
      case 1:
        document.Add({"## " + paragraphs[i].substr(0, 20)}, {"## " + paragraphs[i].substr(0, 20)});
        break;
      case 2:
        document.Add(WrapInMargin(text, width, "-   ", "    "), {"-   " + text});
        break;
      case 3:
        document.Add(fenced, fenced);
        break;
      case 4: {
        // After a blank line, lines indented by four spaces are code, where no list item's text
        // goes on: a heading ends the list before.
        const std::vector<std::string> code = {"    the keeper climbed the stairs each evening",
                                               "    before the sun went down"};
        document.Add({"## Code"}, {"## Code"});
        document.Add(code, code);
        break;
      }
      default: {
        const std::vector<std::string> table = {"| keeper | lamps |", "|--------|-------|",
                                                "| old    | two   |"};
        document.Add(table, table);
        break;
      }
    }
  }
  return document;
}

// Wrapped prose in English and Russian, in UTF-8, Windows-1251 and KOI8-R, and a random document:
// a text of each script the readers of bytes tell apart, with the script to read it by.
inline std::vector<std::pair<std::string, Script>> TextsOfEveryScript(std::mt19937& random) {
  const std::string russian = WrapText(RussianParagraphs(), {}, Paragraphs::kBlankLines);
  return {{WrapText(EnglishParagraphs(), {}, Paragraphs::kIndented), Script::kUtf8},
          {russian, Script::kUtf8},
          {ToCodePage(russian, false), Script::kWindows1251},
          {ToCodePage(russian, true), Script::kKoi8R},
          {RandomDocument(random, 12, 60).wrapped, Script::kUtf8}};
}

}  // namespace linejoin::testing
