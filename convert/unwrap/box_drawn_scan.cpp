// ScanBoxDrawnText. Why it finds what ScanBytesOneByOne finds, step by step through
// ByteStepper::Step, for the texts it takes:
// - Step reads every byte but the two after the lead byte of each character of box drawing
//   (0xE2, then 0x94 or 0x95, two bytes or more before the end), which it passes over; here those
//   are continuation bytes, so no space, lead byte or other mark hides among them, and the lead
//   bytes are those of the masks.
// - Each byte read adds a column, but a continuation byte where characters are counted: the
//   columns up to a byte are the counted bytes up to it, all bytes not passed over or, counting
//   characters, all that are no continuation bytes.
// - With no tab, '|' or '$', no tab widens a gap or ends the rules, no bar is counted and no shell
//   variable shows.
// - Each run of spaces ends at a byte that is no space, since the text ends with box drawing:
//   the widest gap is the longest run; a run of two or more is a wide gap unless one of the three
//   bytes before it ends a sentence (Step asks so at its second space); and the byte after such a
//   run begins a column while fewer than three have, at its column less one.
// - The text holds rule bytes only while every byte read that is no space and no lead byte of
//   box drawing is one; it holds box drawing, which it begins with.
#include "convert/unwrap/box_drawn_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace linejoin {

#if defined(__SSE2__)

namespace {

// One bit a byte of the text.
__extension__ using Mask = unsigned __int128;
static_assert(kLongestBoxDrawnText <= 128);

// The masks of the bytes that matter.
struct ByteMasks {
  Mask spaces = 0;
  Mask continuations = 0;
  Mask leads = 0;    // 0xE2
  Mask seconds = 0;  // 0x94 or 0x95
  Mask refused = 0;  // tab, '|', '$'
};

ByteMasks MasksOf(std::string_view content) {
  // Sixteen bits a block, gathered in words of 64, the shifts of the processor's width.
  std::uint64_t words[5][2] = {};
  const auto bits = [](__m128i found) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found)));
  };
  for (std::size_t at = 0; at < content.size(); at += 16) {
    __m128i v;
    if (at + 16 <= content.size()) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(content.data() + at));
    } else {
      char block[16] = {};  // past the text: bytes that are none of these
      std::memcpy(block, content.data() + at, content.size() - at);
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    }
    const std::size_t word = at / 64;
    const unsigned shift = at % 64;
    words[0][word] |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))) << shift;
    // Continuation bytes, 0x80 to 0xBF, are the signed bytes below -64.
    words[1][word] |= bits(_mm_cmplt_epi8(v, _mm_set1_epi8(-64))) << shift;
    words[2][word] |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\xE2'))) << shift;
    words[3][word] |=
        bits(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8('\xFE')), _mm_set1_epi8('\x94')))
        << shift;
    words[4][word] |= bits(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')),
                                                     _mm_cmpeq_epi8(v, _mm_set1_epi8('|'))),
                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('$'))))
                      << shift;
  }
  const auto mask = [&words](std::size_t which) {
    return (static_cast<Mask>(words[which][1]) << 64) | words[which][0];
  };
  return {mask(0), mask(1), mask(2), mask(3), mask(4)};
}

// The bits of the bytes before `end`, at most 127.
Mask Before(std::size_t end) {
  return (Mask{1} << end) - 1;
}

std::size_t LowestBit(Mask mask) {
  const auto low = static_cast<std::uint64_t>(mask);
  return low != 0 ? static_cast<std::size_t>(__builtin_ctzll(low))
                  : 64 + static_cast<std::size_t>(
                             __builtin_ctzll(static_cast<std::uint64_t>(mask >> 64)));
}

std::size_t BitsSet(std::uint64_t word) {
  word -= (word >> 1) & 0x5555555555555555;
  word = (word & 0x3333333333333333) + ((word >> 2) & 0x3333333333333333);
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<std::size_t>((word * 0x0101010101010101) >> 56);
}

// Most column starts lie in a row's first 64 bytes.
std::size_t BitsSet(Mask mask) {
  const auto high = static_cast<std::uint64_t>(mask >> 64);
  return BitsSet(static_cast<std::uint64_t>(mask)) + (high != 0 ? BitsSet(high) : 0);
}

}  // namespace

std::optional<ByteScan> ScanBoxDrawnText(std::string_view content, bool countChars) {
  const std::size_t size = content.size();
  // A rule goes on with box drawing, which the pass in blocks takes five characters at a time; a
  // row's first cell opens with a space.
  if (size < 4 || size > kLongestBoxDrawnText || content[3] != ' ') {
    return std::nullopt;
  }
  const ByteMasks masks = MasksOf(content);
  const Mask text = size == 128 ? ~Mask{0} : Before(size);
  const Mask leads = masks.leads & (masks.seconds >> 1) & Before(size - 2);
  const Mask passed = ((leads << 1) | (leads << 2)) & text;
  if ((masks.refused & text) != 0 || (passed & ~masks.continuations) != 0 || (leads & 1) == 0 ||
      ((leads >> (size - 3)) & 1) == 0) {
    return std::nullopt;  // a mark, box drawing cut short, or no box drawing at the text's ends
  }
  const Mask counted = text & ~(countChars ? masks.continuations : passed);
  const Mask spaces = masks.spaces & text;
  ByteScan scan;
  scan.boxDrawing = true;
  for (Mask others = text & ~passed & ~spaces & ~leads; others != 0; others &= others - 1) {
    if (!IsRuleByte(content[LowestBit(others)])) {
      scan.ruleBytesOnly = false;
      break;
    }
  }
  scan.widestGap = spaces != 0 ? 1 : 0;
  // The second space of each run of two or more.
  const Mask pairs = spaces & (spaces << 1);
  std::size_t cells = 0;
  for (Mask runs = pairs & ~(pairs << 1); runs != 0; runs &= runs - 1) {
    const std::size_t second = LowestBit(runs);
    const std::size_t from = second - 1;
    const std::size_t to = second + LowestBit(~spaces >> second);  // in the text, before its end
    scan.widestGap = std::max(scan.widestGap, to - from);
    scan.wideGaps += !EndsSentenceBefore(content, from);
    if (cells < scan.columnStarts.size()) {
      scan.columnStarts[cells++] = BitsSet(counted & Before(to + 1)) - 1;
    }
  }
  return scan;
}

#else

std::optional<ByteScan> ScanBoxDrawnText(std::string_view, bool) {
  return std::nullopt;
}

#endif

}  // namespace linejoin
