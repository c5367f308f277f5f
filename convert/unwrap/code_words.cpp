// FirstWordLooksLikeCode: the words a program's lines open with.
#include "convert/unwrap/code_words.h"

namespace linejoin {

bool FirstWordLooksLikeCode(std::string_view content) {
  // Slashes and angle brackets open paths and placeholders in prose too, and square brackets a
  // browser's link numbers. The word is read a byte at a time: it is short, and this is asked of
  // every line the analysis reads.
  for (const char byte : content) {
    switch (byte) {
      case ' ':
      case '\t':
        return false;
      case '(':
      case ')':
      case '{':
      case '}':
      case '_':
      case '=':
      case '$':
      case '\\':
      case '`':
        return true;
      default:
        break;
    }
  }
  return false;
}

}  // namespace linejoin
