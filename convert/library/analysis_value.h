// The analysis as the library gives it: what the automatic mode found and did, as a plain value.
#pragma once

#include "convert/text/text_conventions.h"
#include "linejoin/linejoin.h"

namespace linejoin {

// What --explain says of a text with these conventions and counts; the line endings are the
// counts', which saw every break.
Analysis ToAnalysis(const TextConventions& found, const UnwrapStats& stats);

}  // namespace linejoin
