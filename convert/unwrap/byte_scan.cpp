// ScanBytes: a line's text read a byte at a time, or sixteen bytes at a time where that changes
// nothing but the column.
#include "convert/unwrap/byte_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// Whether one of the three bytes before `end` ends a sentence.
bool EndsSentenceBefore(std::string_view content, std::size_t end) {
  for (std::size_t at = end; at > 0 && at + 3 > end; --at) {
    const char c = content[at - 1];
    if (c == '.' || c == '!' || c == '?' || c == ':') {
      return true;
    }
  }
  return false;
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

#if defined(__SSE2__)
  // Passes over the sixteen bytes at `at` where no byte of them would change more than the
  // column, the widest gap from none to one, and the spaces in a row: where the text already
  // holds a byte that is no rule byte, no column starts at the first of them (fewer than two
  // spaces before it), and they hold no tab, bar, '$', lead byte of box drawing, nor the second
  // of two spaces in a row. Returns whether it did.
  bool SkipBlock(std::size_t at) {
    if (scan.ruleBytesOnly || run >= 2 || at + 16 > content.size()) {
      return false;
    }
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(content.data() + at));
    const auto bits = [](__m128i found) { return static_cast<unsigned>(_mm_movemask_epi8(found)); };
    const unsigned spaces = bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
    const unsigned marks = bits(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('|'))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('$')),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(utf8 ? 0xE2 : '|'))))));
    const unsigned pairs = spaces & ((spaces << 1) | static_cast<unsigned>(run));
    if ((marks | pairs) != 0) {
      return false;
    }
    if (spaces != 0) {
      scan.widestGap = std::max<std::size_t>(scan.widestGap, 1);
    }
    run = spaces >> 15;
    // Continuation bytes, 0x80 to 0xBF, are the signed bytes below -64.
    const unsigned continuations = countChars ? bits(_mm_cmplt_epi8(v, _mm_set1_epi8(-64))) : 0;
    column += 16 - static_cast<std::size_t>(__builtin_popcount(continuations));
    return true;
  }
#else
  bool SkipBlock(std::size_t) {
    return false;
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
// are then read no further.
bool MayHoldStructure(std::string_view content, bool utf8) {
  const Block lead = Splat(utf8 ? 0xE2 : '|');
  Block found = Splat(0);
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
    found |=
        static_cast<Block>((bytes == Splat('|')) | (bytes == Splat('\t')) | (bytes == Splat('$')) |
                           (bytes == lead) | ((bytes == Splat(' ')) & (before == Splat(' '))));
  }
  return AnySet(found);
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
    at = stepper.SkipBlock(at) ? at + 16 : stepper.Step(at);
  }
  return stepper.scan;
}

ByteScan ScanBytes(std::string_view content, bool utf8, bool countChars) {
  if (MayHoldStructure(content, utf8) || IsRuleByte(content[0])) {
    return ScanBytesInBlocks(content, utf8, countChars);
  }
  ByteScan scan;
  scan.ruleBytesOnly = false;
  scan.widestGap = 1;
  return scan;
}

}  // namespace linejoin
