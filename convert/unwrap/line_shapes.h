// What marks a line as other than prose: rules and separators, table rows, text set in columns,
// program text, Markdown's own block starts, and where a list item's or a tag's text begins.
#pragma once

#include <string_view>

#include "convert/unwrap/character_kinds.h"
#include "convert/unwrap/line_features.h"

namespace linejoin {

// Sets the shape fields of `features` (separator, tableRow, programText, fenceMark and fenceLength,
// markdownBlock, widestGap, and hangIndent from `indent`, the columns of white space before
// `content` after any quoting prefix, and `listMarker`, the bytes ListMarkerBytes found) for the
// text of a line, `content`, which begins and ends with other than white space; `reader` reads
// `content`.
void ReadLineShape(std::string_view content, const CharReader& reader, std::uint32_t indent,
                   bool countChars, std::size_t listMarker, LineFeatures& features);

// The bytes of a list item's marker with the white space after it ("- ", "12. ", "(iv) ",
// "[3] ", and where the line is `indented`, "+ " and "o "); 0 where `content` opens with none.
std::size_t ListMarkerBytes(std::string_view content, const CharReader& reader, bool indented);

// Where the text of a tagged paragraph's first line begins in `content`: after a short first word
// and a gap of two spaces or more, as a manual page sets "-v     explain what is done". 0 for none.
std::size_t TagTextStart(std::string_view content);

// Whether `content` opens with a list item's marker that Markdown reads: "- ", "+ ", "* ", or a
// number of up to nine digits and "." or ")" before a space or tab.
bool OpensMarkdownListItem(std::string_view content);

}  // namespace linejoin
