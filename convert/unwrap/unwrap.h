// The automatic mode on a whole text held in memory.
#pragma once

#include <cstddef>
#include <string_view>

#include "convert/text/byte_sink.h"
#include "convert/text/text_conventions.h"

namespace linejoin {

// What Unwrap found and did.
struct UnwrapReport {
  TextConventions conventions;
  UnwrapStats stats;
};

// Analyses `text`, then unwraps it into `sink` on `threads` threads (0: as many as help): the
// whole-text form of TextAnalyzer and ParallelUnwrapper (of the Unwrapper on one thread).
UnwrapReport Unwrap(std::string_view text, const UnwrapOptions& options, ByteSink& sink,
                    std::size_t threads = 0);

}  // namespace linejoin
