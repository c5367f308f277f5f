// The scan of a text drawn with box drawing, a table's row or rule, read off masks of its bytes
// at once: the pass in blocks reads each of its cells in two or three steps.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "convert/unwrap/byte_scan.h"

namespace linejoin {

inline constexpr std::size_t kLongestBoxDrawnText = 128;

// The scan ScanBytesOneByOne makes of `content` as UTF-8, where `content` begins and ends with a
// character of box drawing, is at most kLongestBoxDrawnText bytes, holds no tab, '|' or '$', and
// each character of box drawing in it has a continuation byte third; none for any other text.
std::optional<ByteScan> ScanBoxDrawnText(std::string_view content, bool countChars);

}  // namespace linejoin
