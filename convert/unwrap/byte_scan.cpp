// ScanBytes: a line's text read a byte at a time, or up to sixteen bytes at a time where that
// changes nothing but the column and the run of spaces.
#include "convert/unwrap/byte_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace linejoin {

bool IsRuleByte(char c) {
  switch (c) {
    case '-':
    case '=':
    case '_':
    case '*':
    case '~':
    case '#':
    case '%':
    case '+':
    case '^':
    case '`':
    case ' ':
      return true;
    default:
      return false;
  }
}

namespace {

// The set bits of a 16-bit mask, without the processor's instruction, which not every x86-64
// has, nor the call the compiler makes instead.
std::size_t BitsSet16(unsigned mask) {
  mask -= (mask >> 1) & 0x5555;
  mask = (mask & 0x3333) + ((mask >> 2) & 0x3333);
  mask = (mask + (mask >> 4)) & 0x0F0F;
  return (mask + (mask >> 8)) & 0x1F;
}

// The scan's state between bytes, and one byte's step.
struct ByteStepper {
  std::string_view content;
  bool utf8;
  bool countChars;
  ByteScan scan;
  std::size_t run = 0;  // spaces in a row before the next byte
  std::size_t column = 0;
  std::size_t cells = 0;
  bool cellClosed = false;  // the last pass ended with a cell's bar, not at a byte to read

