// What the automatic mode reads off one line: its lengths, indentation, first word, and how it
// begins and ends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "convert/text/text_conventions.h"
#include "convert/unwrap/character_kinds.h"

namespace linejoin {

// The class of the character a line begins with.
enum class Opening : std::uint8_t {
  kLowercase,  // a lowercase letter: the sentence goes on
  kUppercase,  // an uppercase letter, or a letter without case
  kDigit,
  kDash,    // a dash or a hyphen: dialogue, or a dash that wrapped to the line's start
  kBullet,  // "* ", "• " and the like
  kQuote,   // an opening quotation mark or bracket
  kOther,
};

// The class of the last character before trailing white space.
enum class Closing : std::uint8_t {
  kSentenceEnd,        // . ! ? … or a colon, maybe inside closing quotation marks or brackets
  kHyphenAfterLetter,  // "well-": a word broken after its hyphen
  kTypesetHyphen,      // "some‐": U+2010 after a letter, which typesetters break words with
  kSlash,              // "/dev/": a path or an address broken after a slash
  kLoneSlash,          // "in /": a slash alone, the root, or a path broken after its first slash
  kDashAfterWord,      // "anyway--": a dash of hyphens right after a word
  kSpacedDashes,       // "see --": one or two hyphens after a space: a spaced dash, or the dashes
                       // of an option ("--" + "diff-filter") broken off its name
  kComma,              // , ; or a dash
  kHeadingLink,        // "Title¶": the pilcrow that generators of HTML link each heading by
  kCaret,              // "see ^": the caret a browser sets before a superscript ("^[12]")
  kLetter,
  kOther,
};

struct LineFeatures {
  bool blank = true;
  std::uint8_t quoteDepth = 0;        // the marks of a quoting prefix: "> > " is 2
  std::uint16_t quoteMargin = 0;      // columns before a prefix set in to a list item's text; 0
                                      // for one at the margin
  std::uint32_t indent = 0;           // spaces and tabs after the prefix, in columns (a tab to 4)
  std::uint32_t contentStart = 0;     // bytes before the text: what a join drops of a continuation
  std::uint32_t length = 0;           // in the counting unit, prefix and indent included, trailing
                                      // white space not
  std::uint32_t hangIndent = 0;       // where a list item's or a tag's text begins, counted as
                                      // `indent` is; 0 for none
  std::uint8_t widestGap = 0;         // the longest run of spaces inside the text, at most 255
  std::uint8_t wideGaps = 0;          // its runs of two spaces or more, but after a sentence's end
  std::uint32_t leadingNumber = 0;    // "23  of control": the number a listing numbers lines by
  std::uint32_t firstWord = 0;        // the first word's length in the counting unit
  std::uint32_t firstChunk = 0;       // up to and including a hyphen inside the first word
  std::uint32_t lastWord = 0;         // the last word's length in the counting unit, after the
                                      // last space
  bool trailingSpace = false;         // ends in spaces or tabs
  bool oneWord = false;               // its text holds no space: a word, a path, an address
  bool opensWithLabel = false;        // "Default: 50": a capitalised word and a colon open it
  bool opensWithLink = false;         // "[12]Getting started": a link a browser numbered
  bool opensNote = false;             // "[44]^[51] Or ...": of those, a note at a page's end
  bool pictureAlone = false;          // "[[search dialog]]": a converter's stand-in for a picture
  bool listItem = false;              // "- item", "1. item", "a) item", "• item"
  bool markdownListItem = false;      // of those, the ones Markdown reads: "- ", "+ ", "* ", "1. "
  bool allCaps = false;               // has letters, none of them lowercase
  bool sectionNumber = false;         // "6.2. Title": opens with the number of a section
  bool opensBlock = false;            // the first line after a blank line, or more indented
  bool dashBeforeLowercase = false;   // "- все здесь": a dash that a lowercase word follows
  bool separator = false;             // no letter or digit: a rule, a separator, an underline
  bool tableRow = false;              // cells between bars, a grid table's rule, box drawing
  bool barredRow = false;             // of those, one told by its bars alone
  bool tableDelimiter = false;        // "|---|:--:|": the row under a Markdown table's header
  bool programText = false;           // a shell prompt, or a line that ends as program text does
  char fenceMark = '\0';              // '`' or '~': a fence of Markdown's code opens or closes
  std::uint8_t fenceLength = 0;       // the marks of the fence, at most 255
  bool markdownBlock = false;         // "# Title", an HTML tag, "[label]: url": Markdown's own
  bool opensHtml = false;             // of those, an HTML tag, whose block runs to a blank line
  bool htmlTagAlone = false;          // another tag alone on the line: a block after a blank line
  bool hardBreak = false;             // ends in two spaces or a backslash: Markdown's line break
  bool endsWithOpeningMark = false;   // "see («": an opening bracket or quotation mark ends it
  bool opensWithClosingMark = false;  // "), and": a closing mark or punctuation, no ellipsis
  // Where the text after each of the first gaps of two spaces or more begins, in columns from the
  // line's start: a row's later cells.
  std::array<std::uint16_t, 3> columnStarts{};
  bool opensStarredHeading = false;   // "*** 4.2. Title": a run of stars and a space open it
  bool closesStarredHeading = false;  // "Title ***", or "***" alone: a run of stars ends it
  // Set by the reader of the lines, which knows the line before: that line is blank or ended
  // short, or there is none, so that this line begins a paragraph or a block.
  bool afterShortLine = true;
  // Set by the reader of the lines too: the line is inside fenced or indented code.
  bool preformatted = false;
  // Set by the reader of the lines too: the line goes on with a cell of a table's row, under
  // where the cell's text begins on the row's first line.
  bool inCell = false;
  // Set by the reader of the lines too: the line is in a table of Markdown whose rows end in a hard
  // break, as converters from HTML end them: a row goes on to the line that ends in one.
  bool rowsEndInBreaks = false;
  // Set by the reader of the lines too: the line goes on with the header of links that opens the
  // text (link_header.h), which was one line at a width where nothing wraps.
  bool inLinkHeader = false;
  Opening opening = Opening::kOther;
  Closing closing = Closing::kOther;

