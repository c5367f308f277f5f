// What the analysis of a text finds, and the overrides a user may give in its place.
#pragma once

#include <cstddef>
#include <optional>

namespace linejoin {

enum class LineEnding { kCrLf, kLf, kCr, kMixed, kNone };
enum class CountingUnit { kChars, kBytes };
enum class Layout { kIndent, kBlank, kFlush, kMixed };
enum class Encoding { kSingleByte, kUtf8, kUtf16Le, kUtf16Be };
// How kept breaks are written: with their own bytes, or all as LF or CR LF.
enum class EolChoice { kKeep, kLf, kCrLf };

// The conventions of one text, as read from it (or forced by the user).
struct TextConventions {
  LineEnding lineEnding = LineEnding::kNone;
  Encoding encoding = Encoding::kSingleByte;
  bool byteOrderMark = false;
  CountingUnit unit = CountingUnit::kBytes;
  std::size_t width = 0;  // the wrap width in `unit`; 0 when no wrapping was found
  Layout layout = Layout::kFlush;

  friend bool operator==(const TextConventions&, const TextConventions&) = default;
};

// What the user sets on the command line; an empty value is left to the analysis.
struct UnwrapOptions {
  std::optional<std::size_t> width;
  std::optional<Layout> layout;  // kIndent, kBlank or kFlush
  std::optional<CountingUnit> unit;
  EolChoice eol = EolChoice::kKeep;
  bool dehyphenate = false;
};

// Counts of one run of the automatic mode, for --explain.
struct UnwrapStats {
  std::size_t breaksJoined = 0;
  std::size_t breaksKept = 0;
};

}  // namespace linejoin
