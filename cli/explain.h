// The --explain line: what the automatic mode found in a text and what it did with its breaks.
#pragma once

#include <string>
#include <string_view>

#include "convert/run/file_conversion.h"

namespace linejoin::cli {

// "linejoin-cli: book.txt: width 72 characters, layout indent, encoding UTF-8, line endings
// CR LF; 1234 breaks joined, 456 kept" for the input `file` (named as in failure lines), without
// newline; what the report leaves empty is said to be missing. A text of parts wrapped
// differently says how many, and then on a line of its own each part: where it begins and how its
// lines were read.
std::string ExplainLine(std::string_view file, const ConversionReport& report);

// Whether the automatic mode found no wrap width in a text that has line breaks, and so joined
// none of them.
bool FoundNoWidth(const ConversionReport& report);
// "linejoin-cli: FILE: no wrap width found; nothing joined (give --width)", without newline.
std::string NoWidthLine(std::string_view file);

}  // namespace linejoin::cli
