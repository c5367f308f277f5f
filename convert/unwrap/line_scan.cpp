// LineScanner: one pass over a line's bytes with SSE2 vectors, or AVX2 ones where the processor
// has them; a byte at a time elsewhere, and where the tests ask. Each way finds the same facts.
#include "convert/unwrap/line_scan.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LINEJOIN_X86 1
#endif

namespace linejoin {

namespace {

constexpr unsigned char kUtf8Lead = 0xE2;

// The bytes of 64 as bit masks, a bit a byte from the lowest.
struct Masks {
  std::uint64_t breaks = 0;
  std::uint64_t spaces = 0;
  std::uint64_t continuations = 0;
  std::uint64_t marks = 0;
};

// The set bits of a word, without the processor's instruction, which not every x86-64 has.
std::size_t PopCount64(std::uint64_t word) noexcept {
  word -= (word >> 1) & 0x5555555555555555;
  word = (word & 0x3333333333333333) + ((word >> 2) & 0x3333333333333333);
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<std::size_t>((word * 0x0101010101010101) >> 56);
}

// The words of a line whose masks are kept for reading its facts.
constexpr std::size_t kWordsRead = LineScan::kFactsBytes / 64;

// The masks of the words of a line whose facts are read, with the bytes of each word that belong
// to the line.
struct WordMasks {
  std::uint64_t spaces[kWordsRead];
  std::uint64_t continuations[kWordsRead];
  std::uint64_t marks[kWordsRead];
  std::uint64_t inLine[kWordsRead];

