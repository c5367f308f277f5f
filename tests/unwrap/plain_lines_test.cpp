// The first pass and the fast path of the line description against plain readings: the index's
// masks against the bytes read one by one, and DescribePlainLine against DescribeLine, the judge,
// on every line it takes, wherever the line lies among the index's words.
#include "convert/unwrap/plain_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "convert/unwrap/byte_index.h"
#include "convert/unwrap/line_features.h"
#include "unwrap/wrapped_documents.h"
#include "unwrap/wrapped_texts.h"

namespace linejoin {
namespace {

std::string Shown(const LineFeatures& f) {
  std::ostringstream out;
  out << "blank " << f.blank << " depth " << int{f.quoteDepth} << " indent " << f.indent
      << " contentStart " << f.contentStart << " length " << f.length << " hang " << f.hangIndent
      << " widestGap " << int{f.widestGap} << " wideGaps " << int{f.wideGaps} << " number "
      << f.leadingNumber << " firstWord " << f.firstWord << " firstChunk " << f.firstChunk
      << " trailing " << f.trailingSpace << " oneWord " << f.oneWord << " label "
      << f.opensWithLabel << " link " << f.opensWithLink << " item " << f.listItem << " caps "
      << f.allCaps << " section " << f.sectionNumber << " dash " << f.dashBeforeLowercase
      << " separator " << f.separator << " row " << f.tableRow << " program " << f.programText
      << " fence " << int{f.fenceMark} << "/" << int{f.fenceLength} << " markdown "
      << f.markdownBlock << " html " << f.opensHtml << " hardBreak " << f.hardBreak << " opening "
      << static_cast<int>(f.opening) << " closing " << static_cast<int>(f.closing);
  return out.str();
}

// Lines of random tokens: letters of each script, spaces, and the bytes and signs that make a
// line other than plain prose or that DescribeLine reads at a line's start or end.
std::string RandomLine(std::mt19937& random) {
  static const std::string_view kTokens[] = {"a",
                                             "o",
                                             "x",
                                             "Word",
                                             "word",
                                             "\xD0\x94",
                                             "\xD1\x8B\xD0\xB2",
                                             "\xC3\xA9",
                                             "\xE0",
                                             "\xC1",
                                             " ",
                                             "  ",
                                             "\t",
                                             "|",
                                             "$(",
                                             "\xE2\x80\x94",
                                             "\xE2\x94\x80",
                                             "\xC2\xA0",
                                             ":",
                                             "-",
                                             "--",
                                             ")",
                                             "(",
                                             "[1]",
                                             "{",
                                             "}",
                                             "\\",
                                             "1.",
                                             "12",
                                             ".",
                                             ",",
                                             "\xC2\xBB",
                                             "\"",
                                             "*",
                                             "#",
                                             ">",
                                             "<b>",
                                             "```",
                                             "\xFF",
                                             "A:"};
  std::uniform_int_distribution<std::size_t> token(0, std::size(kTokens) - 1);
  std::string line;
  for (std::size_t n = 1 + random() % 14; n > 0; --n) {
    line += kTokens[token(random)];
  }
  return line;
}

std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n' || text[at] == '\r') {
      lines.emplace_back(text.substr(start, at - start));
      start = at + 1;
    }
  }
  return lines;
}

// Lines of wrapped prose in each script, with margins, and of documents.
std::vector<std::string> ProseLines() {
  std::vector<std::string> lines;
  const auto add = [&lines](std::string_view text) {
    for (std::string& line : LinesOf(text)) {
      lines.push_back(std::move(line));
    }
  };
  testing::WrapStyle style;
  style.width = 60;
  add(testing::WrapText(testing::EnglishParagraphs(), style, testing::Paragraphs::kIndented));
  const std::string russian =
      testing::WrapText(testing::RandomParagraphs(testing::RussianWords(), 40, 5), style,
                        testing::Paragraphs::kBlankLines);
  add(russian);
  std::mt19937 random(3);
  for (int i = 0; i < 6; ++i) {
    add(testing::RandomDocument(random, 12, 50 + 10 * i).wrapped);
  }
  return lines;
}

struct Reading {
  const char* name;
  LineReading reading;
};

const Reading kReadings[] = {
    {"UTF-8 by characters", {Script::kUtf8, true, '>'}},
    {"UTF-8 by bytes", {Script::kUtf8, false, '>'}},
    {"UTF-8 quoted with bars", {Script::kUtf8, true, '|'}},
    {"Windows-1251", {Script::kWindows1251, false, '>'}},
    {"KOI8-R, no prefixes", {Script::kKoi8R, false, '\0'}},
};

