// libFuzzer target: JoinLines must give the byte-at-a-time model's bytes for every input, and a
// LineJoiner fed the same input in pieces (sizes taken from the input's first byte) the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../fixed/reference_joiner.h"
#include "convert/fixed/line_joiner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  linejoin::StringSink sink;
  linejoin::JoinLines(text, sink);
  if (sink.Text() != linejoin::testing::ReferenceJoin(text)) {
    std::abort();
  }
  // Pieces of 1 to 8 bytes, their sizes cycling through the bits of the first byte.
  const unsigned pattern = size > 0 ? data[0] : 0;
  linejoin::StringSink pieces;
  linejoin::LineJoiner joiner;
  for (std::size_t at = 0, n = 0; at < size; ++n) {
    const std::size_t piece = 1 + ((pattern >> (n % 6)) & 7);
    joiner.Feed(text.substr(at, piece), pieces);
    at += piece;
  }
  joiner.Finish(pieces);
  if (pieces.Text() != sink.Text()) {
    std::abort();
  }
  return 0;
}
