// The prefix that mail and news readers, and Markdown, repeat at the start of every quoted line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace linejoin {

// A quoting prefix: its '>' marks (or '|' marks, where a text quotes so) with the spaces between
// them, as "> ", "> > ", ">>" or "| ". Each mark is a level of nesting.
struct QuotePrefix {
  std::uint8_t depth = 0;  // the marks, at most kDeepestQuote
  std::size_t bytes = 0;   // the prefix's bytes, the space after its last mark included
};

inline constexpr std::uint8_t kDeepestQuote = 15;

// The quoting prefix at the start of `line`: marks of `mark`, each after at most three spaces
// (the first) or one (the others), and a space after the last. None where `line` does not begin
// with one.
QuotePrefix FindQuotePrefix(std::string_view line, char mark) noexcept;

}  // namespace linejoin
