// ReadLineShape: short scans of a line's text, most of which stop at its first letter.
#include "convert/unwrap/line_shapes.h"

#include <algorithm>
#include <cstring>

namespace linejoin {

namespace {

bool IsBlankByte(char c) {
  return c == ' ' || c == '\t';
}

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

// "%", "* * *", "-----", "=====": drawn with rule characters alone. Box drawing counts too.
bool IsSeparator(std::string_view content) {
  for (std::size_t at = 0; at < content.size(); ++at) {
    if (IsRuleByte(content[at])) {
      continue;
    }
    // U+2500 to U+257F, three bytes each.
    if (content[at] == '\xE2' && at + 2 < content.size() &&
        (content[at + 1] == '\x94' || content[at + 1] == '\x95')) {
      at += 2;
      continue;
    }
    return false;
  }
  return true;
}

// U+2500 to U+257F, the box-drawing characters tables are drawn with.
bool HoldsBoxDrawing(std::string_view content) {
  for (std::size_t at = content.find('\xE2');
       at != std::string_view::npos && at + 2 < content.size(); at = content.find('\xE2', at + 1)) {
    if (content[at + 1] == '\x94' || content[at + 1] == '\x95') {
      return true;
    }
  }
  return false;
}

bool IsTableRow(std::string_view content) {
  if (content[0] == '|' || (content[0] == '+' && content.size() > 1 &&
                            (content[1] == '-' || content[1] == '=' || content[1] == '+'))) {
    return true;
  }
  const auto bars = std::count(content.begin(), content.end(), '|');
  return bars >= 2 || HoldsBoxDrawing(content);
}

// The longest run of spaces between two other characters; a tab counts as a wide one.
std::uint8_t WidestGap(std::string_view content) {
  std::size_t widest = 0;
  for (std::size_t at = content.find_first_of(" \t"); at != std::string_view::npos;) {
    const std::size_t end = content.find_first_not_of(" \t", at);
    const bool tab = std::memchr(content.data() + at, '\t', end - at) != nullptr;
    widest = std::max(widest, tab ? std::size_t{8} : end - at);
    at = content.find_first_of(" \t", end);
  }
  return static_cast<std::uint8_t>(std::min<std::size_t>(widest, 255));
}

// A shell prompt, or the way C, shell and their kin end a line.
bool IsProgramText(std::string_view content) {
  if (content.starts_with("$ ") || content.starts_with("# ") || content.starts_with("#!") ||
      content.starts_with("//") || content.starts_with("/*")) {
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
  return run == std::string_view::npos ? content.size() : run;
}

// "# Title", "<div>", "<!-- ... -->", "[label]: address": a block Markdown reads as its own.
bool OpensMarkdownBlock(std::string_view content) {
  const std::size_t hashes = content.find_first_not_of('#');
  if (hashes >= 1 && hashes <= 6 &&
      (hashes == std::string_view::npos || hashes == content.size() || content[hashes] == ' ')) {
    return true;
  }
  if (content[0] == '<' && content.size() > 1) {
    const char next = content[1];
    return (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '/' ||
           next == '!' || next == '?';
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
  const std::size_t wordEnd = content.find_first_of(" \t");
  if (wordEnd == std::string_view::npos || wordEnd > kLongestTag) {
    return 0;
  }
  const std::size_t textStart = content.find_first_not_of(" \t", wordEnd);
  const bool gap = textStart - wordEnd >= 2 || content[wordEnd] == '\t';
  return gap && textStart != std::string_view::npos ? textStart : 0;
}

std::uint32_t Columns(std::string_view bytes, bool countChars) {
  if (!countChars) {
    return static_cast<std::uint32_t>(bytes.size());
  }
  return static_cast<std::uint32_t>(CountUtf8Chars(bytes));
}

}  // namespace

std::size_t ListMarkerBytes(std::string_view content, const CharReader& reader) {
  std::size_t length = 0;
  const CharKind first = reader.At(0, length);
  std::size_t end = 0;
  if (first == CharKind::kBullet || first == CharKind::kDash || content[0] == '+') {
    end = length;
  } else {
    end = NumberMarkerEnd(content, reader);
  }
  if (end == 0 || end >= content.size() || !IsBlankByte(content[end])) {
    return 0;
  }
  while (end < content.size() && IsBlankByte(content[end])) {
    ++end;
  }
  return end;
}

void ReadLineShape(std::string_view content, const CharReader& reader, std::uint32_t indent,
                   bool countChars, LineFeatures& features) {
  features.separator = IsSeparator(content);
  features.tableRow = IsTableRow(content);
  features.widestGap = WidestGap(content);
  features.programText = IsProgramText(content);
  if (const std::size_t fence = FenceLength(content); fence > 0) {
    features.fenceMark = content[0];
    features.fenceLength = static_cast<std::uint8_t>(std::min<std::size_t>(fence, 255));
  }
  features.markdownBlock = OpensMarkdownBlock(content);
  std::size_t textStart = ListMarkerBytes(content, reader);
  if (textStart == 0) {
    textStart = TagTextStart(content);
  }
  if (textStart > 0 && textStart < content.size()) {
    features.hangIndent = indent + Columns(content.substr(0, textStart), countChars);
  }
}

}  // namespace linejoin
