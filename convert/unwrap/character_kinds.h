// The character classes the automatic mode reads text by, in UTF-8 and in the Cyrillic code
// pages, and a reader of characters forwards and backwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/text/text_conventions.h"
#include "convert/text/utf8.h"

namespace linejoin {

enum class CharKind : std::uint8_t {
  kLower,
  kUpper,
  kDigit,
  kDash,
  kBullet,
  kOpenQuote,
  kCloseQuote,
  kSentenceEnd,
  kComma,
  kSpace,
  kOther
};

// A space or a tab: the white space of margins and of a line's end.
inline bool IsBlankByte(char c) {
  return c == ' ' || c == '\t';
}

// A letter of ASCII, whatever the process's locale: the marks of markup and options are ASCII.
inline bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the character that ends at `end` of UTF-8 `text` is one of Cyrillic's two-byte ones
// (lead byte 0xD0 or 0xD1), which end most words of Russian prose.
inline bool EndsWithUtf8Cyrillic(std::string_view text, std::size_t end) {
  return end >= 2 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80 &&
         (text[end - 2] == '\xD0' || text[end - 2] == '\xD1');
}

inline CharKind AsciiKind(unsigned char c) {
  if (c >= 'a' && c <= 'z') {
    return CharKind::kLower;
  }
  if (c >= 'A' && c <= 'Z') {
    return CharKind::kUpper;
  }
  if (c >= '0' && c <= '9') {
    return CharKind::kDigit;
  }
  switch (c) {
    case ' ':
    case '\t':
      return CharKind::kSpace;
    case '-':
      return CharKind::kDash;
    case '*':
      return CharKind::kBullet;
    case '(':
    case '[':
      return CharKind::kOpenQuote;
    case ')':
    case ']':
    case '"':
    case '\'':
      return CharKind::kCloseQuote;
    case '.':
    case '!':
    case '?':
    case ':':
      return CharKind::kSentenceEnd;
    case ',':
    case ';':
      return CharKind::kComma;
    default:
      return CharKind::kOther;
  }
}

inline CharKind CodePointKind(char32_t cp) {
  if (cp < 0x80) {
    return AsciiKind(static_cast<unsigned char>(cp));
  }
  if ((cp >= 0x430 && cp <= 0x45F) || (cp >= 0xDF && cp <= 0xFF && cp != 0xF7)) {
    return CharKind::kLower;
  }
  if ((cp >= 0x400 && cp <= 0x42F) || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) {
    return CharKind::kUpper;
  }
  switch (cp) {
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
      return CharKind::kDash;
    case 0x2022:
    case 0x00B7:
    case 0x2023:
    case 0x2043:
    case 0x2605:  // ★, and ☆ below: list levels as browsers draw them
    case 0x2606:
      return CharKind::kBullet;
    case 0x00AB:
    case 0x201C:
    case 0x201E:
    case 0x2018:
    case 0x2039:
    case 0x00BF:
    case 0x00A1:
      return CharKind::kOpenQuote;
    case 0x00BB:
    case 0x201D:
    case 0x2019:
    case 0x203A:
      return CharKind::kCloseQuote;
    case 0x2026:
      return CharKind::kSentenceEnd;
    case 0x00A0:
      return CharKind::kSpace;
    default:
      // The geometric shapes, as browsers draw the bullets of list levels: ■ □ ▪ ● ○ ◦ ◆ ◇.
      if (cp >= 0x25A0 && cp <= 0x25FF) {
        return CharKind::kBullet;
      }
      // Other letters of other scripts count as letters without case.
      return cp >= 0x100 && (cp < 0x2000 || cp > 0x2BFF) ? CharKind::kUpper : CharKind::kOther;
  }
}

inline CharKind Windows1251Kind(unsigned char c) {
  if (c < 0x80) {
    return AsciiKind(c);
  }
  if (c >= 0xE0 || c == 0xB8) {
    return CharKind::kLower;
  }
  if (c >= 0xC0 || c == 0xA8) {
    return CharKind::kUpper;
  }
  switch (c) {
    case 0x96:
    case 0x97:
      return CharKind::kDash;
    case 0x95:
    case 0xB7:
      return CharKind::kBullet;
    case 0xAB:
    case 0x93:
    case 0x84:
    case 0x91:
      return CharKind::kOpenQuote;
    case 0xBB:
    case 0x94:
    case 0x92:
      return CharKind::kCloseQuote;
    case 0x85:
      return CharKind::kSentenceEnd;
    case 0xA0:
      return CharKind::kSpace;
    default:
      return CharKind::kOther;
  }
}

inline CharKind Koi8RKind(unsigned char c) {
  if (c < 0x80) {
    return AsciiKind(c);
  }
  if ((c >= 0xC0 && c <= 0xDF) || c == 0xA3) {
    return CharKind::kLower;
  }
  if (c >= 0xE0 || c == 0xB3) {
    return CharKind::kUpper;
  }
  return c == 0x9A ? CharKind::kSpace : CharKind::kOther;
}

inline bool IsLetter(CharKind kind) {
  return kind == CharKind::kLower || kind == CharKind::kUpper;
}

// Reads characters of one script forwards and backwards.
class CharReader {
 public:
  CharReader(std::string_view text, Script script) : text_(text), script_(script) {}

