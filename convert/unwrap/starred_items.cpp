// DescribeStarredItem. Why it gives what DescribeLine gives, step by step through DescribeLine,
// ListMarkerBytes and ReadLineShape, for the lines it takes: a margin of spaces, "* ", a letter
// (CharReader), then text with no mark of the scan ('|', tab, '$', and 0xE2 in UTF-8) and no two
// spaces in a row, up to the trailing spaces and tabs, and no '{', '}', '\' or '*' at its end.
// - The margin: FindQuotePrefix finds a star, no quoting mark, so there is no prefix (where the
//   mark is no star); BlankBytes takes each space and stops at the star, so the indent is the
//   spaces' count and the text begins at the star.
// - The star is a bullet (CharReader): the line opens with a bullet, no dash, digit, section
//   number, numbered link, label or closing mark; the first word is the star alone. The marker
//   is the star and its one space (the letter is no blank), which Markdown reads as an item's
//   too, and the item's text hangs two columns in.
// - ScanBytes reads the text in blocks, since a star is a rule byte: the letter makes it no
//   separator, and with no mark and no double space there are no bars, box drawing, shell
//   variable, wide gap or column; the widest gap is the star's space. One star is no run of
//   them that opens a heading, and the end holds none that closes one.
// - No program text ('{', '}', '\' end no line, and the star opens no prompt or comment), fence,
//   picture, Markdown block or HTML: each needs another first byte. No backslash break either.
// - The end: ClosingOf and EndsWithOpeningMark read back from the end at most to a letter, so
//   never to the marker, and where the last character is one ClosingOfLastCharacter reads, it
//   decides them as on a plain line; the capitals are DescribeLine's own, and a lowercase letter
//   first or second is enough to tell the text is no capitals, since the star is no letter.
#include "convert/unwrap/starred_items.h"

#include <cstddef>
#include <cstdint>

#include "convert/unwrap/character_kinds.h"
#include "convert/unwrap/closing_alone.h"
#include "convert/unwrap/plain_lines.h"

namespace linejoin {

namespace {

// The star and its space.
constexpr std::size_t kMarkerBytes = 2;

}  // namespace

bool DescribeStarredItem(std::string_view line, const LineScan& scan, const LineReading& reading,
                         LineFeatures& features) {
  if (!scan.facts || reading.quoteMark == '*') {
    return false;
  }
  const std::size_t size = line.size();
  const std::size_t start = scan.textStart - scan.begin;
  if (size - start <= kMarkerBytes || line[start] != '*' || line[start + 1] != ' ') {
    return false;
  }
  std::size_t end = size;
  while (IsBlankByte(line[end - 1])) {
    --end;  // stops at the star at the latest
  }
  if (end - start <= kMarkerBytes || scan.firstMarked - scan.begin < end) {
    return false;
  }
  const std::string_view content = line.substr(start, end - start);
  const char last = content.back();
  if (last == '{' || last == '}' || last == '\\' || last == '*') {
    return false;
  }
  const CharReader reader(content, reading.script);
  std::size_t firstLength = 0;
  const CharKind first = reader.At(kMarkerBytes, firstLength);
  if (!IsLetter(first)) {
    return false;
  }
  // The margin and the marker hold no continuation byte.
  SetScannedBounds(line, start, end, scan, reading, features);
  features.opening = Opening::kBullet;
  features.firstWord = 1;
  features.firstChunk = 1;
  if (reading.lastWords) {
    features.lastWord = LastWordUnits(content, false, 1, reading.countChars);
  }
  features.listItem = true;
  features.markdownListItem = true;
  features.hangIndent = static_cast<std::uint32_t>(start + kMarkerBytes);
  features.widestGap = 1;
  // As on a plain line: a last character that ClosingOfLastCharacter reads is no opening mark, and
  // a lowercase letter after the first tells the text is no capitals.
  features.closing = ClosingOfLastCharacter(content, reading.script == Script::kUtf8);
  if (features.closing == Closing::kOther) {
    features.closing = ClosingOf(reader, content);
    features.endsWithOpeningMark = EndsWithOpeningMark(reader, content);
  }
  features.allCaps = first == CharKind::kUpper &&
                     !LowercaseLetterAt(content, kMarkerBytes + firstLength, reading.script) &&
                     IsCapitalsHeading(reader, content);
  return true;
}

}  // namespace linejoin
