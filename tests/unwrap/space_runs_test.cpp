// Margins and trailing blanks read eight spaces at a time: the columns and the text's bounds of
// lines whose runs of spaces and tabs are of every length around a word's eight bytes.
#include "convert/unwrap/space_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "convert/unwrap/character_kinds.h"
#include "convert/unwrap/line_features.h"
#include "unwrap/wrapped_documents.h"
#include "unwrap/wrapped_texts.h"

namespace linejoin {
namespace {

// Spaces and tabs as the automatic mode counts them, tab stops every four columns, from column
// `columns`.
std::uint32_t CountedColumns(std::string_view blanks, std::uint32_t columns) {
  for (const char c : blanks) {
    columns = c == '\t' ? (columns / 4 + 1) * 4 : columns + 1;
  }
  return columns;
}

TEST(SpaceRuns, MarginsAndTrailingBlanksOfEveryLengthAreReadAsEachByteShows) {
  const std::string kBlanks[] = {"", " ", "\t", " \t", "\t "};
  for (std::size_t spaces = 0; spaces <= 26; ++spaces) {
    for (const std::string& before : kBlanks) {
      for (const std::string& after : kBlanks) {
        const std::string margin = before + std::string(spaces, ' ') + after;
        const std::string trailing = after + std::string(spaces, ' ') + before;
        const std::string line = margin + "word and more" + trailing;
        SCOPED_TRACE(::testing::PrintToString(line));
        std::uint32_t columns = 3;
        EXPECT_TRUE(AddIndent(line, columns));
        EXPECT_EQ(columns, CountedColumns(margin, 3));
        columns = 3;
        EXPECT_FALSE(AddIndent(margin, columns));
        EXPECT_EQ(columns, CountedColumns(margin, 3));
        const LineFeatures features = DescribeLine(line, Script::kUtf8, true);
        EXPECT_EQ(features.indent, CountedColumns(margin, 0));
        EXPECT_EQ(features.contentStart, margin.size());
        EXPECT_EQ(features.trailingSpace, !trailing.empty());
        EXPECT_EQ(features.length, CountedColumns(margin, 0) + 13);
        EXPECT_TRUE(DescribeLine(margin + trailing, Script::kUtf8, true).blank);
      }
    }
  }
}

TEST(SpaceRuns, RunsStopWithinEightBytesOfTheirEnd) {
  const std::string text = "ab" + std::string(21, ' ') + "cd";
  EXPECT_EQ(SpacesStartingAt(text, 2), 18u);  // 16 spaces passed, 5 left
  EXPECT_EQ(SpacesEndingAt(text, 23), 7u);    // 16 spaces passed, 5 left
  EXPECT_EQ(SpacesStartingAt(text, 0), 0u);
  EXPECT_EQ(SpacesEndingAt(text, text.size()), text.size());
  EXPECT_EQ(SpacesStartingAt(std::string(8, ' '), 0), 8u);
  EXPECT_EQ(SpacesEndingAt(std::string(8, ' '), 8), 0u);
}

// Bytes next to a space's value, which a test for it eight at a time could take for one.
constexpr char kNearSpaces[] = {' ', '!', '\x1F', '\0', '\xA0', '\x21', 'a', '\xFF', '\xDF'};

TEST(SpaceRuns, FirstSpaceIsFoundWhereEachByteShowsIt) {
  const auto& kBytes = kNearSpaces;
  std::mt19937 random(41);
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (std::size_t n = random() % 40; n > 0; --n) {
      text += random() % 3 == 0 ? kBytes[random() % std::size(kBytes)] : 'x';
    }
    for (std::size_t from = 0; from <= text.size() + 1; ++from) {
      std::size_t expected = from;
      while (expected < text.size() && text[expected] != ' ') {
        ++expected;
      }
      ASSERT_EQ(FirstSpaceFrom(text, from), expected) << ::testing::PrintToString(text) << from;
    }
  }
}

TEST(SpaceRuns, SpacesInARowAreCountedWhereEachByteShowsThem) {
  std::mt19937 random(47);
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (std::size_t n = random() % 40; n > 0; --n) {
      text += random() % 3 != 0 ? ' ' : kNearSpaces[random() % std::size(kNearSpaces)];
    }
    for (std::size_t from = 0; from <= text.size(); ++from) {
      std::size_t expected = 0;
      while (from + expected < text.size() && text[from + expected] == ' ') {
        ++expected;
      }
      ASSERT_EQ(SpacesFrom(text, from), expected) << ::testing::PrintToString(text) << from;
    }
  }
}

// Runs of spaces and bytes near a space at every length and offset, also with carries between
// the bytes of a word (a space after a zero byte, a byte of 0xFF after a space).
TEST(SpaceRuns, SpacesAreCountedAsEachByteShows) {
  std::mt19937 random(43);
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (std::size_t n = random() % 40; n > 0; --n) {
      text += random() % 2 == 0 ? ' ' : kNearSpaces[random() % std::size(kNearSpaces)];
    }
    for (std::size_t from = 0; from <= text.size(); ++from) {
      const std::string_view part = std::string_view(text).substr(from);
      ASSERT_EQ(CountSpaces(part),
                static_cast<std::size_t>(std::count(part.begin(), part.end(), ' ')))
          << ::testing::PrintToString(std::string(part));
    }
  }
}

// The gaps between words and the sentence ends among them, each byte of the line read in turn.
SentenceGaps ModelSentenceGaps(std::string_view line, Script script) {
  SentenceGaps counts;
  const CharReader reader(line, script);
  for (std::size_t at = 1; at + 1 < line.size(); ++at) {
    if (line[at] != ' ' || line[at - 1] == ' ') {
      continue;
    }
    ++counts.gaps;
    std::size_t length = 0;
    CharKind before = reader.Before(at, length);
    for (std::size_t end = at; before == CharKind::kCloseQuote && end > length;) {
      end -= length;
      before = reader.Before(end, length);
    }
    if (before == CharKind::kSentenceEnd) {
      const CharKind after = reader.At(at + 1, length);
      counts.sentenceEnds += after == CharKind::kUpper || after == CharKind::kOpenQuote;
    }
  }
  return counts;
}

TEST(SpaceRuns, SentenceGapsOfProseAndDocumentsAreCountedAsEachByteShows) {
  std::mt19937 random(8);
  std::vector<std::pair<std::string, Script>> texts = testing::TextsOfEveryScript(random);
  texts.emplace_back("  Two  spaces.  And \xC2\xBBquotes.\xC2\xBB \xC2\xABThen\xC2\xBB.   X ",
                     Script::kUtf8);
  for (const auto& [text, script] : texts) {
    std::size_t start = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
      const std::string_view line = std::string_view(text).substr(start, at - start);
      const SentenceGaps counts = CountSentenceGaps(line, script);
      const SentenceGaps model = ModelSentenceGaps(line, script);
      EXPECT_EQ(counts.gaps, model.gaps) << line;
      EXPECT_EQ(counts.sentenceEnds, model.sentenceEnds) << line;
      start = at + 1;
    }
    const SentenceGaps counts = CountSentenceGaps(text, script);
    EXPECT_EQ(counts.gaps, ModelSentenceGaps(text, script).gaps);
    EXPECT_EQ(counts.sentenceEnds, ModelSentenceGaps(text, script).sentenceEnds);
  }
}

}  // namespace
}  // namespace linejoin
