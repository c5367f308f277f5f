// How a line ends where its last character tells it alone, as most lines of prose end: read off
// that character's bytes, before any reading of the characters before it.
#pragma once

#include <string_view>

#include "convert/unwrap/character_kinds.h"
#include "convert/unwrap/line_features.h"

namespace linejoin {

// ClosingOf reads as itself alone: a letter or digit of ASCII, a Cyrillic letter (two bytes from
// 0xD0 or 0xD1 in UTF-8, a byte from 0xC0 on in the code pages), or ". ! ? : , ;". None of them
// is a dash, a slash or a closing mark, which send ClosingOf to the characters before; so the
// kind of the last character decides, as ClosingOf's last step reads it. Otherwise kOther, and
// ClosingOf reads the line. `content` is not empty.
inline Closing ClosingOfLastCharacter(std::string_view content, bool utf8) {
  const auto last = static_cast<unsigned char>(content.back());
  switch (AsciiKind(last)) {
    case CharKind::kLower:
    case CharKind::kUpper:
    case CharKind::kDigit:
      return Closing::kLetter;
    case CharKind::kSentenceEnd:
      return Closing::kSentenceEnd;
    case CharKind::kComma:
      return Closing::kComma;
    default:
      break;
  }
  if (!utf8) {
    return last >= 0xC0 ? Closing::kLetter : Closing::kOther;
  }
  return EndsWithUtf8Cyrillic(content, content.size()) ? Closing::kLetter : Closing::kOther;
}

}  // namespace linejoin