  // Reads the byte at `at`; returns where the next byte to read is.
  std::size_t Step(std::size_t at) {
    const char c = content[at];
    const bool continuationByte = countChars && (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    column += !continuationByte;
    if (run >= 2 && c != ' ' && c != '\t' && cells < scan.columnStarts.size()) {
      scan.columnStarts[cells++] = column - 1;
    }
    if (c == ' ') {
      scan.widestGap = std::max(scan.widestGap, ++run);
      // Two spaces after a sentence's end (and its closing quotes) are a typist's habit, not a
      // column.
      scan.wideGaps += run == 2 && !EndsSentenceBefore(content, at + 1 - run);
      return at + 1;
    }
    run = 0;
    if (c == '\t') {
      scan.widestGap = std::max<std::size_t>(scan.widestGap, 8);
      scan.ruleBytesOnly = false;
      return at + 1;
    }
    scan.bars += c == '|';
    scan.shellVariable = scan.shellVariable || (c == '$' && at + 1 < content.size() &&
                                                (content[at + 1] == '(' || content[at + 1] == '{'));
    if (utf8 && c == '\xE2' && at + 2 < content.size() &&
        (content[at + 1] == '\x94' || content[at + 1] == '\x95')) {
      scan.boxDrawing = true;
      return at + 3;
    }
    scan.ruleBytesOnly = scan.ruleBytesOnly && IsRuleByte(c);
    return at + 1;
  }

  // Passes over the characters from `at` on that would each only add a column, as a table's rules
  // and a line of underscores are drawn: box drawing, and, while the text holds rule bytes alone,
  // rule bytes other than the space. Where no run of two spaces comes before them (run < 2), none
  // of them begins a column, and after them no space precedes the next byte. Each box drawing
  // character is a column, its lead byte read and the two after it passed, as Step reads it.
  // Returns how many bytes it passed over.
  std::size_t SkipColumnsOnly(std::size_t at) {
    if (run >= 2) {
      return 0;
    }
    std::size_t end = at;
    std::size_t characters = 0;
    for (;;) {
      if (utf8 && end + 2 < content.size() && content[end] == '\xE2' &&
          (content[end + 1] == '\x94' || content[end + 1] == '\x95')) {
        scan.boxDrawing = true;
        end += 3;
        // A table's rules run on: five at a time while they do.
        while (FiveBoxDrawingAt(end)) {
          end += 15;
          characters += 5;
        }
      } else if (scan.ruleBytesOnly && end < content.size() && content[end] != ' ' &&
                 IsRuleByte(content[end])) {
        ++end;
      } else {
        break;
      }
      ++characters;
    }
    if (characters > 0) {
      column += characters;
      run = 0;
    }
    return end - at;
  }

#if defined(__SSE2__)
  // Whether five characters of box drawing, as the loop above takes them one by one, begin at
  // `at` of sixteen bytes of the text: a lead byte 0xE2 and a second byte 0x94 or 0x95 every
  // three bytes, the third passed unread. A table's rules are long runs of them.
  bool FiveBoxDrawingAt(std::size_t at) const {
    if (at + 16 > content.size() || content[at] != '\xE2') {
      return false;
    }
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(content.data() + at));
    const auto leads =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\xE2'))));
    const auto seconds = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8('\xFE')), _mm_set1_epi8('\x94'))));
    constexpr unsigned kLeads = 0x1249;    // bytes 0, 3, 6, 9, 12
    constexpr unsigned kSeconds = 0x2492;  // bytes 1, 4, 7, 10, 13
    return (leads & kLeads) == kLeads && (seconds & kSeconds) == kSeconds;
  }

  // Passes over those of the sixteen bytes at `at` that come before the first that would change
  // more than the column, the widest gap from none to one, and the spaces in a row: where the
  // text already holds a byte that is no rule byte, and no column starts at `at` (fewer than two
  // spaces before it), the bytes up to the first tab, bar, '$', lead byte of box drawing, or
  // second of two spaces in a row. Returns how many it passed over.
  // Within a run of two spaces or more, the spaces that go on with it: they only lengthen it.
  // The text's last bytes are read padded with bars, which stop the pass where the text ends.
  std::size_t SkipPlain(std::size_t at) {
    __m128i v;
    if (at + 16 <= content.size()) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(content.data() + at));
    } else {
      char padded[16];
      std::memset(padded, '|', sizeof padded);
      std::memcpy(padded, content.data() + at, content.size() - at);
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(padded));
    }
    const auto bits = [](__m128i found) { return static_cast<unsigned>(_mm_movemask_epi8(found)); };
    const unsigned spaces = bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
    if (run >= 2) {
      return LengthenGap(at, spaces);
    }
    if (scan.ruleBytesOnly) {
      return 0;
    }
    const unsigned marks = bits(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('|'))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('$')),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(utf8 ? 0xE2 : '|'))))));
    const unsigned pairs = spaces & ((spaces << 1) | static_cast<unsigned>(run));
    const unsigned notable = marks | pairs;
    const unsigned bytes = notable == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(notable));
    const bool gapOpens = bytes < 16 && ((marks >> bytes) & 1) == 0;  // the second of two spaces
    if (bytes == 0) {
      return gapOpens ? OpenGap(at, spaces) : 0;
    }
    const unsigned passed = (1u << bytes) - 1;
    if ((spaces & passed) != 0) {
      scan.widestGap = std::max<std::size_t>(scan.widestGap, 1);
    }
    run = (spaces >> (bytes - 1)) & 1;
    // Continuation bytes, 0x80 to 0xBF, are the signed bytes below -64.
    const unsigned continuations = countChars ? bits(_mm_cmplt_epi8(v, _mm_set1_epi8(-64))) : 0;
    column += bytes - BitsSet16(continuations & passed);
    return gapOpens ? bytes + OpenGap(at + bytes, spaces >> bytes) : bytes;
  }

  // A gap of spaces as a table's cells are padded, read at once. At `at`, the second of two
  // spaces in a row (run is 1), whose sixteen bytes' spaces from `at` on are `spaces`: as Step
  // reads it, it makes the run two, a wide gap unless a sentence ends before its first space, and
  // adds a column; the spaces after it only lengthen the run (LengthenGap). Returns the bytes it
  // took.
  std::size_t OpenGap(std::size_t at, unsigned spaces) {
    ++column;
    run = 2;
    scan.widestGap = std::max(scan.widestGap, run);
    scan.wideGaps += !EndsSentenceBefore(content, at - 1);
    return 1 + LengthenGap(at + 1, spaces >> 1);
  }

  // Within a run of two spaces or more (run >= 2), the spaces from `at` on, `spaces` of them
  // marked at the lowest bits, only lengthen it; the bar or box drawing after them, as a cell of a
  // table ends, begins a column and is one (CloseCell). Returns the bytes it took.
  std::size_t LengthenGap(std::size_t at, unsigned spaces) {
    const auto more = static_cast<unsigned>(__builtin_ctz(~spaces));  // 16 where all are
    run += more;
    scan.widestGap = std::max(scan.widestGap, run);
    column += more;
    return more + CloseCell(at + more);
  }

  // After a gap of two spaces or more, a bar or a character of box drawing at `at`, as Step reads
  // it: a column starts there, it adds one column, and the run of spaces ends. Any other byte, or
  // none where the text ends, is left to Step. Returns the bytes it took.
  std::size_t CloseCell(std::size_t at) {
    if (at >= content.size()) {
      return 0;
    }
    std::size_t bytes = 1;
    if (content[at] == '|') {
      ++scan.bars;
      scan.ruleBytesOnly = false;
    } else if (utf8 && content[at] == '\xE2' && at + 2 < content.size() &&
               (content[at + 1] == '\x94' || content[at + 1] == '\x95')) {
      scan.boxDrawing = true;
      bytes = 3;
    } else {
      return 0;
    }
    ++column;
    if (cells < scan.columnStarts.size()) {
      scan.columnStarts[cells++] = column - 1;
    }
    run = 0;
    cellClosed = true;
    return bytes;
  }
