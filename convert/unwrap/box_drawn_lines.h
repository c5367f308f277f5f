// A fast path of DescribeLine for the lines of tables drawn with box drawing: their rules and rows,
// which begin and end with it.
#pragma once

#include <string_view>

#include "convert/unwrap/line_features.h"
#include "convert/unwrap/line_scan.h"

namespace linejoin {

// Describes `line` (its break excluded) into `features` as DescribeLine would, reading its
// margin, lengths and first word off `scan`, the line's scan, where the text is UTF-8 and, after a
// margin of spaces, begins and ends with a character of box drawing (U+2500 to U+257F) and holds
// no hyphen in its first word; returns false, leaving `features` as it may, for any other line.
bool DescribeBoxDrawnLine(std::string_view line, const LineScan& scan, const LineReading& reading,
                          LineFeatures& features);

}  // namespace linejoin
