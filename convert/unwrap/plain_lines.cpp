// DescribePlainLine. Why it gives what DescribeLine gives, step by step through DescribeLine and
// ReadLineShape, for the lines it takes: a run of spaces, then a first character that is a letter
// (CharReader), then text that holds no mark of the scan ('|', tab, '$', and 0xE2 in UTF-8) and
// no two spaces in a row, up to the trailing spaces and tabs; not "x)" (a letter and a bracket),
// not "o" after a margin, no ':' at the end of the first word, no hyphen in it, and no '{', '}',
// '\' or '*' at the end of the text.
// - The margin: FindQuotePrefix skips at most three spaces and then finds a letter or a space,
//   never the mark, so there is no prefix; BlankBytes takes each space and stops at the letter,
//   so the indent is the spaces' count and the text begins after them.
// - The letter: it opens no dash, number, bullet, list marker ("x)" and an indented "o " are the
//   letters that may; a marker of digits or brackets begins with neither), rule (IsRuleByte),
//   table row ('|' or '+'), program text ("$ ", "# ", "#!", "//", "/*"), fence, Markdown block
//   ('#', '<', '[') or numbered link, and no section number.
// - No mark and no double space: ScanBytes does not read the text byte by byte (nor does it for
//   the letter, which is no rule byte) and gives a widest gap of 1 and nothing else; so no bars,
//   box drawing or shell variable; no gap of two blanks, so no column starts after one; and the
//   tag of TagTextStart needs two blanks or a tab after its word, so there is no hanging indent.
// - The first word ends at the first space, as DescribeLine's loop finds it; with no hyphen in it
//   the first chunk is the whole word, and with no colon at its end it opens no label.
// - The end: no '{', '}' or '\' there, so no program text and no backslash break; no '*', so no
//   closing run of stars (nor an opening one, which the letter rules out); the trailing
//   spaces and tabs are read as DescribeLine reads them; ClosingOf, EndsWithOpeningMark and the
//   capitals are DescribeLine's own, and a lowercase first letter is enough to tell the text is
//   no capitals. A letter is no closing mark.
// An empty line is blank with every other feature as a new LineFeatures has it.
#include "convert/unwrap/plain_lines.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "convert/unwrap/character_kinds.h"
#include "convert/unwrap/closing_alone.h"

namespace linejoin {

namespace {

// How `content` ends, where its last character is one that most lines of prose end in and
// The kind of the character `content` opens with where it is a letter, as CharReader::At gives
// it, and its size in `length`; kOther for any other byte of ASCII. Read straight off its bytes
// where it is a letter of ASCII, one of UTF-8's two-byte Cyrillic ones (lead 0xD0 or
// 0xD1) or a letter of Windows-1251 from 0xC0 on, which open most lines of prose; `At` reads the
// others. Of the two-byte ones, U+0400 to U+042F are capitals and U+0430 to U+045F lowercase;
// U+0460 to U+047F, the old letters, have no case here and count as capitals, as letters of other
// scripts do. In Windows-1251 the capitals run from 0xC0, the lowercase letters from 0xE0.
CharKind FirstKind(const CharReader& reader, std::string_view content, std::size_t& length) {
  const auto c = static_cast<unsigned char>(content[0]);
  length = 1;
  if (c < 0x80) {
    if (static_cast<unsigned>(c - 'a') < 26) {
      return CharKind::kLower;
    }
    return static_cast<unsigned>(c - 'A') < 26 ? CharKind::kUpper : CharKind::kOther;
  }
  if (reader.IsWindows1251() && c >= 0xC0) {
    return c >= 0xE0 ? CharKind::kLower : CharKind::kUpper;
  }
  if (reader.IsUtf8() && (c == 0xD0 || c == 0xD1) && content.size() > 1) {
    const auto next = static_cast<unsigned char>(content[1]);
    if ((next & 0xC0) == 0x80) {
      length = 2;
      const bool lower = c == 0xD0 ? next >= 0xB0 : next < 0xA0;
      return lower ? CharKind::kLower : CharKind::kUpper;
    }
  }
  return reader.At(0, length);
}

// Whether a lowercase letter of ASCII, of UTF-8's two-byte Cyrillic or of the code page begins at
// `at` of `content`, a character's first byte: then the text is no capitals, since IsAllCaps stops
// at the first lowercase letter it reads, without a call. Lines of prose that open with a capital
// go on in lowercase.
bool LowercaseAt(std::string_view content, std::size_t at, Script script) {
  if (at >= content.size()) {
    return false;
  }
  const auto c = static_cast<unsigned char>(content[at]);
  if (static_cast<unsigned>(c - 'a') < 26) {
    return true;
  }
  switch (script) {
    case Script::kWindows1251:
      return c >= 0xE0;
    case Script::kKoi8R:
      return c >= 0xC0 && c <= 0xDF;
    case Script::kUtf8:
      break;
  }
  if (at + 1 >= content.size()) {
    return false;
  }
  const auto next = static_cast<unsigned char>(content[at + 1]);
  return (c == 0xD0 && next >= 0xB0 && next <= 0xBF) || (c == 0xD1 && next >= 0x80 && next <= 0x9F);
}

// Whether the first `bytes` of the `size` bytes at `text` hold a hyphen. Where they are eight or
// fewer and `size` eight or more, as in the first words of most lines of prose, the word of eight
// bytes at `text` is read: after an XOR with hyphens the test for a zero byte marks each hyphen,
// and maybe bytes after one, never a byte before the first; so a mark among the first `bytes`
// tells a hyphen among them. Longer words go to memchr, whose call costs more than a short word.
// The first byte is a letter's, no hyphen: a word of one letter holds none.
bool HyphenAmong(const char* text, std::size_t size, std::size_t bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    if (bytes <= 8 && size >= 8) {
      constexpr std::uint64_t kHyphens = 0x2D2D2D2D2D2D2D2D;
      constexpr std::uint64_t kOnes = 0x0101010101010101;
      constexpr std::uint64_t kTopBits = 0x8080808080808080;
      std::uint64_t word = 0;
      std::memcpy(&word, text, sizeof word);
      word ^= kHyphens;
      return ((word - kOnes) & ~word & kTopBits & (~std::uint64_t{0} >> (64 - 8 * bytes))) != 0;
    }
  }
  return bytes > 1 && std::memchr(text + 1, '-', bytes - 1) != nullptr;
}

// A new LineFeatures, and one not blank, copied whole: built afresh, the record went through a
// copy on the stack first.
constexpr LineFeatures kBlank{};
constexpr LineFeatures kNotBlank = [] {
  LineFeatures features;
  features.blank = false;
  return features;
}();

}  // namespace

