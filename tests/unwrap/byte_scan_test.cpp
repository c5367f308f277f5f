// The pass over a line's bytes that skips sixteen at a time, and the one that reads only texts that
// may hold structure, against the one that reads each byte: the same facts on random texts made
// of the bytes that matter, placed at every offset of a block, and on the lines of prose and
// documents.
#include "convert/unwrap/byte_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "convert/unwrap/box_drawn_scan.h"
#include "unwrap/wrapped_documents.h"
#include "unwrap/wrapped_texts.h"

namespace linejoin {
namespace {

std::string Shown(const ByteScan& s) {
  std::ostringstream out;
  out << "rules " << s.ruleBytesOnly << " box " << s.boxDrawing << " bars " << s.bars
      << " widestGap " << s.widestGap << " wideGaps " << s.wideGaps << " shell " << s.shellVariable
      << " columns " << s.columnStarts[0] << "," << s.columnStarts[1] << "," << s.columnStarts[2];
  return out.str();
}

void ExpectSameScan(std::string_view content) {
  for (const bool utf8 : {false, true}) {
    for (const bool countChars : {false, true}) {
      const ByteScan judge = ScanBytesOneByOne(content, utf8, countChars);
      const ByteScan fast = ScanBytesInBlocks(content, utf8, countChars);
      ASSERT_EQ(fast, judge) << "utf8 " << utf8 << " chars " << countChars << ": \"" << content
                             << "\"\n fast:  " << Shown(fast) << "\n judge: " << Shown(judge);
      // ScanBytes reads only a text that may hold structure; it takes any other for prose, with
      // a widest gap of one even where the text is one word.
      ByteScan scanned = ScanBytes(content, utf8, countChars);
      if (judge.widestGap == 0 && scanned.widestGap == 1) {
        scanned.widestGap = 0;
      }
      ASSERT_EQ(scanned, judge) << "utf8 " << utf8 << " chars " << countChars << ": \"" << content
                                << "\"\n scanned: " << Shown(scanned)
                                << "\n judge:   " << Shown(judge);
    }
  }
}

// Texts of the bytes that change the scan (spaces alone and in runs, tabs, bars, "$(", box
// drawing alone and in runs, cut short, and other characters that begin with 0xE2, a sentence's
// end before a gap, rule bytes alone and in runs) among letters and continuation bytes; each text
// begins with a letter, a rule byte or box drawing.
TEST(ByteScan, SkippingBlocksFindsWhatEachByteShows) {
  static const std::string_view kTokens[] = {"word",
                                             "\xD0\x94\xD0\xB0",
                                             " ",
                                             "  ",
                                             "   ",
                                             "\t",
                                             "|",
                                             "$(",
                                             "${",
                                             "$",
                                             "\xE2\x94\x80",
                                             "\xE2\x95\x90",
                                             "\xE2\x80\x94",
                                             "\xE2",
                                             ".  ",
                                             "?",
                                             "-",
                                             "==",
                                             "*",
                                             "abcdefghijklmnop",
                                             "\x80",
                                             "\xBF\xC0",
                                             "x.  y",
                                             "----------------",
                                             "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\xAC",
                                             "\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90",
                                             "\xE2\x94",
                                             "______",
                                             "~~=="};
  std::mt19937 random(17);
  for (int i = 0; i < 6000; ++i) {
    static const char* const kFirst[] = {"A", "-", "_", "\xE2\x94\x82"};
    std::string content = kFirst[random() % std::size(kFirst)];
    content.append(random() % 40, 'a');
    for (std::size_t n = random() % 24; n > 0; --n) {
      content += kTokens[random() % std::size(kTokens)];
    }
    if (content.back() == ' ' || content.back() == '\t') {
      content += 'z';
    }
    ExpectSameScan(content);
    if (HasFatalFailure()) {
      return;
    }
  }
}

// Rows of tables, whose cells are padded to their bars: cells of every length about the sixteen
// bytes read at a time, ending in a sentence's end or a word, padded by none to many spaces,
// between bars of '|' or box drawing, with a tab or a character of three bytes that is no box
// drawing where a bar may stand.
TEST(ByteScan, TableRowsAreReadAsEachByteDoes) {
  static const std::string_view kBars[] = {"|",  "\xE2\x94\x82", "\xE2\x95\x91",
                                           "\t", "\xE2\x80\x94", "+"};
  static const std::string_view kWords[] = {"name", "\xD0\x94\xD0\xB0\xD1\x82\xD0\xB0", "12.",
                                            "x!",   "long_identifier_of_a_column",      "$(v)"};
  std::mt19937 random(29);
  for (int i = 0; i < 4000; ++i) {
    std::string row(kBars[random() % 3]);
    for (std::size_t cells = 1 + random() % 5; cells > 0; --cells) {
      row.append(random() % 3, ' ');
      for (std::size_t words = random() % 3; words > 0; --words) {
        row += kWords[random() % std::size(kWords)];
        row.append(random() % 2, ' ');
      }
      row.append(random() % 20, ' ');
      row += kBars[random() % std::size(kBars)];
    }
    if (row.back() == '\t') {
      row += 'z';
    }
    ExpectSameScan(row);
    if (HasFatalFailure()) {
      return;
    }
  }
}

// Lines of prose and documents, each one and all of them as one long line, as a text without
// breaks gives it.
TEST(ByteScan, SkippingBlocksReadsProseAndDocumentsAsEachByteDoes) {
  std::mt19937 random(5);
  std::string texts[] = {
      testing::WrapText(testing::EnglishParagraphs(), {}, testing::Paragraphs::kIndented),
      testing::WrapText(testing::RandomParagraphs(testing::RussianWords(), 20, 5), {},
                        testing::Paragraphs::kBlankLines),
      testing::RandomDocument(random, 12, 60).wrapped};
  for (std::string& text : texts) {
    std::size_t start = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
      const std::string_view line = std::string_view(text).substr(start, at - start);
      const std::size_t first = line.find_first_not_of(" \t");
      const std::size_t last = line.find_last_not_of(" \t");
      if (first != std::string_view::npos) {
        ExpectSameScan(line.substr(first, last + 1 - first));
      }
      start = at + 1;
    }
    for (char& c : text) {
      c = c == '\n' ? ' ' : c;
    }
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    ExpectSameScan(std::string_view(text).substr(first, last + 1 - first));
    if (HasFatalFailure()) {
      return;
    }
  }
}

// Rows and rules of tables drawn with box drawing: cells of letters of both scripts, digits,
// signs, sentences' ends and rule bytes, padded by runs of spaces, between characters of box
// drawing, with now and then a byte ScanBoxDrawnText leaves to the others (a tab, a bar, '$', a
// character of box drawing cut short). Where it reads one, it
// finds what each byte shows, characters counted or bytes.
TEST(ByteScan, BoxDrawnTextIsReadAsEachByteDoes) {
  static const std::string_view kBoxes[] = {"\xE2\x94\x82", "\xE2\x94\x80", "\xE2\x94\xBC",
                                            "\xE2\x95\x91", "\xE2\x95\x90", "\xE2\x94\x8C"};
  static const std::string_view kCell[] = {"word",
                                           "\xD0\x94\xD0\xB0",
                                           "346",
                                           " ",
                                           "  ",
                                           "    ",
                                           "                 ",
                                           ".",
                                           "?",
                                           ":",
                                           "-",
                                           "==",
                                           "_",
                                           "*",
                                           "\xE2\x80\x94",
                                           "\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80",
                                           "\xC2\xA0",
                                           "x.  y",
                                           " \x80",
                                           "  \x80"};
  static const std::string_view kRefused[] = {"\t",           "|",        "$(",
                                              "\xE2\x94\x41", "\xE2\x94", "\xE2\x95"};
  std::mt19937 random(29);
  std::size_t taken = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text(kBoxes[random() % std::size(kBoxes)]);
    text += ' ';  // a row's first cell, padded
    for (std::size_t cells = 1 + random() % 4; cells > 0; --cells) {
      for (std::size_t tokens = random() % 6; tokens > 0; --tokens) {
        text += kCell[random() % std::size(kCell)];
      }
      if (random() % 40 == 0) {
        text += kRefused[random() % std::size(kRefused)];
      }
      text += kBoxes[random() % std::size(kBoxes)];
    }
    for (const bool countChars : {false, true}) {
      const std::optional<ByteScan> fast = ScanBoxDrawnText(text, countChars);
      if (!fast) {
        continue;
      }
      ++taken;
      const ByteScan judge = ScanBytesOneByOne(text, true, countChars);
      ASSERT_EQ(*fast, judge) << "chars " << countChars << ": \"" << text
                              << "\"\n fast:  " << Shown(*fast) << "\n judge: " << Shown(judge);
    }
  }
  EXPECT_GT(taken, 30000u) << "most of these texts are read";
}

// The texts it leaves to the others: too long, not drawn at both ends, a rule, or holding a byte
// that would change more than the masks tell.
TEST(ByteScan, BoxDrawnTextLeavesOtherTexts) {
  const std::string bar = "\xE2\x94\x82";
  const std::string wide = bar + " " + std::string(kLongestBoxDrawnText - 7, 'x') + bar;
  for (const std::string& text :
       {bar + " a\tb " + bar, bar + " a | b " + bar, bar + " $(HOME) " + bar, bar + " a ",
        "a " + bar, bar + "\xE2\x94\x41 " + bar, bar + bar + bar, wide + "x", bar.substr(0, 2)}) {
    EXPECT_FALSE(ScanBoxDrawnText(text, true).has_value()) << "\"" << text << "\"";
  }
  EXPECT_TRUE(ScanBoxDrawnText(wide, true).has_value());
}

}  // namespace
}  // namespace linejoin
