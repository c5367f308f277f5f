// A fast path of DescribeLine for the lines most texts are made of: empty lines, and lines of
// prose that begin with a letter after a margin of spaces and hold none of the marks of structure.
#pragma once

#include <cstddef>
#include <string_view>

#include "convert/unwrap/line_features.h"
#include "convert/unwrap/line_scan.h"

namespace linejoin {

// Describes `line` (its break excluded) into `features` as DescribeLine would, reading its
// lengths, first word and marks off `scan`, the line's scan; returns false, leaving `features` as
// it may, where the line is not one of those this path reads. The scanner counts continuation
// bytes where the reading counts characters, and takes 0xE2 for a mark where the script is UTF-8.
bool DescribePlainLine(std::string_view line, const LineScan& scan, const LineReading& reading,
                       LineFeatures& features);

// What every line a fast path reads off its scan shares, into `features` set afresh: it is not
// blank, its text runs from `start` to `end` (the spaces and tabs after it are trailing blanks),
// and its length is the margin's and the text's, whose continuation bytes the scan counted.
void SetScannedBounds(std::string_view line, std::size_t start, std::size_t end,
                      const LineScan& scan, const LineReading& reading, LineFeatures& features);

// A reading of a line's bytes as DescribeLine's readers would make it, why it is right said in
// plain_lines.cpp; out of line, for the other fast paths, as the path of plain lines has it
// inline: whether a lowercase letter begins at `at`, a character's first byte, which tells the
// text is no capitals.
bool LowercaseLetterAt(std::string_view content, std::size_t at, Script script);

}  // namespace linejoin
