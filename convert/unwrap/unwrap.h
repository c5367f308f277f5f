// The automatic mode on a whole text held in memory.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "convert/text/byte_sink.h"
#include "convert/text/text_conventions.h"

namespace linejoin {

// What Unwrap found and did.
struct UnwrapReport {
  TextConventions conventions;  // where the text begins: its first part's
  UnwrapStats stats;
  std::vector<TextPart> parts;  // in order; one where the text was wrapped one way throughout
};

// Analyses `text`, then unwraps it into `sink` on `threads` threads (0: as many as help): the
// whole-text form of TextAnalyzer and PartedUnwrapper.
UnwrapReport Unwrap(std::string_view text, const UnwrapOptions& options, ByteSink& sink,
                    std::size_t threads = 0);

}  // namespace linejoin
