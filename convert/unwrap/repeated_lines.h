// Runs of one line repeated (blank lines, lines of one letter, empty CR or CR LF lines): how far
// such a run goes on, found many bytes at a time, so that the run is taken at once.
#pragma once

#include <cstddef>
#include <string_view>

namespace linejoin {

// How many bytes of `text` from `from` on repeat the `period` bytes before them, each the same as
// the byte `period` before it; `from` is at least `period`.
std::size_t RepeatedBytes(std::string_view text, std::size_t from, std::size_t period) noexcept;

}  // namespace linejoin
