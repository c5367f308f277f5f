// The kinds of line ending, counting unit, layout, encoding, markup and written break a text may
// have, and the words in which they are reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace linejoin {

// The widest wrap width one may ask for, so that a mistyped number cannot mean something absurd.
inline constexpr std::size_t kMaxWrapWidth = 100000;

enum class LineEnding { kCrLf, kLf, kCr, kMixed, kNone };
enum class CountingUnit { kChars, kBytes };
enum class Layout { kIndent, kBlank, kFlush, kMixed };
enum class Encoding { kSingleByte, kUtf8, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be };
// How kept breaks are written: with their own bytes, or all as LF or CR LF.
enum class EolChoice { kKeep, kLf, kCrLf };
// The markup a text is written in: none found (quoting prefixes are still read), Markdown, or
// none at all because the user said so (only white space is changed, no prefix is read).
enum class Markup : std::uint8_t { kPlain, kMarkdown, kNone };

// The words of an explanation: "CR LF", "characters", "indent", "UTF-8", "markdown".
constexpr std::string_view Name(LineEnding ending) {
  switch (ending) {
    case LineEnding::kCrLf:
      return "CR LF";
    case LineEnding::kLf:
      return "LF";
    case LineEnding::kCr:
      return "CR";
    case LineEnding::kMixed:
      return "mixed";
    case LineEnding::kNone:
      return "none";
  }
  return "?";
}

constexpr std::string_view Name(CountingUnit unit) {
  return unit == CountingUnit::kChars ? "characters" : "bytes";
}

constexpr std::string_view Name(Layout layout) {
  switch (layout) {
    case Layout::kIndent:
      return "indent";
    case Layout::kBlank:
      return "blank";
    case Layout::kFlush:
      return "flush";
    case Layout::kMixed:
      return "mixed";
  }
  return "?";
}

constexpr std::string_view Name(Encoding encoding) {
  switch (encoding) {
    case Encoding::kSingleByte:
      return "single-byte";
    case Encoding::kUtf8:
      return "UTF-8";
    case Encoding::kUtf16Le:
      return "UTF-16LE";
    case Encoding::kUtf16Be:
      return "UTF-16BE";
    case Encoding::kUtf32Le:
      return "UTF-32LE";
    case Encoding::kUtf32Be:
      return "UTF-32BE";
  }
  return "?";
}

constexpr std::string_view Name(EolChoice eol) {
  switch (eol) {
    case EolChoice::kKeep:
      return "keep";
    case EolChoice::kLf:
      return "lf";
    case EolChoice::kCrLf:
      return "crlf";
  }
  return "?";
}

constexpr std::string_view Name(Markup markup) {
  switch (markup) {
    case Markup::kPlain:
      return "plain";
    case Markup::kMarkdown:
      return "markdown";
    case Markup::kNone:
      return "none";
  }
  return "?";
}

}  // namespace linejoin
