// Where lines begin in a text held in memory, for cutting it into parts at line starts. A line
// ends with LF, CR LF or a CR alone; `text` always begins at a line's start.
#pragma once

#include <cstddef>
#include <string_view>

namespace linejoin {

// The start of the first line that begins after `from`: just past the first line break at or
// after `from`, or the text's size where there is none.
std::size_t NextLineStart(std::string_view text, std::size_t from) noexcept;

// The start of the line that ends at `lineStart`, a line's start past the first; 0 for the first.
std::size_t PreviousLineStart(std::string_view text, std::size_t lineStart) noexcept;

// The start `count` lines before `lineStart`, or 0 where there are fewer.
std::size_t LinesBack(std::string_view text, std::size_t lineStart, int count) noexcept;

// The start `count` lines after `lineStart`, or the text's size where there are fewer.
std::size_t LinesForward(std::string_view text, std::size_t lineStart, int count) noexcept;

// The end of the text's last whole line break: a CR that ends the text is not one yet, since an
// LF may follow it. 0 where there is none.
std::size_t LastBreakEnd(std::string_view text) noexcept;

}  // namespace linejoin
