// A quick reading of the width a short stretch of lines was wrapped at, to notice where a text
// goes on wrapped otherwise than the part it is in, at a small cost per line.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "convert/text/text_kinds.h"

namespace linejoin {

// The length, in `unit`, that all but the longest eighth of the lines of `lines` stay within,
// of the lines that a line of the same margin goes on from with a letter: where the wrapper ended
// the lines of its paragraphs. None where fewer than a few lines go on so, as in code or tables,
// or where they stay within two columns, as no wrapper's lines do (a list of letters).
std::optional<std::size_t> WindowWidth(std::string_view lines, CountingUnit unit);

}  // namespace linejoin