  friend bool operator==(const LineFeatures&, const LineFeatures&) = default;
};

// Word gaps within a line, and how many of them end a sentence (". The").
struct SentenceGaps {
  std::uint32_t gaps = 0;
  std::uint32_t sentenceEnds = 0;
};
SentenceGaps CountSentenceGaps(std::string_view line, Script script);

// How a new sentence may begin: a capital, a quotation mark, a dash or a number.
inline bool OpensSentence(Opening opening) {
  return opening == Opening::kUppercase || opening == Opening::kQuote ||
         opening == Opening::kDash || opening == Opening::kDigit;
}

// Longer than most words: a line with this much room left was not full, whatever came next.
inline constexpr std::size_t kLongWord = 12;

// Adds the spaces and tabs at the start of `text` to `columns`, as DescribeLine counts an indent,
// tab stops going on from `columns`; returns whether anything else follows them. For a line
// handed over in parts.
bool AddIndent(std::string_view text, std::uint32_t& columns);

// How the lines of a text are read: by its script and counting unit, and which marks open a
// quoting prefix.
struct LineReading {
  Script script = Script::kUtf8;
  bool countChars = true;  // UTF-8 characters rather than bytes
  char quoteMark = '>';    // '|' where the text quotes so; 0 where no prefix is read
  // Whether `lastWord` is read: the analysis reads it, and the rules only where the text's wrapper
  // cuts long words; elsewhere it stays 0, a search of every line's end saved.
  bool lastWords = true;

  bool operator==(const LineReading&) const = default;
};

// The reading of the lines of a text with these conventions.
LineReading ReadingOf(const TextConventions& conventions);

// The length of the last word of `content` (a line's text from its first to its last non-blank
// byte), in the counting unit: after its last space, or `firstWord` where it is `oneWord`. An
// address may be long, so the space is searched for many bytes at a time.
std::uint32_t LastWordUnits(std::string_view content, bool oneWord, std::uint32_t firstWord,
                            bool countChars);

// Describes `line` (without its line break or a byte-order mark) into `features`, which it sets
// whole: callers keep the record in place. The quoting prefix is read after the line's first
// `marginBytes` bytes, spaces and tabs of `marginColumns` columns: a Markdown block quote inside a
// list item is set in to the item's text.
void DescribeLine(std::string_view line, const LineReading& reading, LineFeatures& features,
                  std::size_t marginBytes = 0, std::uint32_t marginColumns = 0);
// The same, returned; quoting prefixes of '>' are read.
LineFeatures DescribeLine(std::string_view line, Script script, bool countChars);

// How `content` ends where its last character alone tells it, as most lines end: a letter or
// digit of ASCII or ". ! ? : , ;", or a Cyrillic letter (two bytes from 0xD0 or 0xD1 in UTF-8, a
// byte from 0xC0 on in the code pages). None of them is a dash, pilcrow, slash, closing mark or
// opening one, which ClosingOf and EndsWithOpeningMark read the characters before for, so their
// kind decides as ClosingOf's last step reads it; nullopt for the others.
std::optional<Closing> ClosingOfLastAlone(const CharReader& reader, std::string_view content);

// Two of DescribeLine's readings of a line's text `content`, which begins and ends with other
// than white space and which `reader` reads: how it ends, and whether it is short and in capitals
// throughout (LineFeatures::allCaps).
Closing ClosingOf(const CharReader& reader, std::string_view content);
// An opening bracket or quotation mark after a space ends the text: "see («".
bool EndsWithOpeningMark(const CharReader& reader, std::string_view content);
bool IsCapitalsHeading(const CharReader& reader, std::string_view content);
// The same, reading runs of ASCII eight bytes at a time: for the lines DescribeLine reads, rules
// of underscores and code among them; on lines of prose the look costs more than it saves.
bool IsCapitalsHeadingEightAtOnce(const CharReader& reader, std::string_view content);

}  // namespace linejoin
