// The transform: wrapped line breaks become spaces, every other byte is copied.
#pragma once

#include <cstddef>
#include <string_view>

#include "convert/byte_sink.h"
#include "convert/memory_stream.h"

namespace linejoin {

// A line is joined to the next when its count of bytes exceeds this.
inline constexpr std::size_t kJoinThreshold = 60;

// Copies text to sink in one pass. A line break (CR LF, or a CR alone) that ends a line whose
// LineCount exceeds kJoinThreshold becomes one space, unless the next line begins with a space;
// a break that ends the text is dropped; every other byte is copied unchanged. Failures raised by
// the sink pass through.
void JoinLines(std::string_view text, ByteSink& sink);

// The same over source, from its position to its end; leaves the position at the end.
void JoinLines(TMemoryStream& source, ByteSink& sink);

}  // namespace linejoin
