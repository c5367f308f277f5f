// How a text sets its brackets, quotation marks and punctuation: glued to the word beside them,
// or with a space between. A wrapper that breaks lines at marks (as some browsers do) leaves a
// line ending in an opening mark or beginning with a closing one where the text had no space.
#pragma once

#include <cstdint>
#include <string_view>

#include "convert/text/text_kinds.h"
#include "convert/unwrap/character_kinds.h"

namespace linejoin {

struct MarkSpacing {
  std::uint64_t gluedOpenings = 0;   // "(word", "«word"
  std::uint64_t spacedOpenings = 0;  // "( word", "« word"
  std::uint64_t gluedClosings = 0;   // "word)", "word.", "word»"
  std::uint64_t spacedClosings = 0;  // "word )", "word .", "word »"
};

// An opening bracket or quotation mark; straight quotes, which open and close alike, are none.
// Only one after a space or a line's start opens anything: "„word“" closes with the mark that
// opens in English.
inline bool IsOpeningMark(CharKind kind) {
  return kind == CharKind::kOpenQuote;
}

// A closing bracket or quotation mark at byte `at` of `text`, or punctuation that ends a word
// there (". , ; : ! ? ) ] » ”", before a space, a closing mark or the end), but not the dots of
// ".tar.gz", "./configure" or an ellipsis, which open words of their own.
bool IsClosingMark(const CharReader& reader, std::string_view text, std::size_t at);

// Adds the marks of `content` (a line's text, without its margin and trailing blanks) to
// `counts`, but for an opening mark that ends it or a closing one that begins it.
void CountMarkSpacing(std::string_view content, Script script, MarkSpacing& counts);

// Whether the text glues its marks to the words beside them: a space after an opening mark, or
// before a closing one, is rare in it.
bool GluesOpenings(const MarkSpacing& counts);
bool GluesClosings(const MarkSpacing& counts);

}  // namespace linejoin
