// FindQuotePrefix: a short scan of the line's first bytes.
#include "convert/unwrap/quote_prefix.h"

namespace linejoin {

QuotePrefix FindQuotePrefix(std::string_view line, char mark) noexcept {
  QuotePrefix prefix;
  std::size_t at = 0;
  // The first mark may be indented as Markdown's block quotes are; later ones follow closely.
  std::size_t spacesAllowed = 3;
  for (;;) {
    std::size_t next = at;
    while (next < line.size() && next - at < spacesAllowed && line[next] == ' ') {
      ++next;
    }
    if (next == line.size() || line[next] != mark || prefix.depth == kDeepestQuote) {
      break;
    }
    ++next;
    ++prefix.depth;
    if (next < line.size() && line[next] == ' ') {
      ++next;
    }
    prefix.bytes = next;
    at = next;
    spacesAllowed = 1;
  }
  return prefix;
}

}  // namespace linejoin
