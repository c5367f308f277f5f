// A fast path of DescribeLine for the items of the lists most documents bullet with a star: "* "
// and then a line of prose.
#pragma once

#include <string_view>

#include "convert/unwrap/line_features.h"
#include "convert/unwrap/line_scan.h"

namespace linejoin {

// Describes `line` (its break excluded) into `features` as DescribeLine would, reading it off
// `scan`, the line's scan, where it is a margin of spaces, a star, one space, a letter, and then
// text that holds no mark of the scan nor two spaces in a row; returns false, leaving `features`
// as it may, for any other line. Such a line is a list item, never a plain line of prose.
bool DescribeStarredItem(std::string_view line, const LineScan& scan, const LineReading& reading,
                         LineFeatures& features);

// The same, where `line` opens with a star after its margin, so that the other lines that are
// not plain, most of those asked, are told without the call.
inline bool DescribeIfStarredItem(std::string_view line, const LineScan& scan,
                                  const LineReading& reading, LineFeatures& features) {
  return scan.facts && scan.textStart - scan.begin < line.size() &&
         line[scan.textStart - scan.begin] == '*' &&
         DescribeStarredItem(line, scan, reading, features);
}

}  // namespace linejoin
