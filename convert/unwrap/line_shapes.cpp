// ReadLineShape: short scans of a line's text, most of which stop at its first letter.
#include "convert/unwrap/line_shapes.h"

#include <algorithm>
#include <cstring>

#include "convert/unwrap/byte_scan.h"
#include "convert/unwrap/markdown_html.h"

namespace linejoin {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsGridRule(std::string_view content) {
  return content[0] == '+' && content.size() > 1 &&
         (content[1] == '-' || content[1] == '=' || content[1] == '+');
}

bool IsBarredRow(std::string_view content, const ByteScan& scan) {
  return content[0] == '|' || scan.bars >= 2;
}

// The row that makes the lines above and below it a table in Markdown: cells of dashes, maybe
// with colons, between bars.
bool IsTableDelimiter(std::string_view content) {
  return content.find('|') != std::string_view::npos &&
         content.find('-') != std::string_view::npos &&
         content.find_first_not_of("|:- \t") == std::string_view::npos;
}

// A shell prompt, a variable of shell or make, or the way C, shell and their kin end a line.
// Words of letters only, a bracket before them and a bracket and a mark of a sentence after them
// at most: "the", "Makefile,", "(If", "PARAMETERS).".
bool IsPlainWord(std::string_view word) {
  if (!word.empty() && word.front() == '(') {
    word.remove_prefix(1);
  }
  if (!word.empty() &&
      (word.back() == ',' || word.back() == '.' || word.back() == ';' || word.back() == ':')) {
    word.remove_suffix(1);
  }
  if (!word.empty() && word.back() == ')') {
    word.remove_suffix(1);
  }
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z');
  });
}

// A sentence that names a variable of make or the shell ("support the $(DESTDIR) variable")
// rather than a line of a program: most of its words, and more than a few, are words of letters,
// as on a line of prose wrapped narrow.
bool ReadsAsProse(std::string_view content) {
  constexpr std::size_t kFewestWords = 5;
  std::size_t words = 0;
  std::size_t plain = 0;
  for (std::size_t at = 0; at < content.size();) {
    const std::size_t end = std::min(content.find(' ', at), content.size());
    if (end > at) {
      ++words;
      plain += IsPlainWord(content.substr(at, end - at));
    }
    at = end + 1;
  }
  return plain >= kFewestWords && plain * 4 >= words * 3;
}

bool IsProgramText(std::string_view content, const ByteScan& scan) {
  // "# [160]6.6.3.2. Title": lynx's bullet of a fourth level before a link it numbered, no prompt.
  const bool linkedEntry = content.size() > 3 && content[2] == '[' && IsDigit(content[3]);
  if (content.starts_with("$ ") || (content.starts_with("# ") && !linkedEntry) ||
      content.starts_with("#!") || content.starts_with("//") || content.starts_with("/*")) {
    return true;
  }
  // "<?xml version=…?>", which some converters of XHTML print as the page's first line.
  if (content.starts_with("<?") && content.ends_with("?>")) {
    return true;
  }
  if (scan.shellVariable) {
    return !ReadsAsProse(content);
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

// "# Title", "<div>", "<!-- ... -->", "[label]: address": a block Markdown reads as its own, even
// where it breaks into a paragraph.
bool OpensMarkdownBlock(std::string_view content) {
  const std::size_t hashes = content.find_first_not_of('#');
  if (hashes >= 1 && hashes <= 6 &&
      (hashes == std::string_view::npos || hashes == content.size() || content[hashes] == ' ')) {
    return true;
  }
  if (content[0] == '<' && ReadHtmlStart(content) == HtmlStart::kBlock) {
    return true;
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

std::size_t ListMarkerBytes(std::string_view content, const CharReader& reader, bool indented) {
  std::size_t length = 0;
  const CharKind first = reader.At(0, length);
  std::size_t end = 0;
  // Browsers draw the bullets of deeper levels, which they indent, with '+' and 'o', and lynx
  // those of the fourth and fifth with '#' and '@'.
  if (first == CharKind::kBullet || first == CharKind::kDash ||
      (indented &&
       (content[0] == '+' || content[0] == 'o' || content[0] == '#' || content[0] == '@'))) {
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

bool OpensMarkdownListItem(std::string_view content) {
  constexpr std::size_t kMostDigits = 9;
  std::size_t end = 0;
  if (content[0] == '-' || content[0] == '+' || content[0] == '*') {
    end = 1;
  } else {
    while (end < content.size() && end < kMostDigits && IsDigit(content[end])) {
      ++end;
    }
    if (end == 0 || end >= content.size() || (content[end] != '.' && content[end] != ')')) {
      return false;
    }
    ++end;
  }
  return end < content.size() && (content[end] == ' ' || content[end] == '\t');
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
  features.barredRow = IsBarredRow(content, scan);
  features.tableRow = features.barredRow || IsGridRule(content) || scan.boxDrawing;
  features.tableDelimiter = features.barredRow && IsTableDelimiter(content);
  features.widestGap = static_cast<std::uint8_t>(std::min<std::size_t>(scan.widestGap, 255));
  features.wideGaps = static_cast<std::uint8_t>(std::min<std::size_t>(scan.wideGaps, 255));
  features.programText = IsProgramText(content, scan);
  if (const std::size_t fence = FenceLength(content); fence > 0) {
    features.fenceMark = content[0];
    features.fenceLength = static_cast<std::uint8_t>(std::min<std::size_t>(fence, 255));
  }
  features.pictureAlone = content.starts_with("[[") && content.ends_with("]]") &&
                          content.find("]]") == content.size() - 2;
  features.markdownBlock = OpensMarkdownBlock(content);
  // Every start of HTML opens with '<': most lines are told so without the call.
  const HtmlStart html = content[0] == '<' ? ReadHtmlStart(content) : HtmlStart::kNone;
  features.opensHtml = html == HtmlStart::kBlock;
  features.htmlTagAlone = html == HtmlStart::kAloneTag;
  if (content[0] == '*') {
    features.opensStarredHeading = OpensStarredHeading(content);
  }
  if (content.back() == '*') {
    features.closesStarredHeading = ClosesStarredHeading(content);
  }
  std::size_t textStart = listMarker;
  // A tag's gap is two blanks or a tab, which the scan counts as a gap of two columns or more: a
  // text without one, as a table's rules and most rows of code are, has no tag to look for.
  if (textStart == 0 && scan.widestGap >= 2) {
    textStart = TagTextStart(content);
  }
  if (textStart > 0 && textStart < content.size()) {
    features.hangIndent = indent + Columns(content.substr(0, textStart), countChars);
  }
}

}  // namespace linejoin
