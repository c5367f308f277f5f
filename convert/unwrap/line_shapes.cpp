// ReadLineShape: short scans of a line's text, most of which stop at its first letter.
#include "convert/unwrap/line_shapes.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace linejoin {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A rule, a separator or an underline is drawn with these; a sentence ends with others.
bool IsRuleByte(char c) {
  switch (c) {
    case '-':
    case '=':
    case '_':
    case '*':
    case '~':
    case '#':
    case '%':
    case '+':
    case '^':
    case '`':
    case ' ':
      return true;
    default:
      return false;
  }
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
};

// Whether one of the three bytes before `end` ends a sentence.
bool EndsSentenceBefore(std::string_view content, std::size_t end) {
  for (std::size_t at = end; at > 0 && at + 3 > end; --at) {
    const char c = content[at - 1];
    if (c == '.' || c == '!' || c == '?' || c == ':') {
      return true;
    }
  }
  return false;
}

ByteScan ScanBytesOneByOne(std::string_view content, bool utf8, bool countChars) {
  ByteScan scan;
  std::size_t run = 0;
  std::size_t column = 0;
  std::size_t cells = 0;
  for (std::size_t at = 0; at < content.size(); ++at) {
    const char c = content[at];
    const bool continuationByte = countChars && (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    column += !continuationByte;
    if (run >= 2 && c != ' ' && c != '\t' && cells < scan.columnStarts.size()) {
      scan.columnStarts[cells++] = column - 1;
    }
    if (c == ' ') {
      scan.widestGap = std::max(scan.widestGap, ++run);
      // Two spaces after a sentence's end (and its closing quotes) are a typist's habit, not a
      // column.
      scan.wideGaps += run == 2 && !EndsSentenceBefore(content, at + 1 - run);
      continue;
    }
    run = 0;
    if (c == '\t') {
      scan.widestGap = std::max<std::size_t>(scan.widestGap, 8);
      scan.ruleBytesOnly = false;
      continue;
    }
    scan.bars += c == '|';
    scan.shellVariable = scan.shellVariable || (c == '$' && at + 1 < content.size() &&
                                                (content[at + 1] == '(' || content[at + 1] == '{'));
    if (utf8 && c == '\xE2' && at + 2 < content.size() &&
        (content[at + 1] == '\x94' || content[at + 1] == '\x95')) {
      scan.boxDrawing = true;
      at += 2;
      continue;
    }
    scan.ruleBytesOnly = scan.ruleBytesOnly && IsRuleByte(c);
  }
  return scan;
}

using Block = unsigned char __attribute__((vector_size(16)));

Block Splat(unsigned char value) {
  Block block;
  for (int i = 0; i < 16; ++i) {
    block[i] = value;
  }
  return block;
}

// The 16 bytes of `content` from `at` on, zeros past its end.
Block BlockAt(std::string_view content, std::size_t at) {
  Block block = Splat(0);
  if (at + 16 <= content.size()) {
    std::memcpy(&block, content.data() + at, 16);
  } else {
    std::memcpy(&block, content.data() + at, content.size() - at);
  }
  return block;
}

bool AnySet(Block block) {
  std::uint64_t halves[2];
  std::memcpy(halves, &block, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// Whether the text may hold a bar, a tab, a '$', box drawing (in UTF-8, where its lead byte is no
// letter) or two spaces in a row, sixteen bytes at a time: most lines of prose hold none, and
// are then read no further.
bool MayHoldStructure(std::string_view content, bool utf8) {
  const Block lead = Splat(utf8 ? 0xE2 : '|');
  Block found = Splat(0);
  for (std::size_t at = 0; at < content.size(); at += 16) {
    const Block bytes = BlockAt(content, at);
    // Each byte's neighbour before it; none before the first.
    Block before = Splat(0);
    if (at > 0) {
      before = BlockAt(content, at - 1);
    } else {
      std::memcpy(reinterpret_cast<unsigned char*>(&before) + 1, content.data(),
                  std::min<std::size_t>(15, content.size()));
    }
    found |=
        static_cast<Block>((bytes == Splat('|')) | (bytes == Splat('\t')) | (bytes == Splat('$')) |
                           (bytes == lead) | ((bytes == Splat(' ')) & (before == Splat(' '))));
  }
  return AnySet(found);
}

// One pass over the bytes of a line's text, or none where nothing is to be found.
ByteScan ScanBytes(std::string_view content, bool utf8, bool countChars) {
  if (MayHoldStructure(content, utf8) || IsRuleByte(content[0])) {
    return ScanBytesOneByOne(content, utf8, countChars);
  }
  ByteScan scan;
  scan.ruleBytesOnly = false;
  scan.widestGap = 1;
  return scan;
}

bool IsTableRow(std::string_view content, const ByteScan& scan) {
  if (content[0] == '|' || (content[0] == '+' && content.size() > 1 &&
                            (content[1] == '-' || content[1] == '=' || content[1] == '+'))) {
    return true;
  }
  return scan.bars >= 2 || scan.boxDrawing;
}

// A shell prompt, a variable of shell or make, or the way C, shell and their kin end a line.
bool IsProgramText(std::string_view content, const ByteScan& scan) {
  if (content.starts_with("$ ") || content.starts_with("# ") || content.starts_with("#!") ||
      content.starts_with("//") || content.starts_with("/*")) {
    return true;
  }
  if (scan.shellVariable) {
    return true;
  }
  // Not ';': prose ends many a line so.
  const char last = content.back();
  return last == '{' || last == '}' || last == '\\';
}

// "```" or "~~~" and more of the same: the length of the run; 0 for none.
std::size_t FenceLength(std::string_view content) {
  if (!content.starts_with("```") && !content.starts_with("~~~")) {
    return 0;
  }
  const std::size_t run = content.find_first_not_of(content[0]);
  if (run == std::string_view::npos) {
    return content.size();
  }
  // After backticks, more backticks make inline code of the line rather than a fence.
  return content[0] == '`' && content.find('`', run) != std::string_view::npos ? 0 : run;
}

// "# Title", "<div>", "<!-- ... -->", "[label]: address": a block Markdown reads as its own.
bool OpensMarkdownBlock(std::string_view content) {
  const std::size_t hashes = content.find_first_not_of('#');
  if (hashes >= 1 && hashes <= 6 &&
      (hashes == std::string_view::npos || hashes == content.size() || content[hashes] == ' ')) {
    return true;
  }
  if (content[0] == '<' && content.size() > 1) {
    if (content[1] == '!' || content[1] == '?') {
      return true;
    }
    // A tag's name then a space, '>' or '/': "<https://host>" is a link, not a tag.
    std::size_t name = content[1] == '/' ? 2 : 1;
    const std::size_t start = name;
    while (name < content.size() &&
           (std::isalnum(static_cast<unsigned char>(content[name])) || content[name] == '-')) {
      ++name;
    }
    return name > start && std::isalpha(static_cast<unsigned char>(content[start])) &&
           (name == content.size() || content[name] == ' ' || content[name] == '>' ||
            content[name] == '/');
  }
  if (content[0] == '[') {
    const std::size_t close = content.find("]:");
    return close != std::string_view::npos && close > 1;
  }
  return false;
}

// Lowercase roman numerals, as "(iv)" numbers items.
bool IsRoman(std::string_view text) {
  return !text.empty() && text.size() <= 4 &&
         text.find_first_not_of("ivx") == std::string_view::npos;
}

// The end of a marker that numbers an item: "12.", "3)", "a)", "(iv)", "(b)", "[7]"; 0 for none.
std::size_t NumberMarkerEnd(std::string_view content, const CharReader& reader) {
  std::size_t digits = 0;
  while (digits < content.size() && digits < 3 && IsDigit(content[digits])) {
    ++digits;
  }
  if (digits > 0 && digits < content.size() && (content[digits] == '.' || content[digits] == ')')) {
    return digits + 1;
  }
  std::size_t length = 0;
  if (content.size() > 1 && content[1] == ')' && IsLetter(reader.At(0, length)) && length == 1) {
    return 2;
  }
  const char open = content[0];
  if (open != '(' && open != '[') {
    return 0;
  }
  const std::size_t close = content.find(open == '(' ? ')' : ']', 1);
  if (close == std::string_view::npos || close > 5) {
    return 0;
  }
  const std::string_view inside = content.substr(1, close - 1);
  const bool number = !inside.empty() && std::all_of(inside.begin(), inside.end(), IsDigit);
  const bool letter = open == '(' && inside.size() == 1 && inside[0] >= 'a' && inside[0] <= 'z';
  return number || letter || (open == '(' && IsRoman(inside)) ? close + 1 : 0;
}

// Where the text of a tagged paragraph's first line begins: after a short first word and a gap
// of two spaces or more, as a manual page sets "-v     explain what is done". 0 for none.
std::size_t TagTextStart(std::string_view content) {
  constexpr std::size_t kLongestTag = 24;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t wordEnd = 0;
  while (wordEnd < content.size() && wordEnd <= kLongestTag && !blank(content[wordEnd])) {
    ++wordEnd;
  }
  if (wordEnd == content.size() || wordEnd > kLongestTag) {
    return 0;
  }
  std::size_t textStart = wordEnd;
  while (textStart < content.size() && blank(content[textStart])) {
    ++textStart;
  }
  const bool gap = textStart - wordEnd >= 2 || content[wordEnd] == '\t';
  return gap && textStart < content.size() ? textStart : 0;
}

// Some converters set a heading between runs of stars, as many as its level ("*** Title ***").
constexpr std::size_t kFewestHeadingStars = 2;

bool OpensStarredHeading(std::string_view content) {
  const std::size_t stars = content.find_first_not_of('*');
  return stars >= kFewestHeadingStars && stars != std::string_view::npos && content[stars] == ' ';
}

bool ClosesStarredHeading(std::string_view content) {
  const std::size_t last = content.find_last_not_of('*');
  const std::size_t stars =
      last == std::string_view::npos ? content.size() : content.size() - last - 1;
  return stars >= kFewestHeadingStars && (last == std::string_view::npos || content[last] == ' ');
}

std::uint32_t Columns(std::string_view bytes, bool countChars) {
  if (!countChars) {
    return static_cast<std::uint32_t>(bytes.size());
  }
  return static_cast<std::uint32_t>(CountUtf8Chars(bytes));
}

}  // namespace

std::size_t ListMarkerBytes(std::string_view content, const CharReader& reader, bool indented) {
  std::size_t length = 0;
  const CharKind first = reader.At(0, length);
  std::size_t end = 0;
  // Browsers draw the bullets of deeper levels, which they indent, with '+' and 'o'.
  if (first == CharKind::kBullet || first == CharKind::kDash ||
      (indented && (content[0] == '+' || content[0] == 'o'))) {
    end = length;
  } else {
    end = NumberMarkerEnd(content, reader);
  }
  if (end == 0 || end >= content.size() || BlankBytes(reader, end) == 0) {
    return 0;
  }
  for (std::size_t blank = 0; end < content.size() && (blank = BlankBytes(reader, end)) > 0;) {
    end += blank;
  }
  return end;
}

void ReadLineShape(std::string_view content, const CharReader& reader, std::uint32_t indent,
                   bool countChars, std::size_t listMarker, LineFeatures& features) {
  const ByteScan scan = ScanBytes(content, reader.IsUtf8(), countChars);
  for (std::size_t cell = 0; cell < scan.columnStarts.size() && scan.columnStarts[cell] > 0;
       ++cell) {
    features.columnStarts[cell] =
        static_cast<std::uint16_t>(std::min<std::size_t>(indent + scan.columnStarts[cell], 65535));
  }
  features.separator = scan.ruleBytesOnly;
  features.tableRow = IsTableRow(content, scan);
  features.widestGap = static_cast<std::uint8_t>(std::min<std::size_t>(scan.widestGap, 255));
  features.wideGaps = static_cast<std::uint8_t>(std::min<std::size_t>(scan.wideGaps, 255));
  features.programText = IsProgramText(content, scan);
  if (const std::size_t fence = FenceLength(content); fence > 0) {
    features.fenceMark = content[0];
    features.fenceLength = static_cast<std::uint8_t>(std::min<std::size_t>(fence, 255));
  }
  features.markdownBlock = OpensMarkdownBlock(content);
  features.opensHtml = features.markdownBlock && content[0] == '<';
  if (content[0] == '*') {
    features.opensStarredHeading = OpensStarredHeading(content);
  }
  if (content.back() == '*') {
    features.closesStarredHeading = ClosesStarredHeading(content);
  }
  std::size_t textStart = listMarker;
  if (textStart == 0) {
    textStart = TagTextStart(content);
  }
  if (textStart > 0 && textStart < content.size()) {
    features.hangIndent = indent + Columns(content.substr(0, textStart), countChars);
  }
}

}  // namespace linejoin
