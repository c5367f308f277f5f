// DescribeLine: the scans that find a line's indentation, first word and last character.
#include "convert/unwrap/line_features.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "convert/text/utf8.h"
#include "convert/unwrap/character_kinds.h"
#include "convert/unwrap/closing_alone.h"
#include "convert/unwrap/line_shapes.h"
#include "convert/unwrap/mark_spacing.h"
#include "convert/unwrap/quote_prefix.h"
#include "convert/unwrap/space_runs.h"

namespace linejoin {

namespace {

// Whether a letter of `word` begins at byte `at`, or a hyphen and then a letter.
bool LetterFollows(const CharReader& reader, std::string_view word, std::size_t at) {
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

// The end of the number of at most three digits that begins at `at` of `text`: `at` itself
// where none does. Longer numbers are years and amounts, not the numbers of items or sections.
std::size_t NumberEnd(std::string_view text, std::size_t at) {
  const std::size_t from = at;
  while (at < text.size() && at - from < 3 && text[at] >= '0' && text[at] <= '9') {
    ++at;
  }
  return at;
}

// "6.2. ", "12.2.1. ": the number of a section that begins at `at` of `reader`'s text, as headings
// of manuals begin; "6.2._Title" where a converter writes the spaces of a link's text as
// underscores, "9.2.\u00A0Title" where it keeps the number with its title by a no-break space.
bool StartsSectionNumber(const CharReader& reader, std::size_t at) {
  const std::string_view rest = reader.Text();
  std::size_t levels = 0;
  for (;;) {
    const std::size_t from = at;
    at = NumberEnd(rest, at);
    if (at == from || at >= rest.size() || rest[at] != '.') {
      return false;
    }
    ++at;
    ++levels;
    if (at < rest.size() && (BlankBytes(reader, at) > 0 || rest[at] == '_')) {
      return levels >= 2;
    }
  }
}

Opening OpeningOf(CharKind kind) {
  switch (kind) {
    case CharKind::kLower:
      return Opening::kLowercase;
    case CharKind::kUpper:
      return Opening::kUppercase;
    case CharKind::kDigit:
      return Opening::kDigit;
    case CharKind::kDash:
      return Opening::kDash;
    case CharKind::kBullet:
      return Opening::kBullet;
    case CharKind::kOpenQuote:
    case CharKind::kCloseQuote:
      return Opening::kQuote;
    default:
      return Opening::kOther;
  }
}

// U+00B6, which Windows-1251 has as 0xB6 and KOI8-R lacks.
bool EndsWithPilcrow(const CharReader& reader, std::string_view content) {
  if (reader.IsUtf8()) {
    return content.ends_with("\xC2\xB6");
  }
  return reader.IsWindows1251() && content.back() == '\xB6';
}

}  // namespace

bool EndsWithOpeningMark(const CharReader& reader, std::string_view content) {
  const auto afterBlank = [&content](std::size_t markLength) {
    return content.size() == markLength || IsBlankByte(content[content.size() - markLength - 1]);
  };
  // Of ASCII, only brackets open; most lines end in a letter or a full stop.
  const auto last = static_cast<unsigned char>(content.back());
  if (last < 0x80) {
    return (last == '(' || last == '[') && afterBlank(1);
  }
  // A code page's letters, and in UTF-8 the Cyrillic ones, are no marks.
  const auto before =
      content.size() >= 2 ? static_cast<unsigned char>(content[content.size() - 2]) : 0;
  if (last >= 0xC0 || (reader.IsUtf8() && (before == 0xD0 || before == 0xD1))) {
    return false;
  }
  std::size_t length = 0;
  return IsOpeningMark(reader.Before(content.size(), length)) && afterBlank(length);
}

std::optional<Closing> ClosingOfLastAlone(const CharReader& reader, std::string_view content) {
  const Closing alone = ClosingOfLastCharacter(content, reader.IsUtf8());
  return alone == Closing::kOther ? std::nullopt : std::optional<Closing>(alone);
}

Closing ClosingOf(const CharReader& reader, std::string_view content) {
  std::size_t end = content.size();
  std::size_t length = 0;
  CharKind last = reader.Before(end, length);
  if (last == CharKind::kDash && length == 1 && content[end - 1] == '-' && end > 1) {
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
    if (end - hyphens <= 2 && hyphens > 0 && IsBlankByte(content[hyphens - 1])) {
      return Closing::kSpacedDashes;
    }
  }
  if (last == CharKind::kDash && length == 3 && content.substr(end - 3) == "\xE2\x80\x90" &&
      end > 3) {
    std::size_t before = 0;
    if (IsLetter(reader.Before(end - 3, before))) {
      return Closing::kTypesetHyphen;
    }
  }
  if (EndsWithPilcrow(reader, content)) {
    return Closing::kHeadingLink;
  }
  // "/usr/share/" or "https://host/": a slash that ends a word of more than itself; or one
  // alone after a space, the root, or a path broken after its first slash ("in /" + "var/lock").
  if (content[end - 1] == '/' && end >= 2) {
    return IsBlankByte(content[end - 2]) ? Closing::kLoneSlash : Closing::kSlash;
  }
  if (content[end - 1] == '^') {
    return Closing::kCaret;
  }
  // Closing quotation marks and brackets after the sentence's own end.
  while (last == CharKind::kCloseQuote && end > length) {
    end -= length;
    last = reader.Before(end, length);
  }
  switch (last) {
    case CharKind::kSentenceEnd:
      return Closing::kSentenceEnd;
    case CharKind::kComma:
    case CharKind::kDash:
      return Closing::kComma;
    case CharKind::kLower:
    case CharKind::kUpper:
    case CharKind::kDigit:
      return Closing::kLetter;
    default:
      return Closing::kOther;
  }
}

namespace {

// Whether the character at `at` of UTF-8 text is a whole one from U+2000 to U+2BFF, three bytes
// from 0xE2 0x80: the general punctuation, arrows, signs, box drawing and shapes, of which the
// reader takes none for a letter.
bool IsSignOfThreeBytes(std::string_view content, std::size_t at) {
  if (content[at] != '\xE2' || at + 2 >= content.size()) {
    return false;
  }
  const auto second = static_cast<unsigned char>(content[at + 1]);
  return second >= 0x80 && second <= 0xAF &&
         (static_cast<unsigned char>(content[at + 2]) & 0xC0) == 0x80;
}

// Of eight ASCII bytes (none from 0x80 on), the high bit of each byte from `low` to `high`: each
// byte plus 0x80 - `low` reaches 0x80 where it is `low` or more, and no sum carries into the next
// byte, as none reaches 0x100.
std::uint64_t BytesBetween(std::uint64_t eight, unsigned char low, unsigned char high) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  const std::uint64_t fromLow = eight + kOnes * (0x80 - low);
  const std::uint64_t pastHigh = eight + kOnes * (0x80 - high - 1);
  return fromLow & ~pastHigh & kHighBits;
}

// Eight bytes at `at` of `content` read at once where all are ASCII, as the rules of underscores
// and the code that most lines in capitals are not are: false where one is a lowercase letter, or
// where they are not all ASCII or `content` ends first; `letters` set where one is a capital.
// Where it reads them, the loop below, a byte at a time, would find the same.
bool EightAsciiWithoutLowercase(std::string_view content, std::size_t at, bool& read,
                                bool& letters) {
  read = false;
  if (at + 8 > content.size()) {
    return true;
  }
  std::uint64_t eight = 0;
  std::memcpy(&eight, content.data() + at, sizeof eight);
  if ((eight & 0x8080808080808080) != 0) {
    return true;
  }
  read = true;
  letters = letters || BytesBetween(eight, 'A', 'Z') != 0;
  return BytesBetween(eight, 'a', 'z') == 0;
}

// Letters, and none lowercase: "CHAPTER IV", "ГЛАВА ПЕРВАЯ". The reader's kinds decide, but for
// two kinds of character told apart by their bytes alone, as the reader reads them: ASCII, the
// same in every script, whose letters are A to Z and a to z; and in UTF-8 the signs above, which
// are no letters, so that the rules and rows of a table drawn with them are passed over unread.
// `kEightAtOnce`: runs of ASCII are read eight bytes at a time (EightAsciiWithoutLowercase).
template <bool kEightAtOnce>
bool IsAllCaps(const CharReader& reader, std::string_view content) {
  bool letters = false;
  std::size_t length = 0;
  for (std::size_t at = 0; at < content.size(); at += length) {
    const auto c = static_cast<unsigned char>(content[at]);
    length = 1;
    if (c < 0x80) {
      if constexpr (kEightAtOnce) {
        // From a sign, a digit or an underscore: a space stands between words, and after a
        // letter a lowercase one comes soon in most lines, each read sooner alone.
        const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        bool read = false;
        if (c != ' ' && !letter && !EightAsciiWithoutLowercase(content, at, read, letters)) {
          return false;
        }
        if (read) {
          length = 8;
          continue;
        }
      }
      if (c >= 'a' && c <= 'z') {
        return false;
      }
      letters = letters || (c >= 'A' && c <= 'Z');
      continue;
    }
    if (reader.IsUtf8() && IsSignOfThreeBytes(content, at)) {
      length = 3;
      continue;
    }
    const CharKind kind = reader.At(at, length);
    if (kind == CharKind::kLower) {
      return false;
    }
    letters = letters || kind == CharKind::kUpper;
  }
  return letters;
}

// The bytes of "[12]", the number a browser gives a link, where `content` opens with one and its
// text follows; 0 where it does not.
std::size_t NumberedLinkBytes(std::string_view content) {
  std::size_t digits = 1;
  while (digits < content.size() && content[digits] >= '0' && content[digits] <= '9') {
    ++digits;
  }
  const bool link = content[0] == '[' && digits > 1 && digits + 1 < content.size() &&
                    content[digits] == ']' && !IsBlankByte(content[digits + 1]);
  return link ? digits + 1 : 0;
}

// Whether `linked`, what follows a numbered link, is a note's mark and a space: "^[51] Or ...",
// as a browser sets the notes at a page's end, each linked back to where it was cited.
bool OpensNote(std::string_view linked) {
  if (!linked.starts_with("^[")) {
    return false;
  }
  const std::size_t close = linked.find(']', 2);
  return close != std::string_view::npos && close > 2 && close + 1 < linked.size() &&
         linked[close + 1] == ' ';
}

// The number that opens `content`, followed by a space: a listing's line numbers run to a few
// thousand. 0 for none.
std::uint32_t LeadingNumber(std::string_view content) {
  std::uint32_t number = 0;
  std::size_t at = 0;
  for (; at < content.size() && at < 5 && content[at] >= '0' && content[at] <= '9'; ++at) {
    number = number * 10 + static_cast<std::uint32_t>(content[at] - '0');
  }
  return at > 0 && at < content.size() && content[at] == ' ' ? number : 0;
}

// Word processors put tab stops about four characters apart.
constexpr std::uint32_t kTabStop = 4;

// "Description:", "По-умолчанию:": longer words before a colon open sentences.
constexpr std::uint32_t kLongestLabel = 16;

// Headings are short; longer lines are not searched for lowercase letters.
constexpr std::size_t kLongestHeading = 120;

}  // namespace

bool IsCapitalsHeading(const CharReader& reader, std::string_view content) {
  return content.size() <= kLongestHeading && IsAllCaps<false>(reader, content);
}

bool IsCapitalsHeadingEightAtOnce(const CharReader& reader, std::string_view content) {
  return content.size() <= kLongestHeading && IsAllCaps<true>(reader, content);
}

bool AddIndent(std::string_view text, std::uint32_t& columns) {
  // Spaces add a column each, eight at a time as one.
  const std::size_t spaces = SpacesStartingAt(text, 0);
  columns += static_cast<std::uint32_t>(spaces);
  text.remove_prefix(spaces);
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
  const CharReader reader(line, script);
  // Only the bytes that are spaces count: the others are passed over.
  for (std::size_t at = FirstSpaceFrom(line, 1); at + 1 < line.size();
       at = FirstSpaceFrom(line, at + 1)) {
    if (line[at - 1] == ' ') {
      continue;
    }
    ++counts.gaps;
    // Most words end in a letter: no sentence ends there.
    const auto last = static_cast<unsigned char>(line[at - 1]);
    const bool latin = (last | 0x20) >= 'a' && (last | 0x20) <= 'z';
    const bool cyrillic = script == Script::kUtf8 ? EndsWithUtf8Cyrillic(line, at) : last >= 0xC0;
    if (latin || cyrillic) {
      continue;
    }
    std::size_t length = 0;
    CharKind before = reader.Before(at, length);
    for (std::size_t end = at; before == CharKind::kCloseQuote && end > length;) {
      end -= length;
      before = reader.Before(end, length);
    }
    if (before == CharKind::kSentenceEnd) {
      const CharKind after = reader.At(at + 1, length);
      counts.sentenceEnds += after == CharKind::kUpper || after == CharKind::kOpenQuote;
    }
  }
  return counts;
}

std::uint32_t LastWordUnits(std::string_view content, bool oneWord, std::uint32_t firstWord,
                            bool countChars) {
  if (oneWord) {
    return firstWord;
  }
  const auto* lastSpace = static_cast<const char*>(memrchr(content.data(), ' ', content.size()));
  const auto lastStart = static_cast<std::size_t>(lastSpace - content.data()) + 1;
  return Units(content.substr(lastStart), countChars);
}

LineReading ReadingOf(const TextConventions& conventions) {
  LineReading reading;
  reading.script = conventions.script;
  reading.countChars = conventions.unit == CountingUnit::kChars;
  reading.quoteMark = conventions.markup == Markup::kNone ? '\0' : conventions.quoteMark;
  reading.lastWords = conventions.cutsLongWords;
  return reading;
}

void DescribeLine(std::string_view line, const LineReading& reading, LineFeatures& features,
                  std::size_t marginBytes, std::uint32_t marginColumns) {
  features = LineFeatures{};
  const bool countChars = reading.countChars;
  std::size_t end = SpacesEndingAt(line, line.size());
  while (end > 0 && IsBlankByte(line[end - 1])) {
    --end;
  }
  features.trailingSpace = end < line.size();
  // Markdown breaks a line where it ends in two spaces or more.
  features.hardBreak = line.size() - end >= 2 && line[end] == ' ' && line[end + 1] == ' ';
  std::size_t start = 0;
  if (reading.quoteMark != '\0') {
    const QuotePrefix prefix =
        FindQuotePrefix(line.substr(marginBytes, end - marginBytes), reading.quoteMark);
    features.quoteDepth = prefix.depth;
    start = prefix.depth > 0 ? marginBytes + prefix.bytes : prefix.bytes;
  }
  const auto prefixColumns =
      static_cast<std::uint32_t>(start > marginBytes ? marginColumns + start - marginBytes : start);
  // Spaces first, eight at a time; a browser may set a margin with tabs and no-break spaces too,
  // read a character at a time after them.
  const std::size_t spaces = SpacesFrom(line.substr(0, end), start);
  start += spaces;
  auto columns = static_cast<std::uint32_t>(spaces);
  const CharReader lineReader(line.substr(0, end), reading.script);
  for (std::size_t blank = 0; start < end && (blank = BlankBytes(lineReader, start)) > 0;) {
    columns = line[start] == '\t' ? (columns / kTabStop + 1) * kTabStop : columns + 1;
    start += blank;
  }
  features.contentStart = static_cast<std::uint32_t>(start);
  features.indent = columns;
  if (start == end) {
    return;
  }
  features.blank = false;
  const std::string_view content = line.substr(start, end - start);
  features.length = prefixColumns + columns + Units(content, countChars);
  features.hardBreak = features.hardBreak || content.back() == '\\';

  const Script script = reading.script;
  const CharReader reader(content, script);
  std::size_t length = 0;
  const CharKind first = reader.At(0, length);
  features.opening = OpeningOf(first);
  // Dialogue opens with a dash and a space; "--" is a dash typed without one, inside a
  // sentence, and "-s" an option.
  if (content.starts_with("--") ||
      (first == CharKind::kDash && (content.size() == length || !IsBlankByte(content[length])))) {
    features.opening = Opening::kOther;
  }
  if (features.opening == Opening::kDash) {
    // After the dash and its spaces: a lowercase word goes on with a sentence, dialogue does not.
    std::size_t at = length;
    while (at < content.size() && IsBlankByte(content[at])) {
      ++at;
    }
    std::size_t next = 0;
    features.dashBeforeLowercase = at < content.size() && reader.At(at, next) == CharKind::kLower;
  }
  // Words are short: a plain loop finds their end sooner than a call would, and the first hyphen
  // on the way. A longer one, as a table's rule or a path makes, is searched for its end.
  constexpr std::size_t kShortWord = 24;
  std::size_t wordEnd = 0;
  std::size_t firstHyphen = std::string_view::npos;
  const std::size_t shortEnd = std::min(content.size(), kShortWord);
  for (; wordEnd < shortEnd && content[wordEnd] != ' '; ++wordEnd) {
    if (content[wordEnd] == '-' && firstHyphen == std::string_view::npos) {
      firstHyphen = wordEnd;
    }
  }
  if (wordEnd == kShortWord) {
    wordEnd = std::min(content.find(' ', wordEnd), content.size());
    if (firstHyphen == std::string_view::npos) {
      firstHyphen = content.substr(0, wordEnd).find('-', kShortWord);
    }
  }
  const std::string_view word = content.substr(0, wordEnd);
  features.firstWord = Units(word, countChars);
  features.oneWord = wordEnd == content.size();
  features.leadingNumber = LeadingNumber(content);
  // A short capitalised word and a colon, then more: a field of a list of options or settings.
  features.opensWithLabel = features.opening == Opening::kUppercase && wordEnd < content.size() &&
                            content[wordEnd - 1] == ':' && features.firstWord >= 4 &&
                            features.firstWord <= kLongestLabel;
  features.firstChunk = features.firstWord;
  if (reading.lastWords) {
    features.lastWord =
        LastWordUnits(content, features.oneWord, features.firstWord, reading.countChars);
  }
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
  // Most lines open with a letter, and of the list markers only "x)" and an indented "o" do.
  const bool markerless = IsLetter(first) && (content.size() < 2 || content[1] != ')') &&
                          !(columns > 0 && content[0] == 'o');
  const std::size_t listMarker = markerless ? 0 : ListMarkerBytes(content, reader, columns > 0);
  features.listItem = listMarker > 0;
  ReadLineShape(content, reader, columns, countChars, listMarker, features);
  features.markdownListItem = !features.separator && OpensMarkdownListItem(content);
  // "[12]4.2. Title": a browser numbers the links of a table of contents.
  const std::size_t link = NumberedLinkBytes(content);
  features.opensWithLink = link > 0;
  features.opensNote = link > 0 && OpensNote(content.substr(link));
  features.sectionNumber = link < content.size() && content[link] >= '0' && content[link] <= '9' &&
                           StartsSectionNumber(reader, link);
  // Most lines end in a character that tells alone how they end, and that opens nothing.
  if (const std::optional<Closing> alone = ClosingOfLastAlone(reader, content)) {
    features.closing = *alone;
  } else {
    features.closing = ClosingOf(reader, content);
    features.endsWithOpeningMark = EndsWithOpeningMark(reader, content);
  }
  // An ellipsis opens a line as often as it goes on from the word before it. IsClosingMark reads
  // the first character's kind first, as `first` is: most lines open with no mark.
  const bool mayClose = first == CharKind::kCloseQuote || first == CharKind::kSentenceEnd ||
                        first == CharKind::kComma;
  features.opensWithClosingMark =
      mayClose && IsClosingMark(reader, content, 0) && !content.starts_with("\xE2\x80\xA6");
  // The capitals are read from the first character, and a lowercase one ends them.
  features.allCaps = first != CharKind::kLower && IsCapitalsHeadingEightAtOnce(reader, content);
}

LineFeatures DescribeLine(std::string_view line, Script script, bool countChars) {
  LineFeatures features;
  DescribeLine(line, LineReading{script, countChars, '>'}, features);
  return features;
}

}  // namespace linejoin
