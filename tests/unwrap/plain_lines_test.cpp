// The first pass and the fast paths of the line description against plain readings: the facts a
// line's scan finds against the bytes read one by one, and DescribePlainLine, DescribeStarredItem
// and DescribeBoxDrawnLine against DescribeLine, the judge, on every line they take, wherever the
// line lies among the vectors; and the fast paths of the breaks between plain lines against the
// rules they pass over.
#include "convert/unwrap/plain_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/unwrap/block_rules.h"
#include "convert/unwrap/box_drawn_lines.h"
#include "convert/unwrap/full_plain_lines.h"
#include "convert/unwrap/line_features.h"
#include "convert/unwrap/line_scan.h"
#include "convert/unwrap/plain_breaks.h"
#include "convert/unwrap/starred_items.h"
#include "convert/unwrap/unwrap_rules.h"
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
      << f.markdownBlock << " html " << f.opensHtml << " hardBreak " << f.hardBreak << " columns "
      << f.columnStarts[0] << "," << f.columnStarts[1] << "," << f.columnStarts[2] << " stars "
      << f.opensStarredHeading << "/" << f.closesStarredHeading << " inCell " << f.inCell
      << " opening " << static_cast<int>(f.opening) << " closing " << static_cast<int>(f.closing);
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
                                             "\xC2\xB6",
                                             "\xB6",
                                             "\"",
                                             "*",
                                             " **",
                                             "***",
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

// The fast paths of DescribeLine, each with the same signature.
using FastPath = bool (*)(std::string_view, const LineScan&, const LineReading&, LineFeatures&);

