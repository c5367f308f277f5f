// FirstWordLooksLikeCode: the words a program's lines open with.
#include "convert/unwrap/code_words.h"

namespace linejoin {

bool FirstWordLooksLikeCode(std::string_view content) {
  // Slashes and angle brackets open paths and placeholders in prose too, and square brackets a
  // browser's link numbers.
  constexpr std::string_view kCodeMarks = "(){}_=$\\`";
  const std::string_view word = content.substr(0, content.find_first_of(" \t"));
  return word.find_first_of(kCodeMarks) != std::string_view::npos;
}

}  // namespace linejoin
