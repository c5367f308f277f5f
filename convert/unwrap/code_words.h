// A word that opens a program's line rather than prose's: a break before one tells nothing of how
// the wrapper fills its lines.
#pragma once

#include <string_view>

namespace linejoin {

// The first word of `content` (a line's text from its first non-blank byte) holds a character that
// prose words do not: a call (`find_package(Qt5Core`), a variable, a name joined by underscores.
bool FirstWordLooksLikeCode(std::string_view content);

}  // namespace linejoin