// Describes `line` placed `offset` bytes into an indexed text, after other lines, as the
// Unwrapper reads it; counts the lines the fast path took.
void ExpectSameFeatures(const std::string& line, std::size_t offset, const Reading& reading,
                        std::size_t& taken) {
  std::string text(offset, 'x');
  if (offset > 0) {
    text.back() = '\n';
  }
  text += line;
  text += "\nand more after it\n";
  ByteIndex index(reading.reading.countChars, reading.reading.script == Script::kUtf8);
  index.Reset(text);
  for (std::size_t at = 0; at <= offset;) {
    at = index.NextBreak(at) + 1;  // cut the lines up to this one, as the splitter does
  }
  LineFeatures fast;
  if (!DescribePlainLine(line, offset, index, reading.reading, fast)) {
    return;
  }
  ++taken;
  LineFeatures judge;
  DescribeLine(line, reading.reading, judge);
  EXPECT_EQ(fast, judge) << reading.name << ", at " << offset << ": \"" << line
                         << "\"\n fast:  " << Shown(fast) << "\n judge: " << Shown(judge);
}

TEST(PlainLines, RandomLinesTheFastPathTakesAreDescribedAsDescribeLineDoes) {
  std::mt19937 random(41);
  std::size_t taken = 0;
  for (int i = 0; i < 4000; ++i) {
    const std::string line = RandomLine(random);
    for (const Reading& reading : kReadings) {
      ExpectSameFeatures(line, random() % 200, reading, taken);
    }
    if (HasFailure()) {
      return;
    }
  }
  EXPECT_GT(taken, 1000u) << "the fast path takes some of these lines";
}

// Every line of prose and documents at every place within a word of the index, and across the
// words: where a word ends, its first space and the counts of its characters move between words.
TEST(PlainLines, ProseLinesAreDescribedAsDescribeLineDoesWhereverTheyLie) {
  const std::vector<std::string> lines = ProseLines();
  std::size_t taken = 0;
  std::size_t offered = 0;
  for (const std::string& line : lines) {
    for (std::size_t offset = 0; offset < 130; offset += 1 + offered % 3) {
      ++offered;
      ExpectSameFeatures(line, offset, kReadings[0], taken);
    }
    ExpectSameFeatures(testing::ToCodePage(line, false), offered % 64, kReadings[3], taken);
    if (HasFailure()) {
      return;
    }
  }
  // The comparison proves something only where the fast path is taken: most lines of prose.
  EXPECT_GT(taken * 2, offered) << taken << " of " << offered;
}

TEST(PlainLines, ALineTheIndexNoLongerCoversIsLeftToDescribeLine) {
  const std::string line(3 * ByteIndex::kWindowBytes, 'a');
  const std::string text = line + "\n";
  ByteIndex index(true, true);
  index.Reset(text);
  ASSERT_EQ(index.NextBreak(0), line.size());
  LineFeatures features;
  EXPECT_FALSE(DescribePlainLine(line, 0, index, kReadings[0].reading, features));
}

// The masks against the bytes read one by one, for blocks of every byte value.
TEST(ByteIndex, MasksMarkTheBytesOfEachClass) {
  std::mt19937 random(43);
  for (int i = 0; i < 2000; ++i) {
    char block[64];
    for (char& c : block) {
      // Mostly the bytes of the classes, so that each bit is seen set and clear.
      static const char kCommon[] = {'\n',   '\r',   ' ',    '|',    '\t', '$',
                                     '\xE2', '\x80', '\xBF', '\xC0', 'a',  '\0'};
      c = random() % 2 == 0 ? kCommon[random() % std::size(kCommon)] : static_cast<char>(random());
    }
    for (const bool utf8 : {false, true}) {
      const ByteIndex::Masks masks = ByteIndex::Classify(block, utf8, utf8);
      for (unsigned bit = 0; bit < 64; ++bit) {
        const auto c = static_cast<unsigned char>(block[bit]);
        const auto is = [&](std::uint64_t mask) { return ((mask >> bit) & 1) != 0; };
        ASSERT_EQ(is(masks.breaks), c == '\n' || c == '\r') << int{c};
        ASSERT_EQ(is(masks.spaces), c == ' ') << int{c};
        ASSERT_EQ(is(masks.continuations), utf8 && c >= 0x80 && c < 0xC0) << int{c};
        ASSERT_EQ(is(masks.marks), c == '|' || c == '\t' || c == '$' || (utf8 && c == 0xE2))
            << int{c};
      }
    }
  }
}

// The breaks the index finds, its window moving on, against a plain search, over texts of lines
// of every length up to beyond the window.
TEST(ByteIndex, FindsEveryBreakAsTheWindowMovesOn) {
  std::mt19937 random(47);
  for (int i = 0; i < 40; ++i) {
    std::string text;
    const std::size_t longest = i % 4 == 0 ? 3 * ByteIndex::kWindowBytes : 300;
    while (text.size() < 4 * ByteIndex::kWindowBytes) {
      text.append(random() % (longest + 1), 'a');
      text += "\r\n"[random() % 2];
    }
    text.append(random() % 100, 'b');
    ByteIndex index(false, false);
    index.Reset(text);
    for (std::size_t at = 0; at <= text.size();) {
      const std::size_t expected = std::min(text.find_first_of("\r\n", at), text.size());
      ASSERT_EQ(index.NextBreak(at), expected) << "from " << at;
      at = expected + 1;
    }
  }
}

}  // namespace
}  // namespace linejoin