#else
  bool FiveBoxDrawingAt(std::size_t) const {
    return false;
  }
  std::size_t SkipPlain(std::size_t) {
    return 0;
  }
#endif
};

using Block = unsigned char __attribute__((vector_size(16)));

Block Splat(unsigned char value) {
  Block block;
  for (int i = 0; i < 16; ++i) {
    block[i] = value;
  }
  return block;
}

// The 16 bytes of `content` from `at` on, zeros past its end.
Block BlockAt(std::string_view content, std::size_t at) {
  Block block = Splat(0);
  if (at + 16 <= content.size()) {
    std::memcpy(&block, content.data() + at, 16);
  } else {
    std::memcpy(&block, content.data() + at, content.size() - at);
  }
  return block;
}

bool AnySet(Block block) {
  std::uint64_t halves[2];
  std::memcpy(halves, &block, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// Whether the text may hold a bar, a tab, a '$', box drawing (in UTF-8, where its lead byte is no
// letter) or two spaces in a row, sixteen bytes at a time: most lines of prose hold none, and
// are then read no further. The look stops at the first block that holds one, as the lines of
// tables and code do at once.
bool MayHoldStructure(std::string_view content, bool utf8) {
  const Block lead = Splat(utf8 ? 0xE2 : '|');
  for (std::size_t at = 0; at < content.size(); at += 16) {
    const Block bytes = BlockAt(content, at);
    // Each byte's neighbour before it; none before the first.
    Block before = Splat(0);
    if (at > 0) {
      before = BlockAt(content, at - 1);
    } else {
      std::memcpy(reinterpret_cast<unsigned char*>(&before) + 1, content.data(),
                  std::min<std::size_t>(15, content.size()));
    }
    const auto found =
        static_cast<Block>((bytes == Splat('|')) | (bytes == Splat('\t')) | (bytes == Splat('$')) |
                           (bytes == lead) | ((bytes == Splat(' ')) & (before == Splat(' '))));
    if (AnySet(found)) {
      return true;
    }
  }
  return false;
}

}  // namespace

ByteScan ScanBytesOneByOne(std::string_view content, bool utf8, bool countChars) {
  ByteStepper stepper{content, utf8, countChars, {}};
  for (std::size_t at = 0; at < content.size();) {
    at = stepper.Step(at);
  }
  return stepper.scan;
}

ByteScan ScanBytesInBlocks(std::string_view content, bool utf8, bool countChars) {
  ByteStepper stepper{content, utf8, countChars, {}};
  for (std::size_t at = 0; at < content.size();) {
    const std::size_t passed = stepper.SkipPlain(at);
    at += passed;
    // Short of sixteen, the byte there is one to read, or the first of a run that only adds
    // columns; after a cell's bar, it may be any, and the next pass looks at it first.
    if (passed < 16 && !std::exchange(stepper.cellClosed, false) && at < content.size()) {
      const std::size_t columnsOnly = stepper.SkipColumnsOnly(at);
      at = columnsOnly > 0 ? at + columnsOnly : stepper.Step(at);
    }
  }
  return stepper.scan;
}

ByteScan ScanBytes(std::string_view content, bool utf8, bool countChars) {
  if (IsRuleByte(content[0]) || MayHoldStructure(content, utf8)) {
    return ScanBytesInBlocks(content, utf8, countChars);
  }
  ByteScan scan;
  scan.ruleBytesOnly = false;
  scan.widestGap = 1;
  return scan;
}

}  // namespace linejoin
