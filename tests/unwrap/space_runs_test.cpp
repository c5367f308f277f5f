// Margins and trailing blanks read eight spaces at a time: the columns and the text's bounds of
// lines whose runs of spaces and tabs are of every length around a word's eight bytes.
#include "convert/unwrap/space_runs.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/unwrap/line_features.h"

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

}  // namespace
}  // namespace linejoin
