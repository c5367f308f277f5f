// DescribeLine: the character classes of UTF-8 and of the Cyrillic code pages, and the scans that
// find a line's indentation, first word and last character.
#include "convert/unwrap/line_features.h"

#include <algorithm>
#include <cstring>

#include "convert/text/utf8.h"

namespace linejoin {

namespace {

enum class Kind : std::uint8_t {
  kLower,
  kUpper,
  kDigit,
  kDash,
  kBullet,
  kOpenQuote,
  kCloseQuote,
  kSentenceEnd,
  kComma,
  kSpace,
  kOther
};

Kind AsciiKind(unsigned char c) {
  if (c >= 'a' && c <= 'z') {
    return Kind::kLower;
  }
  if (c >= 'A' && c <= 'Z') {
    return Kind::kUpper;
  }
  if (c >= '0' && c <= '9') {
    return Kind::kDigit;
  }
  switch (c) {
    case ' ':
    case '\t':
      return Kind::kSpace;
    case '-':
      return Kind::kDash;
    case '*':
      return Kind::kBullet;
    case '(':
    case '[':
      return Kind::kOpenQuote;
    case ')':
    case ']':
    case '"':
    case '\'':
      return Kind::kCloseQuote;
    case '.':
    case '!':
    case '?':
    case ':':
      return Kind::kSentenceEnd;
    case ',':
    case ';':
      return Kind::kComma;
    default:
      return Kind::kOther;
  }
}

Kind CodePointKind(char32_t cp) {
  if (cp < 0x80) {
    return AsciiKind(static_cast<unsigned char>(cp));
  }
  if ((cp >= 0x430 && cp <= 0x45F) || (cp >= 0xDF && cp <= 0xFF && cp != 0xF7)) {
    return Kind::kLower;
  }
  if ((cp >= 0x400 && cp <= 0x42F) || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) {
    return Kind::kUpper;
  }
  switch (cp) {
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
      return Kind::kDash;
    case 0x2022:
    case 0x00B7:
    case 0x25CF:
    case 0x25AA:
    case 0x25E6:
    case 0x2023:
    case 0x25A0:
      return Kind::kBullet;
    case 0x00AB:
    case 0x201C:
    case 0x201E:
    case 0x2018:
    case 0x2039:
    case 0x00BF:
    case 0x00A1:
      return Kind::kOpenQuote;
    case 0x00BB:
    case 0x201D:
    case 0x2019:
    case 0x203A:
      return Kind::kCloseQuote;
    case 0x2026:
      return Kind::kSentenceEnd;
    case 0x00A0:
      return Kind::kSpace;
    default:
      // Other letters of other scripts count as letters without case.
      return cp >= 0x100 && (cp < 0x2000 || cp > 0x2BFF) ? Kind::kUpper : Kind::kOther;
  }
}

Kind Windows1251Kind(unsigned char c) {
  if (c < 0x80) {
    return AsciiKind(c);
  }
  if (c >= 0xE0 || c == 0xB8) {
    return Kind::kLower;
  }
  if (c >= 0xC0 || c == 0xA8) {
    return Kind::kUpper;
  }
  switch (c) {
    case 0x96:
    case 0x97:
      return Kind::kDash;
    case 0x95:
    case 0xB7:
      return Kind::kBullet;
    case 0xAB:
    case 0x93:
    case 0x84:
    case 0x91:
      return Kind::kOpenQuote;
    case 0xBB:
    case 0x94:
    case 0x92:
      return Kind::kCloseQuote;
    case 0x85:
      return Kind::kSentenceEnd;
    case 0xA0:
      return Kind::kSpace;
    default:
      return Kind::kOther;
  }
}

Kind Koi8RKind(unsigned char c) {
  if (c < 0x80) {
    return AsciiKind(c);
  }
  if ((c >= 0xC0 && c <= 0xDF) || c == 0xA3) {
    return Kind::kLower;
  }
  if (c >= 0xE0 || c == 0xB3) {
    return Kind::kUpper;
  }
  return c == 0x9A ? Kind::kSpace : Kind::kOther;
}

bool IsLetter(Kind kind) {
  return kind == Kind::kLower || kind == Kind::kUpper;
}

// Reads characters of one script forwards and backwards.
class Reader {
 public:
  Reader(std::string_view text, Script script) : text_(text), script_(script) {}