  void Keep(std::size_t word, const Masks& masks, std::uint64_t valid) noexcept {
    spaces[word] = masks.spaces & valid;
    continuations[word] = masks.continuations & valid;
    marks[word] = masks.marks & valid;
    inLine[word] = valid;
  }
};

// The facts of the line from `from` to its break at `end`, off the masks of its first `words`
// words, which hold no byte after its end.
template <class Vectors>
[[gnu::always_inline]] inline void ReadFacts(const WordMasks& masks, std::size_t words,
                                             std::size_t from, std::size_t end, bool counting,
                                             LineScan& scan) {
  scan.begin = from;
  scan.end = end;
  scan.facts = true;
  std::size_t textStart = LineScan::kNone;
  std::size_t firstSpace = LineScan::kNone;
  std::size_t firstMarked = LineScan::kNone;
  std::size_t count = 0;
  std::size_t wordCount = 0;
  std::uint64_t spaceBefore = 0;  // the byte before the word is a space
  for (std::size_t w = 0; w < words; ++w) {
    const std::size_t at = from + 64 * w;
    const std::uint64_t spaces = masks.spaces[w];
    // The masks hold no byte after the line's end: only the text's start is cut off them.
    std::uint64_t text = ~std::uint64_t{0};
    if (textStart == LineScan::kNone) {
      const std::uint64_t others = ~spaces & masks.inLine[w];
      if (others == 0) {
        spaceBefore = 1;
        continue;
      }
      const int bit = __builtin_ctzll(others);
      textStart = at + static_cast<std::size_t>(bit);
      text &= ~((std::uint64_t{1} << bit) - 1);
    }
    // The second of two spaces in a row: its first lies in the text too, since the text's first
    // byte is no space.
    const std::uint64_t pairs = spaces & ((spaces << 1) | spaceBefore);
    spaceBefore = spaces >> 63;
    const std::uint64_t marked = (masks.marks[w] | pairs) & text;
    if (firstMarked == LineScan::kNone && marked != 0) {
      firstMarked = at + static_cast<std::size_t>(__builtin_ctzll(marked));
    }
    const std::uint64_t textSpaces = spaces & text;
    if (firstSpace == LineScan::kNone && textSpaces != 0) {
      const int bit = __builtin_ctzll(textSpaces);
      firstSpace = at + static_cast<std::size_t>(bit);
      if (counting) {
        wordCount =
            count + Vectors::PopCount(masks.continuations[w] & ((std::uint64_t{1} << bit) - 1));
      }
    }
    if (counting) {
      count += Vectors::PopCount(masks.continuations[w]);
    }
  }
  scan.textStart = textStart == LineScan::kNone ? end : textStart;
  scan.firstSpace = firstSpace == LineScan::kNone ? end : firstSpace;
  scan.firstMarked = firstMarked == LineScan::kNone ? end : firstMarked;
  scan.continuations = count;
  scan.wordContinuations = firstSpace == LineScan::kNone ? count : wordCount;
}

// Where the break of a long line is, looked for from `at` on: the piece's size where it has none.
template <class Vectors>
std::size_t LongLineEnd(const Vectors& vectors, std::string_view piece, std::size_t at) {
  for (; at + 64 <= piece.size(); at += 64) {
    const std::uint64_t breaks = vectors.Breaks(piece.data() + at);
    if (breaks != 0) {
      return at + static_cast<std::size_t>(__builtin_ctzll(breaks));
    }
  }
  if (at < piece.size()) {
    // The piece's last bytes, padded with NUL, which is no break.
    char padded[64] = {};
    std::memcpy(padded, piece.data() + at, piece.size() - at);
    const std::uint64_t breaks =
        vectors.Breaks(padded) & ((std::uint64_t{1} << (piece.size() - at)) - 1);
    if (breaks != 0) {
      return at + static_cast<std::size_t>(__builtin_ctzll(breaks));
    }
  }
  return piece.size();
}

// The scan of the line at `from`: first the masks of its bytes, 64 at a time, as
// Vectors::Classify gives them, up to its break; then its facts off the masks. Flattened into
// each caller, which says what the processor has. The vectors of the bytes compared with are
// made once a line, not once a word.
template <class Vectors>
inline void ScanLine(std::string_view piece, std::size_t from, bool counting, bool utf8Marks,
                     LineScan& scan) {
  const std::size_t size = piece.size();
  const Vectors vectors(utf8Marks);
  WordMasks kept;
  std::size_t words = 0;
  // Most lines end within their first two words: with both in the piece, their facts are read
  // off masks of their own, of a number of words the compiler knows, so that it holds them in
  // registers rather than in memory and unrolls the reading.
  if (from + 128 <= size) {
    WordMasks near;
    const Masks first = vectors.Classify(piece.data() + from);
    if (first.breaks != 0) {
      const int bit = __builtin_ctzll(first.breaks);
      near.Keep(0, first, (std::uint64_t{1} << bit) - 1);
      ReadFacts<Vectors>(near, 1, from, from + static_cast<std::size_t>(bit), counting, scan);
      return;
    }
    const Masks second = vectors.Classify(piece.data() + from + 64);
    if (second.breaks != 0) {
      const int bit = __builtin_ctzll(second.breaks);
      near.Keep(0, first, ~std::uint64_t{0});
      near.Keep(1, second, (std::uint64_t{1} << bit) - 1);
      ReadFacts<Vectors>(near, 2, from, from + 64 + static_cast<std::size_t>(bit), counting, scan);
      return;
    }
    kept.Keep(0, first, ~std::uint64_t{0});
    kept.Keep(1, second, ~std::uint64_t{0});
    words = 2;
  }
  std::size_t end = size;
  for (std::size_t at = from + 64 * words; at < size; at += 64) {
    if (words == kWordsRead) {
      // A long line, whose facts are not read: DescribeLine reads it.
      scan.begin = from;
      scan.end = LongLineEnd(vectors, piece, at);
      scan.facts = false;
      return;
    }
    Masks masks;
    std::uint64_t valid = ~std::uint64_t{0};
    if (at + 64 <= size) {
      masks = vectors.Classify(piece.data() + at);
    } else {
      // The piece's last bytes, padded with NUL, which is of no class.
      char padded[64] = {};
      std::memcpy(padded, piece.data() + at, size - at);
      masks = vectors.Classify(padded);
      valid = (std::uint64_t{1} << (size - at)) - 1;
    }
    const std::uint64_t breaks = masks.breaks & valid;
    if (breaks != 0) {
      const int bit = __builtin_ctzll(breaks);
      end = at + static_cast<std::size_t>(bit);
      valid = (std::uint64_t{1} << bit) - 1;
    }
    if (words < kWordsRead) {
      kept.Keep(words, masks, valid);
    }
    ++words;
    if (breaks != 0) {
      break;
    }
  }
  ReadFacts<Vectors>(kept, words, from, end, counting, scan);
}

#if LINEJOIN_X86

// The bytes the vectors compare with, 32 of each, read from memory through a pointer whose
// target the compiler is not shown: knowing the bytes, it would make each vector again from its
// byte, a few instructions, for every line and in every word.
struct alignas(32) Splats {
  struct alignas(32) Row {
    char bytes[32];
  };
  Row lf, cr, space, belowLead, bar, tab, dollar, utf8Lead;
};

constexpr Splats::Row RowOf(char byte) {
  Splats::Row row{};
  for (char& b : row.bytes) {
    b = byte;
  }
  return row;
}

// Continuation bytes, 0x80 to 0xBF, are the signed bytes below -64.
constexpr Splats kSplats{RowOf('\n'), RowOf('\r'), RowOf(' '), RowOf(-64),
                         RowOf('|'),  RowOf('\t'), RowOf('$'), RowOf(static_cast<char>(kUtf8Lead))};

const Splats& OpaqueSplats() noexcept {
  const Splats* splats = &kSplats;
  __asm__("" : "+r"(splats));
  return *splats;
}

#define LINEJOIN_AVX2 __attribute__((target("avx2,popcnt")))

struct Sse2 {
  static __m128i Load(const Splats::Row& row) noexcept {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(row.bytes));
  }
  explicit Sse2(bool utf8Marks) noexcept
      : splats(OpaqueSplats()), lead(Load(utf8Marks ? splats.utf8Lead : splats.bar)) {}
  const Splats& splats;
  const __m128i lf = Load(splats.lf);
  const __m128i cr = Load(splats.cr);
  const __m128i space = Load(splats.space);
  const __m128i belowLead = Load(splats.belowLead);
  const __m128i bar = Load(splats.bar);
  const __m128i tab = Load(splats.tab);
  const __m128i dollar = Load(splats.dollar);
  const __m128i lead;

