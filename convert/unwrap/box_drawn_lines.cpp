// DescribeBoxDrawnLine. Why it gives what DescribeLine gives, step by step through DescribeLine,
// for the lines it takes: UTF-8 text that, after a margin of spaces, begins and ends with a whole
// character of box drawing, U+2500 to U+257F (0xE2, then 0x94 or 0x95, then a continuation byte),
// and whose first word holds no hyphen.
// - The margin: FindQuotePrefix finds the box drawing's lead byte, no quoting mark, so there is no
//   prefix (where the mark is no space and no such byte); BlankBytes takes each space and stops
//   at the lead byte, so the indent is the spaces' count and the text begins there.
// - The first character is of the kind kOther (CharReader): the line opens with no letter, digit,
//   dash, bullet or quotation mark, and so with no label, list marker (ListMarkerBytes looks for
//   a bullet, a dash, '+', 'o', digits, a letter before ')', '(' or '['), Markdown list item,
//   numbered link, section number, leading number or closing mark.
// - The first word ends at the first space, as DescribeLine's loop finds it and the scan tells;
//   with no hyphen in it the first chunk is the whole word.
// - ReadLineShape is DescribeLine's own, called as DescribeLine calls it with no list marker;
//   where ScanBoxDrawnText reads the text (a row, no tab, '|' or '$' in it), ReadBoxDrawnShape sets
//   what ReadLineShape would, as it says.
// - The end: the last character is of the kind kOther and neither a pilcrow nor a slash, so
//   ClosingOf reads Closing::kOther; it is no opening mark; and it is no backslash, so there is no
//   backslash break. The capitals are DescribeLine's own.
#include "convert/unwrap/box_drawn_lines.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "convert/text/utf8.h"
#include "convert/unwrap/box_drawn_scan.h"
#include "convert/unwrap/character_kinds.h"
#include "convert/unwrap/line_shapes.h"
#include "convert/unwrap/plain_lines.h"

namespace linejoin {

namespace {

// Whether the three bytes at `at` of `text` are a character of box drawing.
bool IsBoxDrawingAt(std::string_view text, std::size_t at) {
  return text[at] == '\xE2' && (text[at + 1] == '\x94' || text[at + 1] == '\x95') &&
         (static_cast<unsigned char>(text[at + 2]) & 0xC0) == 0x80;
}

constexpr std::size_t kBoxDrawingBytes = 3;

// ReadLineShape's readings of `content`, which begins and ends with box drawing and whose scan
// ScanBoxDrawnText found (`drawn`: no bar, tab or '$'), into `features` as SetScannedBounds left
// them. The scan's own readings are ReadLineShape's; it is a table's row, drawn with box drawing;
// the rest reads the text's first and last bytes, which are no '|', '+', '$', '#', '/', '<', '?',
// '[', '`', '~', '*', '{', '}' or '\', and so finds no barred row, grid rule, Markdown table
// delimiter, program text, fence, picture, Markdown block, HTML or starred heading. A tag's text
// may follow the first character and a gap, as ReadLineShape looks for it.
void ReadBoxDrawnShape(std::string_view content, std::uint32_t indent, bool countChars,
                       const ByteScan& drawn, LineFeatures& features) {
  for (std::size_t cell = 0; cell < drawn.columnStarts.size() && drawn.columnStarts[cell] > 0;
       ++cell) {
    features.columnStarts[cell] =
        static_cast<std::uint16_t>(std::min<std::size_t>(indent + drawn.columnStarts[cell], 65535));
  }
  features.separator = drawn.ruleBytesOnly;
  features.tableRow = true;
  features.widestGap = static_cast<std::uint8_t>(std::min<std::size_t>(drawn.widestGap, 255));
  features.wideGaps = static_cast<std::uint8_t>(std::min<std::size_t>(drawn.wideGaps, 255));
  // The first word is the character of box drawing, and a space follows it: a tag's gap needs a
  // second blank after it.
  const std::size_t textStart =
      drawn.widestGap >= 2 && content[kBoxDrawingBytes + 1] == ' ' ? TagTextStart(content) : 0;
  if (textStart > 0 && textStart < content.size()) {
    const std::string_view tag = content.substr(0, textStart);
    features.hangIndent =
        indent + static_cast<std::uint32_t>(countChars ? CountUtf8Chars(tag) : tag.size());
  }
}

}  // namespace

bool DescribeBoxDrawnLine(std::string_view line, const LineScan& scan, const LineReading& reading,
                          LineFeatures& features) {
  if (!scan.facts || reading.script != Script::kUtf8 || reading.quoteMark == ' ' ||
      reading.quoteMark == '\xE2') {
    return false;
  }
  const std::size_t size = line.size();
  const std::size_t start = scan.textStart - scan.begin;
  if (size - start < kBoxDrawingBytes || !IsBoxDrawingAt(line, start)) {
    return false;
  }
  std::size_t end = size;
  while (IsBlankByte(line[end - 1])) {
    --end;  // stops at the text's first character at the latest
  }
  if (end - start < kBoxDrawingBytes || !IsBoxDrawingAt(line, end - kBoxDrawingBytes)) {
    return false;
  }
  const std::string_view content = line.substr(start, end - start);
  const std::size_t wordEnd = std::min(scan.firstSpace - scan.textStart, content.size());
  // A character of box drawing holds no hyphen, and most first words are that character alone.
  if (wordEnd > kBoxDrawingBytes &&
      std::memchr(content.data() + kBoxDrawingBytes, '-', wordEnd - kBoxDrawingBytes) != nullptr) {
    return false;
  }
  const bool countChars = reading.countChars;
  const auto units = [countChars](std::size_t bytes, std::size_t continuations) {
    return static_cast<std::uint32_t>(countChars ? bytes - continuations : bytes);
  };
  SetScannedBounds(line, start, end, scan, reading, features);
  features.firstWord = units(wordEnd, scan.wordContinuations);
  features.firstChunk = features.firstWord;
  features.oneWord = wordEnd == content.size();
  if (reading.lastWords) {
    features.lastWord =
        LastWordUnits(content, features.oneWord, features.firstWord, reading.countChars);
  }
  const CharReader reader(content, reading.script);
  // A table's rows are read off the masks of their bytes, where that path takes them; their
  // first cell opens after the box drawing and a space, most often with a lowercase letter, which
  // tells the text is no capitals.
  if (const std::optional<ByteScan> drawn = ScanBoxDrawnText(content, countChars)) {
    ReadBoxDrawnShape(content, static_cast<std::uint32_t>(start), countChars, *drawn, features);
    features.allCaps = !LowercaseLetterAt(content, kBoxDrawingBytes + 1, reading.script) &&
                       IsCapitalsHeading(reader, content);
  } else {
    ReadLineShape(content, reader, static_cast<std::uint32_t>(start), countChars, 0, features);
    features.allCaps = IsCapitalsHeading(reader, content);
  }
  return true;
}

}  // namespace linejoin