  // The kind of the character at byte `at`; `length` receives its size in bytes.
  Kind At(std::size_t at, std::size_t& length) const {
    const auto c = static_cast<unsigned char>(text_[at]);
    length = 1;
    switch (script_) {
      case Script::kWindows1251:
        return Windows1251Kind(c);
      case Script::kKoi8R:
        return Koi8RKind(c);
      case Script::kUtf8:
        break;
    }
    if (c < 0x80) {
      return AsciiKind(c);
    }
    // Two-byte characters (Cyrillic among them) without the general decoder.
    if (c >= 0xC2 && c < 0xE0 && at + 1 < text_.size() &&
        (static_cast<unsigned char>(text_[at + 1]) & 0xC0) == 0x80) {
      length = 2;
      return CodePointKind(static_cast<char32_t>(
          ((c & 0x1F) << 6) | (static_cast<unsigned char>(text_[at + 1]) & 0x3F)));
    }
    return CodePointKind(FirstCodePoint(text_.substr(at), length));
  }

  // The kind of the character that ends at byte `end`; `length` receives its size.
  Kind Before(std::size_t end, std::size_t& length) const {
    const auto c = static_cast<unsigned char>(text_[end - 1]);
    length = 1;
    if (script_ != Script::kUtf8 || c < 0x80) {
      return At(end - 1, length);
    }
    if (end >= 2 && (c & 0xC0) == 0x80) {
      const auto lead = static_cast<unsigned char>(text_[end - 2]);
      if (lead >= 0xC2 && lead < 0xE0) {
        return At(end - 2, length);
      }
    }
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 &&
           (static_cast<unsigned char>(text_[start]) & 0xC0) == 0x80) {
      --start;
    }
    const Kind kind = At(start, length);
    if (start + length != end) {
      length = 1;
      return Kind::kOther;
    }
    return kind;
  }