// Describes `line` placed `offset` bytes into a scanned text, after another line, as the
// Unwrapper reads it; counts the lines the fast path took.
void ExpectSameFeatures(const std::string& line, std::size_t offset, const Reading& reading,
                        std::size_t& taken, FastPath describe = DescribePlainLine) {
  std::string text(offset, 'x');
  if (offset > 0) {
    text.back() = '\n';
  }
  text += line;
  text += "\nand more after it\n";
  LineScanner scanner(reading.reading.countChars, reading.reading.script == Script::kUtf8);
  scanner.Reset(text);
  scanner.Scan(offset);
  LineFeatures fast;
  if (!describe(line, scanner.Last(), reading.reading, fast)) {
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

// Lines that open with each two-byte letter of UTF-8's Cyrillic (lead 0xD0 or 0xD1), each byte
// of the code pages from 0xC0 on and letters of ASCII, then a lowercase letter, a capital or a
// hyphen, and first words with a hyphen at each of their bytes, long and short, in lines shorter
// and longer than eight bytes: the kind of the first letter, whether the text is in capitals, and
// the first word's chunk are read off the bytes as DescribeLine reads them. Each line is also
// read alone in a buffer of its own size, as a piece that ends with it gives it, reading no byte
// outside it (which AddressSanitizer would tell).
TEST(PlainLines, FirstLettersAndHyphensOfTheFirstWordAreReadAsDescribeLineReadsThem) {
  std::vector<std::string> openings = {"a", "z", "A", "Z", "I"};
  for (int second = 0x80; second <= 0xBF; ++second) {
    for (const char lead : {'\xD0', '\xD1'}) {
      openings.push_back({lead, static_cast<char>(second)});
    }
  }
  for (int byte = 0xC0; byte <= 0xFF; ++byte) {
    openings.emplace_back(1, static_cast<char>(byte));
  }
  static const std::string_view kAfters[] = {
      "", "b", "B", "\xD0\xB0", "\xD1\x8F", "\xD0\x94", "\xD1\xA2", "\xE0", "\xC1", "-", "1"};
  std::vector<std::string> lines;
  for (const std::string& opening : openings) {
    for (const std::string_view after : kAfters) {
      const std::string word = opening + std::string(after);
      lines.push_back(word);
      lines.push_back(word + " words after it");
      lines.push_back(word + "word and some words after it");
    }
  }
  for (std::size_t length = 1; length <= 20; ++length) {
    for (std::size_t hyphen = 1; hyphen <= length; ++hyphen) {
      std::string word(length + 1, 'o');
      word[0] = 'W';
      word[hyphen] = '-';
      lines.push_back(word);
      lines.push_back(word + " x");
      lines.push_back(word + " and the words after it");
    }
  }
  std::size_t taken = 0;
  for (const std::string& line : lines) {
    for (const Reading& reading : kReadings) {
      for (const std::size_t offset : {0, 1, 61}) {
        ExpectSameFeatures(line, offset, reading, taken);
      }
      const auto bytes = std::make_unique<char[]>(line.size());
      std::memcpy(bytes.get(), line.data(), line.size());
      const std::string_view alone(bytes.get(), line.size());
      LineScanner scanner(reading.reading.countChars, reading.reading.script == Script::kUtf8);
      scanner.Reset(alone);
      scanner.Scan(0);
      LineFeatures fast;
      if (DescribePlainLine(alone, scanner.Last(), reading.reading, fast)) {
        LineFeatures judge;
        DescribeLine(alone, reading.reading, judge);
        EXPECT_EQ(fast, judge) << reading.name << ", alone: " << ::testing::PrintToString(line);
      }
    }
    if (HasFailure()) {
      return;
    }
  }
  EXPECT_GT(taken, lines.size()) << "the fast path takes most of these lines";
}

// Lines of blanks with a tab among them, each alone in a buffer of its own size, as a piece that
// begins with the line gives them: the fast path leaves them to DescribeLine, reading no byte
// outside the line (which AddressSanitizer would tell).
TEST(PlainLines, LinesOfBlanksWithATabAreLeftToDescribeLine) {
  for (const std::string_view line : {"\t", "  \t", " \t ", "\t\t", "   \t  x", "\tword"}) {
    const auto bytes = std::make_unique<char[]>(line.size());
    std::memcpy(bytes.get(), line.data(), line.size());
    const std::string_view piece(bytes.get(), line.size());
    for (const Reading& reading : kReadings) {
      LineScanner scanner(reading.reading.countChars, reading.reading.script == Script::kUtf8);
      scanner.Reset(piece);
      scanner.Scan(0);
      LineFeatures features;
      EXPECT_FALSE(DescribePlainLine(piece, scanner.Last(), reading.reading, features))
          << ::testing::PrintToString(std::string(line));
    }
  }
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

// Six thousand lines made by `make`, each described by `describe` at random offsets under every
// reading as DescribeLine describes it, more than a thousand of them taken by the fast path.
template <typename MakeLine>
void ExpectRandomLinesDescribedAlike(unsigned seed, FastPath describe, MakeLine make) {
  std::mt19937 random(seed);
  std::size_t taken = 0;
  for (int i = 0; i < 6000; ++i) {
    const std::string line = make(random);
    for (const Reading& reading : kReadings) {
      ExpectSameFeatures(line, random() % 200, reading, taken, describe);
    }
    if (::testing::Test::HasFailure()) {
      return;
    }
  }
  EXPECT_GT(taken, 1000u) << "the fast path takes some of these lines";
}

// Lines that open with a star and a space after a margin, the rest random: the items the starred
// path takes, and the stars, blanks and marks after the star that it must leave alone.
TEST(StarredItems, RandomItemsTheFastPathTakesAreDescribedAsDescribeLineDoes) {
  static const std::string_view kOpenings[] = {"* ", "* ", "* ", "*  ", "*\t", "** ", "*"};
  ExpectRandomLinesDescribedAlike(43, DescribeStarredItem, [](std::mt19937& random) {
    return std::string(random() % 6, ' ') +
           std::string(kOpenings[random() % std::size(kOpenings)]) + RandomLine(random);
  });
}

// The lines of prose and documents, their bulleted items among them, and each item's text
// bulleted with a star: the path takes the items alone, described as DescribeLine does.
TEST(StarredItems, ItemsOfDocumentsAreDescribedAsDescribeLineDoesWhereverTheyLie) {
  std::size_t taken = 0;
  std::size_t items = 0;
  std::size_t offered = 0;
  std::size_t bulletedTaken = 0;
  const std::vector<std::string> lines = ProseLines();
  for (const std::string& line : lines) {
    const std::size_t text = line.find_first_not_of(' ');
    const bool item = line.compare(text == std::string::npos ? line.size() : text, 2, "* ") == 0;
    items += item ? 1 : 0;
    const std::size_t before = taken;
    for (std::size_t offset = 0; offset < 130; offset += 1 + offered % 3) {
      ++offered;
      ExpectSameFeatures(line, offset, kReadings[offered % 3], taken, DescribeStarredItem);
    }
    EXPECT_TRUE(item || taken == before) << ::testing::PrintToString(line);
    const std::string bulleted = "  * " + line.substr(std::min(text, line.size()));
    ExpectSameFeatures(bulleted, offered % 64, kReadings[0], bulletedTaken, DescribeStarredItem);
    ExpectSameFeatures(testing::ToCodePage(bulleted, false), offered % 64, kReadings[3],
                       bulletedTaken, DescribeStarredItem);
    if (HasFailure()) {
      return;
    }
  }
  EXPECT_GT(items, 5u) << "the documents hold bulleted items";
  EXPECT_GT(taken, items * 10) << taken << " of " << offered;
  EXPECT_GT(bulletedTaken, lines.size()) << bulletedTaken << " of " << lines.size() * 2;
}

// Lines that begin after a margin with box drawing, or with a character next to it, and most of
// them end with it, the rest random: the rules and rows the box drawn path takes, and the ones it
// must leave alone.
TEST(BoxDrawnLines, RandomRowsTheFastPathTakesAreDescribedAsDescribeLineDoes) {
  static const std::string_view kEdges[] = {
      "\xE2\x94\x82",   "\xE2\x94\x8C", "\xE2\x95\x90", "\xE2\x95\xBF", "\xE2\x94\x82 ",
      "\xE2\x94\x82  ", "\xE2\x96\x80", "\xE2\x93\xBF", "\xE2\x94\x41", "\xE2\x94"};
  ExpectRandomLinesDescribedAlike(53, DescribeBoxDrawnLine, [](std::mt19937& random) {
    std::string line = std::string(random() % 6, ' ');
    line += kEdges[random() % std::size(kEdges)];
    line += RandomLine(random);
    if (random() % 4 != 0) {
      line += kEdges[random() % 4];
    }
    line.append(random() % 3, random() % 2 == 0 ? ' ' : '\t');
    return line;
  });
}

// The rules and rows of tables drawn with box drawing, as converters of documents draw them, and
// the lines of prose and documents, which the path leaves alone.
TEST(BoxDrawnLines, TablesAreDescribedAsDescribeLineDoesWhereverTheyLie) {
  const std::vector<std::string> table = {
      "   \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80"
      "\xE2\x94\x80\xE2\x94\xAC\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x90",
      "   \xE2\x94\x82 \xD0\xBE\xD0\xBD             \xE2\x94\x82 346    \xE2\x94\x82 "
      "\xD0\xBC\xD0\xBE\xD1\x80\xD0\xB5 \xD1\x80\xD0\xB0\xD0\xB1\xD0\xBE\xD1\x82\xD1\x83     "
      "\xE2\x94\x82",
      "   \xE2\x94\x82 \xD0\x93\xD0\x9B\xD0\x90\xD0\x92\xD0\x90 \xE2\x94\x82 IV \xE2\x94\x82",
      "   \xE2\x94\x82 \xD0\x93\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0 \xE2\x94\x82 IV \xE2\x94\x82",
      "   \xE2\x94\x82 \xD0\xB3\xD0\x9B\xD0\x90\xD0\x92\xD0\x90 \xE2\x94\x82 IV \xE2\x94\x82",
      "   \xE2\x94\x82  \xD0\x93\xD0\x9B\xD0\x90\xD0\x92\xD0\x90  \xE2\x94\x82  IV  \xE2\x94\x82",
      "\xE2\x94\x82 a  b \xE2\x94\x82 NOTE \xE2\x94\x82",
      "\xE2\x94\x82     346 \xE2\x94\x82 well-known \xE2\x94\x82  ",
      "\xE2\x94\x82-  \xE2\x94\x82",
      "\xE2\x94\x82 $(HOME) | \xE2\x94\x82\t",
      "  \xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80\xE2\x94\xBC\xE2\x94\x80\xE2\x94\x80\xE2\x94\xA4",
      "  \xE2\x95\x94\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x97",
      "  \xE2\x95\x91 Total:\t12 \xE2\x95\x91",
      "  \xE2\x94\x94\xE2\x94\x80\xE2\x94\x80\xE2\x94\xB4\xE2\x94\x80\xE2\x94\x80\xE2\x94\x98"};
  std::size_t taken = 0;
  std::size_t offered = 0;
  for (const std::string& line : table) {
    for (std::size_t offset = 0; offset < 130; ++offset) {
      ++offered;
      ExpectSameFeatures(line, offset, kReadings[offset % 3], taken, DescribeBoxDrawnLine);
    }
  }
  EXPECT_GT(taken * 10, offered * 8) << taken << " of " << offered;
  std::size_t prose = 0;
  for (const std::string& line : ProseLines()) {
    ExpectSameFeatures(line, line.size() % 64, kReadings[0], prose, DescribeBoxDrawnLine);
  }
  EXPECT_EQ(prose, 0u) << "the lines of prose and documents are drawn without box drawing";
}

// Whether `content` has letters and none lowercase, each character's kind read by the reader: the
// judge of IsCapitalsHeading, which tells ASCII and UTF-8's signs of three bytes by their bytes.
bool CapitalsReadByTheReader(std::string_view content, Script script) {
  const CharReader reader(content, script);
  bool letters = false;
  std::size_t length = 0;
  for (std::size_t at = 0; at < content.size(); at += length) {
    const CharKind kind = reader.At(at, length);
    if (kind == CharKind::kLower) {
      return false;
    }
    letters = letters || kind == CharKind::kUpper;
  }
  return letters;
}

// Capitals, signs, box drawing and the characters next to them in UTF-8 (U+1FFF, U+2C00 and
// U+2BFF's neighbours, sequences cut short), and code page bytes, in each script.
TEST(PlainLines, CapitalsAreReadAsTheReaderReadsEachCharacter) {
  static const std::string_view kTokens[] = {"A",
                                             "Z",
                                             "a",
                                             "z",
                                             "@",
                                             "[",
                                             "`",
                                             "{",
                                             "1",
                                             " ",
                                             ".",
                                             "-",
                                             "_",
                                             "|",
                                             "+",
                                             "\xD0\x94",
                                             "\xD0\xB4",
                                             "\xC3\x89",
                                             "\xC3\xA9",
                                             "\xE2\x94\x80",
                                             "\xE2\x94\x82",
                                             "\xE2\x80\x94",
                                             "\xE2\x80\x9C",
                                             "\xE2\x80\xA6",
                                             "\xE2\x96\xA0",
                                             "\xE2\xAF\xBF",
                                             "\xE2\xB0\x80",
                                             "\xE1\xBF\xBF",
                                             "\xE2\x80",
                                             "\xE2",
                                             "\xE2\x20\x80",
                                             "\xE2\x80\x41",
                                             "\xE0",
                                             "\xC1",
                                             "\xB8",
                                             "\xA3",
                                             "\xFF",
                                             "HEADING_OF",
                                             "________",
                                             "@[`{ 09-/",
                                             "NOT lower"};
  std::mt19937 random(61);
  std::size_t capitals = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string content;
    for (std::size_t n = 1 + random() % 12; n > 0; --n) {
      content += kTokens[random() % std::size(kTokens)];
    }
    for (const Script script : {Script::kUtf8, Script::kWindows1251, Script::kKoi8R}) {
      const bool expected = CapitalsReadByTheReader(content, script);
      capitals += expected ? 1 : 0;
      ASSERT_EQ(IsCapitalsHeading(CharReader(content, script), content), expected)
          << ::testing::PrintToString(content) << " in script " << static_cast<int>(script);
      ASSERT_EQ(IsCapitalsHeadingEightAtOnce(CharReader(content, script), content), expected)
          << ::testing::PrintToString(content) << " in script " << static_cast<int>(script);
    }
  }
  EXPECT_GT(capitals, 1000u) << "lines in capitals are among them";
  // And the lines of prose and documents: tables drawn with box drawing, rules, headings.
  for (const std::string& line : ProseLines()) {
    for (const Script script : {Script::kUtf8, Script::kWindows1251}) {
      ASSERT_EQ(IsCapitalsHeading(CharReader(line, script), line),
                CapitalsReadByTheReader(line, script))
          << ::testing::PrintToString(line);
      ASSERT_EQ(IsCapitalsHeadingEightAtOnce(CharReader(line, script), line),
                CapitalsReadByTheReader(line, script))
          << ::testing::PrintToString(line);
    }
  }
}

// A tagged line's text hangs after a short first word and a gap of two blanks or a tab, and
// only there: the gap of exactly two spaces, one space, a tab, and a first word too long for a tag.
TEST(PlainLines, TaggedLinesHangAfterAGapOfTwoBlanksOrATab) {
  const struct {
    std::string_view line;
    std::uint32_t hangIndent;
  } kCases[] = {
      {"FILE  the file to read", 6},
      {"  FILE   the file to read", 9},
      {"FILE the file to read", 0},
      {"FILE\tthe file to read", 5},
      {"FILE \tthe file to read", 6},
      {"averyveryverylongfirstwordx  text", 0},
      {"\xD0\x94\xD0\xB0  \xD0\xB4\xD0\xB0", 4},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DescribeLine(c.line, Script::kUtf8, true).hangIndent, c.hangIndent)
        << ::testing::PrintToString(c.line);
  }
}

// The features of `line` where the fast path takes it and it is not blank, as the Unwrapper
// holds them: what it learns of the lines around sets opensBlock and afterShortLine either way.
std::optional<LineFeatures> PlainFeatures(const std::string& line, const LineReading& reading,
                                          std::mt19937& random) {
  const std::string text = line + "\n";
  LineScanner scanner(reading.countChars, reading.script == Script::kUtf8);
  scanner.Reset(text);
  scanner.Scan(0);
  LineFeatures features;
  if (!DescribePlainLine(line, scanner.Last(), reading, features) || features.blank) {
    return std::nullopt;
  }
  features.opensBlock = random() % 2 == 0;
  features.afterShortLine = random() % 2 == 0;
  return features;
}

// The features of `lines` as the fast path gives them, of those it takes, and of all of them as
// DescribeLine gives them.
std::pair<std::vector<LineFeatures>, std::vector<LineFeatures>> DescribeEveryWay(
    const std::vector<std::string>& lines, const LineReading& reading, std::mt19937& random) {
  std::vector<LineFeatures> plain;
  std::vector<LineFeatures> any;
  for (const std::string& line : lines) {
    if (const auto features = PlainFeatures(line, reading, random)) {
      plain.push_back(*features);
    }
    any.push_back(DescribeLine(line, reading.script, reading.countChars));
  }
  return {std::move(plain), std::move(any)};
}

// Every break between two lines the fast path takes is one inside prose to ReadBlocks, whatever
// line follows, in the texts whose conventions PlainBreaksAreProse names and where the second
// line is not set deeper as PlainBreakIsProse says; and the conventions it does not name are the
// ones whose own tests ReadBlocks runs.
TEST(PlainLines, BreaksBetweenPlainLinesAreProseToReadBlocks) {
  std::mt19937 random(47);
  std::vector<std::string> lines = ProseLines();
  for (int i = 0; i < 3000; ++i) {
    lines.push_back(RandomLine(random));
  }
  std::vector<TextConventions> prosaic;
  std::vector<TextConventions> others;
  for (const Layout layout : {Layout::kIndent, Layout::kBlank, Layout::kFlush, Layout::kMixed}) {
    for (const Markup markup : {Markup::kPlain, Markup::kNone, Markup::kMarkdown}) {
      for (const bool greedy : {true, false}) {
        TextConventions style;
        style.layout = layout;
        style.markup = markup;
        style.width = greedy ? 60 : 72;
        style.greedy = greedy;
        style.slack = greedy ? 0 : 8;
        (PlainBreaksAreProse(style) ? prosaic : others).push_back(style);
        style.markup = Markup::kPlain;
        style.flowed = greedy;
        style.justified = !greedy;
        ASSERT_FALSE(PlainBreaksAreProse(style));
      }
    }
  }
  ASSERT_EQ(prosaic.size(), 16u);
  ASSERT_EQ(others.size(), 8u);
  for (const Reading& reading : kReadings) {
    const auto [plain, any] = DescribeEveryWay(lines, reading.reading, random);
    ASSERT_GT(plain.size(), 500u) << reading.name << ": the fast path takes some of these lines";
    for (int i = 0; i < 20000; ++i) {
      const LineFeatures& a = plain[random() % plain.size()];
      const LineFeatures& b = plain[random() % plain.size()];
      const std::size_t pick = random() % (any.size() + 1);
      const LineFeatures* after = pick < any.size() ? &any[pick] : nullptr;
      if (!PlainBreakIsProse(a, b)) {
        continue;
      }
      for (const TextConventions& style : prosaic) {
        ASSERT_EQ(ReadBlocks(a, b, after, style), BlockVerdict::kProse)
            << reading.name << "\n a: " << Shown(a) << "\n b: " << Shown(b);
      }
    }
  }
}

// Conventions of every kind the rules of paragraphs read, at random, wrapping at `width`.
TextConventions RandomConventions(std::mt19937& random, std::size_t width) {
  static const Layout kLayouts[] = {Layout::kIndent, Layout::kBlank, Layout::kFlush,
                                    Layout::kMixed};
  static const Markup kMarkups[] = {Markup::kPlain, Markup::kNone, Markup::kMarkdown};
  const auto coin = [&random] { return random() % 2 == 0; };
  TextConventions style;
  style.width = width;
  style.layout = kLayouts[random() % std::size(kLayouts)];
  style.markup = kMarkups[random() % std::size(kMarkups)];
  style.greedy = coin();
  style.slack = style.greedy && coin() ? 0 : random() % 10;
  style.hyphenBreaks = coin();
  style.slashBreaks = coin();
  style.cutsLongWords = coin();
  style.gluedOpenings = coin();
  style.gluedClosings = coin();
  style.sentenceEndsParagraph = coin();
  style.sentenceSlack = random() % 20;
  style.secondLinesGoOn = coin();
  style.reach = coin() ? 0 : width + random() % 10;
  if (coin()) {
    style.marginWidths[random() % 4] = static_cast<std::uint16_t>(20 + random() % 60);
  }
  style.loneSlashBreaks = coin();
  return style;
}

// Every break FullPlainLineRunsOn joins, DecideByVerdict joins with a space on the verdict of
// prose, whatever lines come before and after and whatever the conventions and options: on pairs
// of random and real plain lines, and on the real lines' own pairs, at widths about their
// lengths and at the width they were wrapped to.
TEST(PlainLines, FullLinesThatRunOnAreJoinedAsTheRulesOfParagraphsJoinThem) {
  std::mt19937 random(53);
  const std::vector<std::string> prose = ProseLines();
  std::vector<std::string> lines = prose;
  for (int i = 0; i < 3000; ++i) {
    lines.push_back(RandomLine(random));
  }
  // A long word last on a line with a margin, which a browser may have cut at the edge.
  for (const char* cut :
       {"   see averyveryveryverylongaddressofapage", "  a wwwexampleorgpagesfirst"}) {
    lines.insert(lines.end(), 40, cut);
  }
  const auto check = [&random](const LineFeatures& a, const LineFeatures& b,
                               const LineFeatures* before, const LineFeatures* after,
                               std::size_t width, const char* name) {
    TextConventions style = RandomConventions(random, width);
    if (a.indent >= 1 && a.indent <= 4 && random() % 2 == 0) {
      // A margin of `a`'s own, at which it is full or nearly, and the text's width often far less,
      // so that `b` may be short at one and not at the other.
      const std::size_t margin = a.length + random() % 4;
      style.marginWidths[a.indent - 1] = static_cast<std::uint16_t>(margin);
      if (random() % 2 == 0) {
        style.width = std::max<std::size_t>(1, margin - 1 - random() % 24);
      }
    }
    if (!FullPlainLineRunsOn(a, b, after, style)) {
      return false;
    }
    UnwrapOptions options;
    options.dehyphenate = random() % 2 == 0;
    EXPECT_EQ(DecideByVerdict({before, a, b, after}, BlockVerdict::kProse, style, options),
              BreakDecision::kJoinWithSpace)
        << name << ", width " << style.width << "\n a: " << Shown(a) << "\n b: " << Shown(b);
    return true;
  };
  for (const Reading& reading : kReadings) {
    const auto [plain, any] = DescribeEveryWay(lines, reading.reading, random);
    const auto anyLine = [&any, &random]() -> const LineFeatures* {
      const std::size_t pick = random() % (any.size() + 1);
      return pick < any.size() ? &any[pick] : nullptr;
    };
    std::size_t joined = 0;
    for (int i = 0; i < 40000; ++i) {
      const LineFeatures& a = plain[random() % plain.size()];
      const LineFeatures& b = plain[random() % plain.size()];
      const std::size_t width = a.length + random() % 16 - 2;
      joined += check(a, b, anyLine(), anyLine(), width, reading.name);
    }
    EXPECT_GT(joined, 2000u) << reading.name << ": the fast path joins some of these breaks";
    std::size_t joinedInText = 0;
    for (std::size_t i = 1; i + 2 < prose.size(); ++i) {
      const auto a = PlainFeatures(prose[i], reading.reading, random);
      const auto b = PlainFeatures(prose[i + 1], reading.reading, random);
      if (a && b) {
        const LineFeatures before =
            DescribeLine(prose[i - 1], reading.reading.script, reading.reading.countChars);
        const LineFeatures after =
            DescribeLine(prose[i + 2], reading.reading.script, reading.reading.countChars);
        const std::size_t fits = a->length + b->firstWord;
        for (const std::size_t width : {std::size_t{60}, fits - b->firstWord, fits, fits + 1}) {
          joinedInText += check(*a, *b, &before, &after, width, reading.name);
        }
      }
    }
    EXPECT_GT(joinedInText, 100u) << reading.name << ": the fast path joins lines of prose";
  }
}

// What a line's scan finds, read off its bytes one by one.
LineScan PlainScan(std::string_view text, std::size_t from, bool utf8Marks) {
  LineScan scan;
  scan.begin = from;
  scan.end = std::min(text.find_first_of("\r\n", from), text.size());
  scan.textStart = std::min(text.find_first_not_of(' ', from), scan.end);
  scan.firstSpace = std::min(text.find(' ', scan.textStart), scan.end);
  scan.firstMarked = scan.end;
  for (std::size_t at = scan.textStart; at < scan.end && scan.firstMarked == scan.end; ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '|' || c == '\t' || c == '$' || (utf8Marks && c == 0xE2) ||
        (c == ' ' && at > scan.textStart && text[at - 1] == ' ')) {
      scan.firstMarked = at;
    }
  }
  for (std::size_t at = from; at < scan.end; ++at) {
    const bool continuation = (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    scan.continuations += continuation;
    scan.wordContinuations += continuation && at < scan.firstSpace;
  }
  return scan;
}

// Each way of scanning, which the processor may have or not; the widest it has is also the one
// every other test runs.
const std::pair<ScanVectors, const char*> kScanVectors[] = {
    {ScanVectors::kAvx2, "AVX2"}, {ScanVectors::kSse2, "SSE2"}, {ScanVectors::kOneByOne, "bytes"}};

// Every line of texts of random bytes, from every offset, against the plain reading, with each
// way of scanning the processor has: lines of every length, margins wider than a vector, lines
// longer than the facts are read of, and a last line that runs to the piece's end.
TEST(LineScanner, FindsWhatTheBytesReadOneByOneShow) {
  std::mt19937 random(43);
  // Past the bytes whose facts are read, where only the break is looked for.
  static const std::string kLongWord(LineScan::kFactsBytes + 70, 'w');
  static const std::string_view kTokens[] = {
      "\n", "\r", " ", "  ", "|", "\t", "$", "\xE2", "\x80", "\xBF", "\xC0", "a", "word",
      // Bytes that share their low four bits with a break, a space or a mark.
      "\x1A\x8D\x30\x89\xA4\xFC\xF2\x62\x19", std::string_view("\0", 1),
      "                                          "};
  for (int i = 0; i < 3000; ++i) {
    // One text in three with few breaks, for lines of two to four words of 64 bytes.
    const bool fewBreaks = i % 3 == 1;
    std::string text;
    for (std::size_t n = random() % (fewBreaks ? 120 : 60); n > 0; --n) {
      std::string_view token = kTokens[random() % std::size(kTokens)];
      if (fewBreaks && (token == "\n" || token == "\r") && random() % 8 != 0) {
        token = "word";
      }
      text += token;
    }
    if (i % 20 == 0) {
      text.insert(random() % (text.size() + 1), kLongWord);
    }
    for (const auto& [vectors, name] : kScanVectors) {
      if (!CanScanWith(vectors)) {
        continue;
      }
      for (const bool utf8 : {false, true}) {
        // Every other text read without counting, each by a scanner made for the other reading.
        const bool counting = i % 2 == 0;
        LineScanner scanner(!counting, !utf8, vectors);
        scanner.ReadAs(counting, utf8);
        scanner.Reset(text);
        for (std::size_t from = 0; from <= text.size(); ++from) {
          scanner.Scan(from);
          const LineScan& found = scanner.Last();
          const LineScan expected = PlainScan(text, from, utf8);
          const auto where = [&] { return std::string(name) + ", from " + std::to_string(from); };
          ASSERT_EQ(found.end, expected.end) << where();
          // Read for every line shorter than kFactsBytes, and for none longer.
          ASSERT_TRUE(found.facts || found.end - from >= LineScan::kFactsBytes) << where();
          ASSERT_TRUE(!found.facts || found.end - from <= LineScan::kFactsBytes) << where();
          if (!found.facts) {
            continue;
          }
          ASSERT_EQ(found.textStart, expected.textStart) << where();
          ASSERT_EQ(found.firstSpace, expected.firstSpace) << where();
          ASSERT_EQ(found.firstMarked, expected.firstMarked) << where();
          ASSERT_EQ(found.continuations, counting ? expected.continuations : 0) << where();
          ASSERT_EQ(found.wordContinuations, counting ? expected.wordContinuations : 0) << where();
        }
      }
    }
  }
}

}  // namespace
}  // namespace linejoin
