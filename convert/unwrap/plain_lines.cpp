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
#include <cstring>

#include "convert/unwrap/character_kinds.h"

namespace linejoin {

namespace {

// How `content` ends, where its last character is one that most lines of prose end in and
// ClosingOf reads as itself alone: a letter or digit of ASCII, a Cyrillic letter (two bytes from
// 0xD0 or 0xD1 in UTF-8, a byte from 0xC0 on in the code pages), or ". ! ? : , ;". None of them
// is a dash, a slash or a closing mark, which send ClosingOf to the characters before; so the
// kind of the last character decides, as ClosingOf's last step reads it. Otherwise kOther, and
// ClosingOf reads the line.
Closing PlainClosing(std::string_view content, Script script) {
  const auto last = static_cast<unsigned char>(content.back());
  switch (AsciiKind(last)) {
    case CharKind::kLower:
    case CharKind::kUpper:
    case CharKind::kDigit:
      return Closing::kLetter;
    case CharKind::kSentenceEnd:
      return Closing::kSentenceEnd;
    case CharKind::kComma:
      return Closing::kComma;
    default:
      break;
  }
  if (script != Script::kUtf8) {
    return last >= 0xC0 ? Closing::kLetter : Closing::kOther;
  }
  return EndsWithUtf8Cyrillic(content, content.size()) ? Closing::kLetter : Closing::kOther;
}

}  // namespace

// SetScannedBounds, inlined in the path of plain lines, which every line of prose takes.
[[gnu::always_inline]] inline void SetBounds(std::string_view line, std::size_t start,
                                             std::size_t end, const LineScan& scan,
                                             const LineReading& reading, LineFeatures& features) {
  const std::size_t size = line.size();
  features = LineFeatures{};
  features.blank = false;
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
    features = LineFeatures{};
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
  const CharKind first = reader.At(0, firstLength);
  if (!IsLetter(first) || (content.size() > 1 && content[1] == ')') ||
      (start > 0 && content[0] == 'o')) {
    return false;
  }
  const char last = content.back();
  const std::size_t wordEnd = std::min(scan.firstSpace - scan.textStart, content.size());
  if (last == '{' || last == '}' || last == '\\' || last == '*' ||
      scan.firstMarked - scan.begin < end || content[wordEnd - 1] == ':' ||
      std::memchr(content.data(), '-', wordEnd) != nullptr) {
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
  features.closing = PlainClosing(content, reading.script);
  // A last character that PlainClosing reads (a letter, a digit, ". ! ? : , ;") is no opening
  // bracket or quotation mark, so only the other lines may end with one.
  if (features.closing == Closing::kOther) {
    features.closing = ClosingOf(reader, content);
    features.endsWithOpeningMark = EndsWithOpeningMark(reader, content);
  }
  features.allCaps = first == CharKind::kUpper && IsCapitalsHeading(reader, content);
  return true;
}

}  // namespace linejoin
