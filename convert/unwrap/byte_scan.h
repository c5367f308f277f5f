// The one pass over the bytes of a line's text that tells rules, tables, columns and program text
// from prose: the facts of each byte, and a faster pass that finds the same.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace linejoin {

// A rule, a separator or an underline is drawn with these; a sentence ends with others.
bool IsRuleByte(char c);

// Whether one of the three bytes before `end` of `content` ends a sentence: two spaces after it
// are a typist's gap, not a column's.
inline bool EndsSentenceBefore(std::string_view content, std::size_t end) {
  for (std::size_t at = end; at > 0 && at + 3 > end; --at) {
    const char c = content[at - 1];
    if (c == '.' || c == '!' || c == '?' || c == ':') {
      return true;
    }
  }
  return false;
}

// What one pass over the bytes of a line's text finds.
struct ByteScan {
  bool ruleBytesOnly = true;   // drawn with rule characters (and box drawing) alone
  bool boxDrawing = false;     // holds U+2500 to U+257F, the characters tables are drawn with
  std::size_t bars = 0;        // '|' bytes
  std::size_t widestGap = 0;   // the longest run of spaces; a tab counts as a wide one
  std::size_t wideGaps = 0;    // runs of two spaces or more but after a sentence's end
  bool shellVariable = false;  // "$(" or "${"
  std::array<std::size_t, 3> columnStarts{};  // in columns of `content`, 0 for none

  friend bool operator==(const ByteScan&, const ByteScan&) = default;
};

// The scan of `content`, a line's text that begins with other than white space, read a byte at a
// time; `utf8`: box drawing is looked for; `countChars`: columns are characters, not bytes.
ByteScan ScanBytesOneByOne(std::string_view content, bool utf8, bool countChars);

// The same scan, passing over up to sixteen bytes at a time where they change nothing but the
// column, or only lengthen a run of spaces: for the long lines of code, tables and text without
// breaks.
ByteScan ScanBytesInBlocks(std::string_view content, bool utf8, bool countChars);

// The scan as ReadLineShape needs it: none where the text holds nothing to be found (no bar, tab,
// '$', box drawing, nor two spaces in a row, and no rule byte first), which most lines of prose
// show after a look at sixteen bytes at a time.
ByteScan ScanBytes(std::string_view content, bool utf8, bool countChars);

}  // namespace linejoin
