// A fast path of DescribeLine for the lines most texts are made of: empty lines, and lines of
// prose that begin with a letter after a margin of spaces and hold none of the marks of structure.
#pragma once

#include <cstddef>
#include <string_view>

#include "convert/unwrap/byte_index.h"
#include "convert/unwrap/line_features.h"

namespace linejoin {

// Describes `line` (its break excluded) into `features` as DescribeLine would, reading its
// lengths, first word and marks off `index`, where it begins at `at`; returns false, leaving
// `features` as it may, where the line is not one of those this path reads, and for a line the
// index does not cover. `index` indexes continuation bytes where the reading counts characters,
// and the lead byte 0xE2 among the marks where the script is UTF-8.
bool DescribePlainLine(std::string_view line, std::size_t at, const ByteIndex& index,
                       const LineReading& reading, LineFeatures& features);

}  // namespace linejoin