// SetScannedBounds, inlined in the path of plain lines, which every line of prose takes.
[[gnu::always_inline]] inline void SetBounds(std::string_view line, std::size_t start,
                                             std::size_t end, const LineScan& scan,
                                             const LineReading& reading, LineFeatures& features) {
  const std::size_t size = line.size();
  features = kNotBlank;
  features.trailingSpace = end < size;
  features.hardBreak = size - end >= 2 && line[end] == ' ' && line[end + 1] == ' ';
  features.indent = static_cast<std::uint32_t>(start);
  features.contentStart = static_cast<std::uint32_t>(start);
  // The margin and the trailing blanks hold no continuation byte.
  const std::size_t text = end - start;
  features.length =
      static_cast<std::uint32_t>(start + (reading.countChars ? text - scan.continuations : text));
}

void SetScannedBounds(std::string_view line, std::size_t start, std::size_t end,
                      const LineScan& scan, const LineReading& reading, LineFeatures& features) {
  SetBounds(line, start, end, scan, reading, features);
}

bool DescribePlainLine(std::string_view line, const LineScan& scan, const LineReading& reading,
                       LineFeatures& features) {
  if (line.empty()) {
    features = kBlank;
    return true;
  }
  if (!scan.facts) {
    return false;
  }
  const std::size_t size = line.size();
  const std::size_t start = scan.textStart - scan.begin;
  // The text begins with a letter, which is no blank: a line of spaces and tabs alone, or with a
  // tab first after its margin, is DescribeLine's.
  if (start == size || IsBlankByte(line[start])) {
    return false;
  }
  std::size_t end = size;
  while (IsBlankByte(line[end - 1])) {
    --end;  // stops at the text's first byte at the latest
  }
  const std::string_view content = line.substr(start, end - start);
  const CharReader reader(content, reading.script);
  std::size_t firstLength = 0;
  const CharKind first = FirstKind(reader, content, firstLength);
  if (!IsLetter(first) || (content.size() > 1 && content[1] == ')') ||
      (start > 0 && content[0] == 'o')) {
    return false;
  }
  const char last = content.back();
  const std::size_t wordEnd = std::min(scan.firstSpace - scan.textStart, content.size());
  if (last == '{' || last == '}' || last == '\\' || last == '*' ||
      scan.firstMarked - scan.begin < end || content[wordEnd - 1] == ':' ||
      HyphenAmong(content.data(), size - start, wordEnd)) {
    return false;
  }
  const auto units = [&reading](std::size_t bytes, std::size_t continuations) {
    return static_cast<std::uint32_t>(reading.countChars ? bytes - continuations : bytes);
  };
  SetBounds(line, start, end, scan, reading, features);
  features.opening = first == CharKind::kLower ? Opening::kLowercase : Opening::kUppercase;
  features.firstWord = units(wordEnd, scan.wordContinuations);
  features.firstChunk = features.firstWord;
  if (reading.lastWords) {
    features.lastWord =
        LastWordUnits(content, wordEnd == content.size(), features.firstWord, reading.countChars);
  }
  features.oneWord = wordEnd == content.size();
  features.widestGap = 1;
  features.closing = ClosingOfLastCharacter(content, reading.script == Script::kUtf8);
  // A last character that ClosingOfLastCharacter reads (a letter, a digit, ". ! ? : , ;") is no
  // opening bracket or quotation mark, so only the other lines may end with one.
  if (features.closing == Closing::kOther) {
    features.closing = ClosingOf(reader, content);
    features.endsWithOpeningMark = EndsWithOpeningMark(reader, content);
  }
  features.allCaps = first == CharKind::kUpper &&
                     !LowercaseAt(content, firstLength, reading.script) &&
                     IsCapitalsHeading(reader, content);
  return true;
}

bool LowercaseLetterAt(std::string_view content, std::size_t at, Script script) {
  return LowercaseAt(content, at, script);
}

}  // namespace linejoin