  static std::uint64_t Bits(__m128i found, unsigned quarter) noexcept {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found)))
           << (16 * quarter);
  }
  Masks Classify(const char* bytes) const noexcept {
    Masks masks;
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * quarter));
      masks.breaks |= Bits(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), quarter);
      masks.spaces |= Bits(_mm_cmpeq_epi8(v, space), quarter);
      masks.continuations |= Bits(_mm_cmplt_epi8(v, belowLead), quarter);
      masks.marks |=
          Bits(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, bar), _mm_cmpeq_epi8(v, tab)),
                            _mm_or_si128(_mm_cmpeq_epi8(v, dollar), _mm_cmpeq_epi8(v, lead))),
               quarter);
    }
    return masks;
  }
  std::uint64_t Breaks(const char* bytes) const noexcept {
    std::uint64_t breaks = 0;
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * quarter));
      breaks |= Bits(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), quarter);
    }
    return breaks;
  }
  static std::size_t PopCount(std::uint64_t word) noexcept { return PopCount64(word); }
};

struct Avx2 {
  LINEJOIN_AVX2 static __m256i Load(const Splats::Row& row) noexcept {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(row.bytes));
  }
  LINEJOIN_AVX2 explicit Avx2(bool utf8Marks) noexcept
      : splats(OpaqueSplats()),
        lf(Load(splats.lf)),
        cr(Load(splats.cr)),
        space(Load(splats.space)),
        belowLead(Load(splats.belowLead)),
        bar(Load(splats.bar)),
        tab(Load(splats.tab)),
        dollar(Load(splats.dollar)),
        lead(Load(utf8Marks ? splats.utf8Lead : splats.bar)) {}
  const Splats& splats;
  const __m256i lf;
  const __m256i cr;
  const __m256i space;
  const __m256i belowLead;
  const __m256i bar;
  const __m256i tab;
  const __m256i dollar;
  const __m256i lead;

  LINEJOIN_AVX2 static std::uint64_t Bits(__m256i found, unsigned half) noexcept {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(found)))
           << (32 * half);
  }
  LINEJOIN_AVX2 Masks Classify(const char* bytes) const noexcept {
    Masks masks;
    for (unsigned half = 0; half < 2; ++half) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * half));
      masks.breaks |=
          Bits(_mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, cr)), half);
      masks.spaces |= Bits(_mm256_cmpeq_epi8(v, space), half);
      masks.continuations |= Bits(_mm256_cmpgt_epi8(belowLead, v), half);
      masks.marks |=
          Bits(_mm256_or_si256(
                   _mm256_or_si256(_mm256_cmpeq_epi8(v, bar), _mm256_cmpeq_epi8(v, tab)),
                   _mm256_or_si256(_mm256_cmpeq_epi8(v, dollar), _mm256_cmpeq_epi8(v, lead))),
               half);
    }
    return masks;
  }
  LINEJOIN_AVX2 std::uint64_t Breaks(const char* bytes) const noexcept {
    std::uint64_t breaks = 0;
    for (unsigned half = 0; half < 2; ++half) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * half));
      breaks |= Bits(_mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, cr)), half);
    }
    return breaks;
  }
  LINEJOIN_AVX2 static std::size_t PopCount(std::uint64_t word) noexcept {
    return static_cast<std::size_t>(__builtin_popcountll(word));
  }
};

