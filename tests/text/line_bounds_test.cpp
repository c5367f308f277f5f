// Line starts found forwards and backwards, whatever the line breaks.
#include "convert/text/line_bounds.h"

#include <gtest/gtest.h>

#include <string>

namespace linejoin {
namespace {

TEST(LineBounds, FindsLineStartsAfterEveryKindOfBreak) {
  const std::string text = "ab\ncd\r\nef\rgh\r\n\r\rij";
  // Lines begin at 0, 3, 7, 10, 14, 15 and 16.
  EXPECT_EQ(NextLineStart(text, 0), 3u);
  EXPECT_EQ(NextLineStart(text, 3), 7u);
  EXPECT_EQ(NextLineStart(text, 6), 7u);  // from the LF of a CR LF
  EXPECT_EQ(NextLineStart(text, 7), 10u);
  EXPECT_EQ(NextLineStart(text, 10), 14u);
  EXPECT_EQ(NextLineStart(text, 14), 15u);
  EXPECT_EQ(NextLineStart(text, 15), 16u);
  EXPECT_EQ(NextLineStart(text, 16), text.size());  // the last line has no break

  EXPECT_EQ(PreviousLineStart(text, 3), 0u);
  EXPECT_EQ(PreviousLineStart(text, 7), 3u);
  EXPECT_EQ(PreviousLineStart(text, 10), 7u);
  EXPECT_EQ(PreviousLineStart(text, 14), 10u);
  EXPECT_EQ(PreviousLineStart(text, 15), 14u);
  EXPECT_EQ(PreviousLineStart(text, 16), 15u);
  EXPECT_EQ(LinesBack(text, 16, 3), 10u);
  EXPECT_EQ(LinesBack(text, 7, 5), 0u);
  EXPECT_EQ(LinesForward(text, 0, 2), 7u);
  EXPECT_EQ(LinesForward(text, 10, 9), text.size());
}

TEST(LineBounds, ACrAtTheEndMayStillBecomeACrLf) {
  EXPECT_EQ(LastBreakEnd("ab\ncd\r"), 3u);
  EXPECT_EQ(LastBreakEnd("ab\r\rcd"), 4u);
  EXPECT_EQ(LastBreakEnd("ab\r\n"), 4u);
  EXPECT_EQ(LastBreakEnd("abcd"), 0u);
  EXPECT_EQ(LastBreakEnd(""), 0u);
}

// The searches go in windows: breaks far apart, and text without one kind of break, are found.
TEST(LineBounds, FindsBreaksFarApart) {
  const std::string line(10000, 'x');
  const std::string text = line + "\r" + line + "\n" + line;
  EXPECT_EQ(NextLineStart(text, 0), 10001u);
  EXPECT_EQ(NextLineStart(text, 10001), 20002u);
  EXPECT_EQ(PreviousLineStart(text, 20002), 10001u);
  EXPECT_EQ(LastBreakEnd(text), 20002u);
  EXPECT_EQ(NextLineStart(line, 0), line.size());
}

}  // namespace
}  // namespace linejoin
