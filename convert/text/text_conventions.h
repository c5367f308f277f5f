// What the analysis of a text finds, and the overrides a user may give in its place.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "convert/text/text_kinds.h"

namespace linejoin {

// How the letters of a text are told apart: by their UTF-8 code points, or by the bytes of a
// single-byte Cyrillic code page.
enum class Script : std::uint8_t { kUtf8, kWindows1251, kKoi8R };

// The deepest level of quoting whose lines get a wrap width of their own; deeper ones share it.
inline constexpr std::size_t kQuoteWidthLevels = 4;
// Lines indented by 1 to this many columns may get a wrap width of their own.
inline constexpr std::size_t kMarginWidthLevels = 24;

// UTF-16 and UTF-32, whose characters take more than one byte each, ASCII included.
inline bool IsWideEncoding(Encoding encoding) {
  return encoding == Encoding::kUtf16Le || encoding == Encoding::kUtf16Be ||
         encoding == Encoding::kUtf32Le || encoding == Encoding::kUtf32Be;
}

// The conventions of one text, as read from it (or forced by the user).
struct TextConventions {
  LineEnding lineEnding = LineEnding::kNone;
  Encoding encoding = Encoding::kSingleByte;
  bool byteOrderMark = false;
  CountingUnit unit = CountingUnit::kBytes;
  std::size_t width = 0;  // the wrap width in `unit`; 0 when no wrapping was found
  Layout layout = Layout::kFlush;
  Script script = Script::kUtf8;
  // How the wrapper that made the text chose its breaks: a greedy one breaks only where the next
  // word does not fit; another may end a line up to `slack` units early. `hyphenBreaks`: it also
  // breaks after the hyphen of a compound word.
  bool greedy = true;
  std::size_t slack = 0;
  bool hyphenBreaks = false;
  // It broke paths and addresses after a slash ("/dev/" + "mapper/"), to be joined without a
  // space.
  bool slashBreaks = false;
  // It broke paths after their first slash too ("in /" + "var/lock"), where a slash alone ends
  // a line far more often than one stands alone inside a line ("the / directory").
  bool loneSlashBreaks = false;
  // It broke options after their dashes ("--" + "diff-filter"), to be joined without a space.
  bool optionBreaks = false;
  // It cut words longer than a line (addresses) at the line's last column, where they run on,
  // rather than leaving them past the width.
  bool cutsLongWords = false;
  // The column past the width where it cut the lines it could not wrap (preformatted text), the
  // rest of each such line on the next; 0 where it cut none.
  std::size_t cutWidth = 0;
  // It justified its lines: every full line runs to exactly `width`, its word gaps widened.
  bool justified = false;
  // The markup of the text; the mark that opens a quoting prefix ('>', or '|' where the text
  // quotes so); and whether the text is in format=flowed, where a line that ends in a space is
  // wrapped and every other one ends where it should.
  Markup markup = Markup::kPlain;
  char quoteMark = '>';
  bool flowed = false;
  // The wrap width of quoted lines by their level, prefix included: a mail client may wrap the
  // quoted text before or after adding its prefix. 0 where a level shows none of its own.
  std::array<std::uint32_t, kQuoteWidthLevels> quotedWidths{};
  // The wrap width of unquoted lines by their indent, where a margin's prose wraps short of the
  // text's width (as a browser's dump sets its text); 0 where it does not.
  std::array<std::uint16_t, kMarginWidthLevels> marginWidths{};
  // Where nothing but the short last line marks a paragraph's end: whether a line that ends a
  // sentence before a capital ends its paragraph even when it is full, and otherwise how early
  // such a line may end and still be taken as wrapped.
  bool sentenceEndsParagraph = false;
  std::size_t sentenceSlack = 0;
  // Paragraphs are long enough that one seldom ends on its second line, full or not.
  bool secondLinesGoOn = false;
  // So are they counted without the text's headings, labels and program lines: a second line
  // goes on where the line after it goes on too.
  bool proseSecondLinesGoOn = false;
  // The text glues its opening marks to the word after them, and its closing marks and
  // punctuation to the word before: a wrapper that broke a line beside one took no space away.
  bool gluedOpenings = false;
  bool gluedClosings = false;

