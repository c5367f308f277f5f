// The shapes of text the automatic mode is timed on, 64 MiB each: wrapped prose in UTF-8, in
// Windows-1251 and with CR LF breaks, a document, and the texts of short or long lines whose cost
// is per line or per byte rather than per word: blank lines, lines of one letter, one line without
// a break, only spaces, only CR, only CR LF, and lines of 64 KiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../tests/unwrap/wrapped_texts.h"
#include "cyrillic_text.h"
#include "document_text.h"

namespace linejoin::bench {

enum class Shape : std::int64_t {
  kProse,
  kProseWindows1251,
  kProseCrLf,
  kDocument,
  kBlankLines,
  kOneLetterLines,
  kOneLine,
  kOnlySpaces,
  kOnlyCr,
  kOnlyCrLf,
  kLines64KiB,
  kCount
};

inline constexpr const char* kShapeNames[] = {
    "prose, UTF-8, LF", "prose, Windows-1251", "prose, UTF-8, CR LF", "document, UTF-8",
    "blank lines",      "lines of one letter", "one line, no break",  "only spaces",
    "only CR",          "only CR LF",          "lines of 64 KiB"};

namespace shapes {

inline constexpr std::size_t kSize = 64 << 20;

inline std::string Repeated(std::string_view unit) {
  std::string text;
  text.reserve(kSize);
  while (text.size() + unit.size() <= kSize) {
    text += unit;
  }
  return text;
}

inline std::string Replaced(std::string text, char from, std::string_view to) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (const char c : text) {
    if (c == from) {
      out += to;
    } else {
      out += c;
    }
  }
  return out;
}

// The words of the prose in lines of `bytes`, break included, cut at any byte.
inline std::string LinesOf(const std::string& prose, std::size_t bytes) {
  const std::string words = Replaced(prose, '\n', " ");
  std::string text;
  for (std::size_t at = 0; at + bytes <= words.size(); at += bytes) {
    text.append(words, at, bytes - 1);
    text += '\n';
  }
  return text;
}

}  // namespace shapes

// The text of `shape`, made once.
inline const std::string& ShapeText(Shape shape) {
  static std::string texts[static_cast<std::size_t>(Shape::kCount)];
  std::string& text = texts[static_cast<std::size_t>(shape)];
  if (!text.empty()) {
    return text;
  }
  using namespace shapes;
  switch (shape) {
    case Shape::kProse:
      text = CyrillicWrappedText(kSize);
      break;
    case Shape::kProseWindows1251:
      text = testing::ToCodePage(ShapeText(Shape::kProse), false);
      break;
    case Shape::kProseCrLf:
      text = Replaced(ShapeText(Shape::kProse), '\n', "\r\n");
      text.resize(text.rfind('\n', kSize - 1) + 1);
      break;
    case Shape::kDocument:
      text = DocumentText(kSize);
      break;
    case Shape::kBlankLines:
      text = Repeated("\n");
      break;
    case Shape::kOneLetterLines:
      text = Repeated("a\n");
      break;
    case Shape::kOneLine:
      text = Replaced(ShapeText(Shape::kProse), '\n', " ");
      break;
    case Shape::kOnlySpaces:
      text = Repeated(" ");
      break;
    case Shape::kOnlyCr:
      text = Repeated("\r");
      break;
    case Shape::kOnlyCrLf:
      text = Repeated("\r\n");
      break;
    case Shape::kLines64KiB:
      text = LinesOf(ShapeText(Shape::kProse), 64 << 10);
      break;
    case Shape::kCount:
      break;
  }
  return text;
}

}  // namespace linejoin::bench
