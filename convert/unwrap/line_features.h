// What the automatic mode reads off one line: its lengths, indentation, first word, and how it
// begins and ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/text/text_conventions.h"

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
  kDashAfterWord,      // "anyway--": a dash of hyphens right after a word
  kComma,              // , ; or a dash
  kLetter,
  kOther,
};

struct LineFeatures {
  bool blank = true;
  std::uint32_t indent = 0;          // leading spaces and tabs, in columns (a tab to the next 4)
  std::uint32_t length = 0;          // in the counting unit, trailing white space excluded
  std::uint32_t firstWord = 0;       // the first word's length in the counting unit
  std::uint32_t firstChunk = 0;      // up to and including a hyphen inside the first word
  bool trailingSpace = false;        // ends in spaces or tabs
  bool listItem = false;             // "- item", "1. item", "a) item", "• item"
  bool allCaps = false;              // has letters, none of them lowercase
  bool sectionNumber = false;        // "6.2. Title": opens with the number of a section
  bool opensBlock = false;           // the first line after a blank line, or more indented
  bool dashBeforeLowercase = false;  // "- все здесь": a dash that a lowercase word follows
  // Set by the reader of the lines, which knows the line before: that line is blank or ended
  // short, or there is none, so that this line begins a paragraph or a block.
  bool afterShortLine = true;
  Opening opening = Opening::kOther;
  Closing closing = Closing::kOther;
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

// Describes `line` (without its line break or a byte-order mark). `countChars` counts UTF-8
// characters instead of bytes.
LineFeatures DescribeLine(std::string_view line, Script script, bool countChars);
// The same into `features`, which it sets whole: for callers that keep the record in place.
void DescribeLine(std::string_view line, Script script, bool countChars, LineFeatures& features);

}  // namespace linejoin