 private:
  std::string_view text_;
  Script script_;
};

// Whether a letter of `word` begins at byte `at`, or a hyphen and then a letter.
bool LetterFollows(const Reader& reader, std::string_view word, std::size_t at) {
  std::size_t length = 0;
  if (at < word.size() && word[at] == '-') {
    ++at;
  }
  return at < word.size() && IsLetter(reader.At(at, length));
}

std::uint32_t Units(std::string_view bytes, bool countChars) {
  if (!countChars) {
    return static_cast<std::uint32_t>(bytes.size());
  }
  // Words are short: counted here without a call.
  if (bytes.size() <= 16) {
    std::uint32_t continuations = 0;
    for (const char c : bytes) {
      continuations += (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    }
    return static_cast<std::uint32_t>(bytes.size()) - continuations;
  }
  return static_cast<std::uint32_t>(CountUtf8Chars(bytes));
}

bool IsBlankByte(char c) {
  return c == ' ' || c == '\t';
}

// The end of the number of at most three digits that begins at `at` of `text`: `at` itself
// where none does. Longer numbers are years and amounts, not the numbers of items or sections.
std::size_t NumberEnd(std::string_view text, std::size_t at) {
  const std::size_t from = at;
  while (at < text.size() && at - from < 3 && text[at] >= '0' && text[at] <= '9') {
    ++at;
  }
  return at;
}

// "1. ", "12) ", "a) ", "- ", "• ": a list item's marker followed by a space.
bool StartsListItem(const Reader& reader, std::string_view rest) {
  std::size_t length = 0;
  const Kind first = reader.At(0, length);
  if ((first == Kind::kBullet || first == Kind::kDash) && rest.size() > length &&
      IsBlankByte(rest[length])) {
    return true;
  }
  std::size_t at = NumberEnd(rest, 0);
  if (at == 0 && IsLetter(first) && length == 1 && rest.size() > 1 && rest[1] == ')') {
    at = 1;
  } else if (at == 0) {
    return false;
  }
  return at + 1 < rest.size() && (rest[at] == '.' || rest[at] == ')') && IsBlankByte(rest[at + 1]);
}

// "6.2. ", "12.2.1. ": the number of a section, as headings of manuals begin.
bool StartsSectionNumber(std::string_view rest) {
  std::size_t at = 0;
  std::size_t levels = 0;
  for (;;) {
    const std::size_t from = at;
    at = NumberEnd(rest, at);
    if (at == from || at >= rest.size() || rest[at] != '.') {
      return false;
    }
    ++at;
    ++levels;
    if (at < rest.size() && IsBlankByte(rest[at])) {
      return levels >= 2;
    }
  }
}

Opening OpeningOf(Kind kind) {
  switch (kind) {
    case Kind::kLower:
      return Opening::kLowercase;
    case Kind::kUpper:
      return Opening::kUppercase;
    case Kind::kDigit:
      return Opening::kDigit;
    case Kind::kDash:
      return Opening::kDash;
    case Kind::kBullet:
      return Opening::kBullet;
    case Kind::kOpenQuote:
    case Kind::kCloseQuote:
      return Opening::kQuote;
    default:
      return Opening::kOther;
  }
}

Closing ClosingOf(const Reader& reader, std::string_view content) {
  std::size_t end = content.size();
  std::size_t length = 0;
  Kind last = reader.Before(end, length);
  if (last == Kind::kDash && length == 1 && content[end - 1] == '-' && end > 1) {
    std::size_t before = 0;
    if (IsLetter(reader.Before(end - 1, before))) {
      return Closing::kHyphenAfterLetter;
    }
    // "anyway--": a dash typed as hyphens, right after a word.
    std::size_t hyphens = end;
    while (hyphens > 0 && content[hyphens - 1] == '-') {
      --hyphens;
    }
    if (end - hyphens >= 2 && hyphens > 0 && IsLetter(reader.Before(hyphens, before))) {
      return Closing::kDashAfterWord;
    }
  }
  // Closing quotation marks and brackets after the sentence's own end.
  while (last == Kind::kCloseQuote && end > length) {
    end -= length;
    last = reader.Before(end, length);
  }
  switch (last) {
    case Kind::kSentenceEnd:
      return Closing::kSentenceEnd;
    case Kind::kComma:
    case Kind::kDash:
      return Closing::kComma;
    case Kind::kLower:
    case Kind::kUpper:
    case Kind::kDigit:
      return Closing::kLetter;
    default:
      return Closing::kOther;
  }
}

// Letters, and none lowercase: "CHAPTER IV", "ГЛАВА ПЕРВАЯ".
bool IsAllCaps(const Reader& reader, std::string_view content) {
  bool letters = false;
  std::size_t length = 0;
  for (std::size_t at = 0; at < content.size(); at += length) {
    const Kind kind = reader.At(at, length);
    if (kind == Kind::kLower) {
      return false;
    }
    letters = letters || kind == Kind::kUpper;
  }
  return letters;
}

// Word processors put tab stops about four characters apart.
constexpr std::uint32_t kTabStop = 4;

// Headings are short; longer lines are not searched for lowercase letters.
constexpr std::size_t kLongestHeading = 120;

}  // namespace

bool AddIndent(std::string_view text, std::uint32_t& columns) {
  for (const char c : text) {
    if (!IsBlankByte(c)) {
      return true;
    }
    columns = c == '\t' ? (columns / kTabStop + 1) * kTabStop : columns + 1;
  }
  return false;
}

SentenceGaps CountSentenceGaps(std::string_view line, Script script) {
  SentenceGaps counts;
  const Reader reader(line, script);
  for (std::size_t at = 1; at + 1 < line.size(); ++at) {
    if (line[at] != ' ' || line[at - 1] == ' ') {
      continue;
    }
    ++counts.gaps;
    // Most words end in a letter: no sentence ends there.
    const auto last = static_cast<unsigned char>(line[at - 1]);
    const bool latin = (last | 0x20) >= 'a' && (last | 0x20) <= 'z';
    const bool cyrillic =
        script == Script::kUtf8
            ? (last & 0xC0) == 0x80 && at >= 2 && (line[at - 2] == '\xD0' || line[at - 2] == '\xD1')
            : last >= 0xC0;
    if (latin || cyrillic) {
      continue;
    }
    std::size_t length = 0;
    Kind before = reader.Before(at, length);
    for (std::size_t end = at; before == Kind::kCloseQuote && end > length;) {
      end -= length;
      before = reader.Before(end, length);
    }
    if (before == Kind::kSentenceEnd) {
      const Kind after = reader.At(at + 1, length);
      counts.sentenceEnds += after == Kind::kUpper || after == Kind::kOpenQuote;
    }
  }
  return counts;
}

void DescribeLine(std::string_view line, Script script, bool countChars, LineFeatures& features) {
  features = LineFeatures{};
  std::size_t end = line.size();
  while (end > 0 && IsBlankByte(line[end - 1])) {
    --end;
  }
  features.trailingSpace = end < line.size();
  std::size_t start = 0;
  std::uint32_t columns = 0;
  while (start < end && IsBlankByte(line[start])) {
    columns = line[start] == '\t' ? (columns / kTabStop + 1) * kTabStop : columns + 1;
    ++start;
  }
  if (start == end) {
    features.indent = columns;
    return;
  }
  features.blank = false;
  features.indent = columns;
  const std::string_view content = line.substr(start, end - start);
  features.length = columns + Units(content, countChars);

  const Reader reader(content, script);
  std::size_t length = 0;
  const Kind first = reader.At(0, length);
  features.opening = OpeningOf(first);
  // Dialogue opens with a dash and a space; "--" is a dash typed without one, inside a
  // sentence, and "-s" an option.
  if (content.starts_with("--") ||
      (first == Kind::kDash && (content.size() == length || !IsBlankByte(content[length])))) {
    features.opening = Opening::kOther;
  }
  if (features.opening == Opening::kDash) {
    // After the dash and its spaces: a lowercase word goes on with a sentence, dialogue does not.
    std::size_t at = length;
    while (at < content.size() && IsBlankByte(content[at])) {
      ++at;
    }
    std::size_t next = 0;
    features.dashBeforeLowercase = at < content.size() && reader.At(at, next) == Kind::kLower;
  }
  // Words are short: a plain loop finds their end sooner than a call would, and the first hyphen
  // on the way.
  std::size_t wordEnd = 0;
  std::size_t firstHyphen = std::string_view::npos;
  for (; wordEnd < content.size() && content[wordEnd] != ' '; ++wordEnd) {
    if (content[wordEnd] == '-' && firstHyphen == std::string_view::npos) {
      firstHyphen = wordEnd;
    }
  }
  const std::string_view word = content.substr(0, wordEnd);
  features.firstWord = Units(word, countChars);
  features.firstChunk = features.firstWord;
  // A greedy wrapper that breaks compound words does so after a hyphen with two letters before
  // it and two after it, maybe with another hyphen between them ("co-op", "jack-o-lantern", not
  // "package-2" or "debian-i18n").
  const std::size_t from = firstHyphen == std::string_view::npos ? word.size() : firstHyphen;
  for (std::size_t at = std::max<std::size_t>(2, from); at + 1 < word.size(); ++at) {
    if (word[at] != '-') {
      continue;
    }
    std::size_t last = 0;
    std::size_t next = 0;
    std::size_t before = 0;
    if (IsLetter(reader.Before(at, last)) && at > last &&
        IsLetter(reader.Before(at - last, before)) && IsLetter(reader.At(at + 1, next)) &&
        LetterFollows(reader, word, at + 1 + next)) {
      features.firstChunk = Units(word.substr(0, at + 1), countChars);
      break;
    }
  }
  features.listItem = StartsListItem(reader, content);
  features.sectionNumber = features.opening == Opening::kDigit && StartsSectionNumber(content);
  features.closing = ClosingOf(reader, content);
  features.allCaps = content.size() <= kLongestHeading && IsAllCaps(reader, content);
}

LineFeatures DescribeLine(std::string_view line, Script script, bool countChars) {
  LineFeatures features;
  DescribeLine(line, script, countChars, features);
  return features;
}

}  // namespace linejoin