  std::string_view Text() const noexcept { return text_; }
  bool IsUtf8() const noexcept { return script_ == Script::kUtf8; }
  bool IsWindows1251() const noexcept { return script_ == Script::kWindows1251; }

  // The kind of the character at byte `at`; `length` receives its size in bytes.
  CharKind At(std::size_t at, std::size_t& length) const {
    const auto c = static_cast<unsigned char>(text_[at]);
    length = 1;
    switch (script_) {
      case Script::kWindows1251:
        return Windows1251Kind(c);
      case Script::kKoi8R:
        return Koi8RKind(c);
      case Script::kUtf8:
        break;
    }
    if (c < 0x80) {
      return AsciiKind(c);
    }
    // Two-byte characters (Cyrillic among them) without the general decoder.
    if (c >= 0xC2 && c < 0xE0 && at + 1 < text_.size() &&
        (static_cast<unsigned char>(text_[at + 1]) & 0xC0) == 0x80) {
      length = 2;
      return CodePointKind(static_cast<char32_t>(
          ((c & 0x1F) << 6) | (static_cast<unsigned char>(text_[at + 1]) & 0x3F)));
    }
    return CodePointKind(FirstCodePoint(text_.substr(at), length));
  }

  // The kind of the character that ends at byte `end`; `length` receives its size.
  CharKind Before(std::size_t end, std::size_t& length) const {
    const auto c = static_cast<unsigned char>(text_[end - 1]);
    length = 1;
    if (script_ != Script::kUtf8 || c < 0x80) {
      return At(end - 1, length);
    }
    if (end >= 2 && (c & 0xC0) == 0x80) {
      const auto lead = static_cast<unsigned char>(text_[end - 2]);
      if (lead >= 0xC2 && lead < 0xE0) {
        return At(end - 2, length);
      }
    }
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 &&
           (static_cast<unsigned char>(text_[start]) & 0xC0) == 0x80) {
      --start;
    }
    const CharKind kind = At(start, length);
    if (start + length != end) {
      length = 1;
      return CharKind::kOther;
    }
    return kind;
  }

 private:
  std::string_view text_;
  Script script_;
};

// The bytes of the space, tab or no-break space at `at`; 0 where another character stands there.
inline std::size_t BlankBytes(const CharReader& reader, std::size_t at) {
  const char c = reader.Text()[at];
  if (c == ' ' || c == '\t') {
    return 1;
  }
  if (static_cast<unsigned char>(c) < 0x80) {
    return 0;
  }
  std::size_t length = 0;
  return reader.At(at, length) == CharKind::kSpace ? length : 0;
}

}  // namespace linejoin