__attribute__((flatten)) void ScanSse2(std::string_view piece, std::size_t from, bool counting,
                                       bool utf8Marks, LineScan& scan) noexcept {
  ScanLine<Sse2>(piece, from, counting, utf8Marks, scan);
}

__attribute__((target("avx2,popcnt"), flatten)) void ScanAvx2(std::string_view piece,
                                                              std::size_t from, bool counting,
                                                              bool utf8Marks,
                                                              LineScan& scan) noexcept {
  ScanLine<Avx2>(piece, from, counting, utf8Marks, scan);
}

#endif

// A byte at a time.
struct OneByOne {
  explicit OneByOne(bool marks) noexcept : utf8Marks(marks) {}
  bool utf8Marks;
  Masks Classify(const char* bytes) const noexcept {
    Masks masks;
    for (unsigned i = 0; i < 64; ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      const std::uint64_t bit = std::uint64_t{1} << i;
      masks.breaks |= b == '\n' || b == '\r' ? bit : 0;
      masks.spaces |= b == ' ' ? bit : 0;
      masks.continuations |= (b & 0xC0) == 0x80 ? bit : 0;
      masks.marks |= b == '|' || b == '\t' || b == '$' || (utf8Marks && b == kUtf8Lead) ? bit : 0;
    }
    return masks;
  }
  std::uint64_t Breaks(const char* bytes) const noexcept { return Classify(bytes).breaks; }
  static std::size_t PopCount(std::uint64_t word) noexcept { return PopCount64(word); }
};

void ScanOneByOne(std::string_view piece, std::size_t from, bool counting, bool utf8Marks,
                  LineScan& scan) noexcept {
  ScanLine<OneByOne>(piece, from, counting, utf8Marks, scan);
}

bool Supports(ScanVectors vectors) noexcept {
  switch (vectors) {
#if LINEJOIN_X86
    case ScanVectors::kAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    case ScanVectors::kSse2:
      return true;
#endif
    case ScanVectors::kOneByOne:
    case ScanVectors::kWidest:
      return true;
    default:
      return false;
  }
}

ScanVectors Widest() noexcept {
  for (const ScanVectors vectors : {ScanVectors::kAvx2, ScanVectors::kSse2}) {
    if (Supports(vectors)) {
      return vectors;
    }
  }
  return ScanVectors::kOneByOne;
}

}  // namespace

bool CanScanWith(ScanVectors vectors) noexcept {
  return Supports(vectors);
}

LineScanner::LineScanner(bool countContinuations, bool utf8Marks, ScanVectors vectors) noexcept
    : scan_(ScanOneByOne), counting_(countContinuations), utf8Marks_(utf8Marks) {
  static const ScanVectors widest = Widest();
  switch (vectors == ScanVectors::kWidest ? widest : vectors) {
#if LINEJOIN_X86
    case ScanVectors::kAvx2:
      scan_ = ScanAvx2;
      break;
    case ScanVectors::kSse2:
      scan_ = ScanSse2;
      break;
#endif
    default:
      break;
  }
}

}  // namespace linejoin