  // How far many of the text's lines reach, beyond the width where lines that no wrapper made
  // (code, tables, addresses, headings set apart) run past it. A line longer than both is none
  // of the wrapper's; 0 where the lengths show no more than the width.
  std::size_t reach = 0;

  friend bool operator==(const TextConventions&, const TextConventions&) = default;
};

// Where a part of a text begins: its first line's byte offset and number, from 1.
struct PartStart {
  std::uint64_t offset = 0;
  std::uint64_t line = 1;
  // The width its first wrapped lines showed where it was found; 0 where they were none a wrapper
  // made (code, a listing).
  std::uint32_t shownWidth = 0;
  friend bool operator==(const PartStart&, const PartStart&) = default;
};

// A stretch of a text wrapped otherwise than the one before it, with the conventions read from
// its own lines; the line endings and the encoding are those of the whole text.
struct TextPart {
  PartStart start;
  TextConventions conventions;
  friend bool operator==(const TextPart&, const TextPart&) = default;
};

// What the user sets on the command line; an empty value is left to the analysis.
struct UnwrapOptions {
  std::optional<std::size_t> width;
  std::optional<Layout> layout;  // kIndent, kBlank or kFlush
  std::optional<CountingUnit> unit;
  EolChoice eol = EolChoice::kKeep;
  bool dehyphenate = false;
  std::optional<Markup> markup;  // kMarkdown or kNone
};

// The wrap width of a line quoted to `depth` levels and indented by `indent` columns after its
// prefix: that of its level where it shows one (else of the nearest shallower level that does),
// of its margin where it is unquoted and its margin shows one, else the text's.
inline std::size_t WidthOfLine(const TextConventions& conventions, std::size_t depth,
                               std::size_t indent) {
  for (std::size_t level = std::min(depth, kQuoteWidthLevels); level > 0; --level) {
    if (conventions.quotedWidths[level - 1] != 0) {
      return conventions.quotedWidths[level - 1];
    }
  }
  if (depth == 0 && indent >= 1 && indent <= kMarginWidthLevels &&
      conventions.marginWidths[indent - 1] != 0) {
    return conventions.marginWidths[indent - 1];
  }
  return conventions.width;
}

// Counts of one run of the automatic mode, for --explain.
struct UnwrapStats {
  std::size_t breaksJoined = 0;
  std::size_t breaksKept = 0;
  LineEnding lineEnding = LineEnding::kNone;  // of every break the run saw
};

// The line endings of a text made of two stretches with these endings.
inline LineEnding MergedEnding(LineEnding a, LineEnding b) {
  if (a == LineEnding::kNone) {
    return b;
  }
  if (b == LineEnding::kNone || a == b) {
    return a;
  }
  return LineEnding::kMixed;
}

// Adds the counts of a part of a text, converted apart, to those of the parts before it.
inline void AddStats(UnwrapStats& total, const UnwrapStats& part) {
  total.breaksJoined += part.breaksJoined;
  total.breaksKept += part.breaksKept;
  total.lineEnding = MergedEnding(total.lineEnding, part.lineEnding);
}

// The line endings of a text with these counts of LF, CR LF and lone CR breaks.
inline LineEnding LineEndingOf(std::uint64_t lf, std::uint64_t crlf, std::uint64_t cr) {
  const int kinds = (lf > 0) + (crlf > 0) + (cr > 0);
  if (kinds == 0) {
    return LineEnding::kNone;
  }
  if (kinds > 1) {
    return LineEnding::kMixed;
  }
  return lf > 0 ? LineEnding::kLf : crlf > 0 ? LineEnding::kCrLf : LineEnding::kCr;
}

}  // namespace linejoin
