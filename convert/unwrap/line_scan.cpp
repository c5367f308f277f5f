// LineScanner: one pass over a line's bytes with SSE2 vectors, or AVX2 ones where the processor
// has them; a byte at a time elsewhere, and where the tests ask. Each way finds the same facts.
#include "convert/unwrap/line_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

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

// The bits below the lowest set bit of a word, all of them where it has none.
std::uint64_t BitsBelowLowest(std::uint64_t word) noexcept {
  return ~word & (word - 1);
}

// The bits below the lowest set bit of a word, 64 where it has none.
std::size_t TrailingZeros(std::uint64_t word) noexcept {
  return word == 0 ? 64 : static_cast<std::size_t>(__builtin_ctzll(word));
}

// The words of a line whose masks are kept for reading its facts.
constexpr std::size_t kWordsRead = LineScan::kFactsBytes / 64;
// The words of a line read off masks held in registers where the piece holds them all.
constexpr std::size_t kWordsNear = 4;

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

// The facts of a line that ends within its first `Words` words, off their masks held in
// registers, without a branch a word: the facts ReadFacts reads, each the first of its bits in
// any word, 64 for each word before without one (Vectors::Zeros counts 64 in a word of none, and
// Vectors::Below(x) is the bits below x's lowest set bit, all of them where x is 0). The margin is
// spaces alone, so it holds no mark nor continuation byte: only its spaces and pairs of spaces
// are cut off the text's.
template <class Vectors, std::size_t Words>
[[gnu::always_inline]] inline void ReadNearFacts(const Masks (&word)[kWordsNear],
                                                 std::uint64_t lastValid, std::size_t from,
                                                 std::size_t end, bool counting, LineScan& scan) {
  static_assert(Words >= 1 && Words <= kWordsNear);
  std::size_t textAt = 0;
  std::size_t markedAt = 0;
  std::size_t spaceAt = 0;
  std::size_t count = 0;
  std::size_t wordCount = 0;
  bool inText = false;  // a word before held the text's start
  bool spaceFound = false;
  bool markFound = false;
  std::uint64_t spaceBefore = 0;  // the byte before the word is a space
  for (std::size_t w = 0; w < Words; ++w) {
    const std::uint64_t valid = w + 1 == Words ? lastValid : ~std::uint64_t{0};
    const std::uint64_t spaces = word[w].spaces & valid;
    const std::uint64_t others = ~spaces & valid;
    const std::uint64_t text = inText ? ~std::uint64_t{0} : ~Vectors::Below(others);
    textAt += inText ? 0 : Vectors::Zeros(others);
    inText = inText || others != 0;
    // The second of two spaces in a row, within the text.
    const std::uint64_t marked =
        (word[w].marks & valid) | (spaces & ((spaces << 1) | spaceBefore) & text);
    spaceBefore = spaces >> 63;
    markedAt += markFound ? 0 : Vectors::Zeros(marked);
    markFound = markFound || marked != 0;
    const std::uint64_t textSpaces = spaces & text;
    if (counting) {
      const std::uint64_t continuations = word[w].continuations & valid;
      count += Vectors::PopCount(continuations);
      wordCount += spaceFound ? 0 : Vectors::PopCount(continuations & Vectors::Below(textSpaces));
    }
    spaceAt += spaceFound ? 0 : Vectors::Zeros(textSpaces);
    spaceFound = spaceFound || textSpaces != 0;
  }
  // Past the line's end where there is none.
  scan.begin = from;
  scan.end = end;
  scan.facts = true;
  scan.textStart = std::min(from + textAt, end);
  scan.firstSpace = std::min(from + spaceAt, end);
  scan.firstMarked = std::min(from + markedAt, end);
  scan.continuations = count;
  scan.wordContinuations = wordCount;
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

// Classifies the `Words`th word of the line at `from`, which the piece holds, into near: true,
// with the line's facts read, where it holds the break.
template <class Vectors, std::size_t Words>
[[gnu::always_inline]] inline bool NearLine(const Vectors& vectors, std::string_view piece,
                                            std::size_t from, bool counting,
                                            Masks (&near)[kWordsNear], LineScan& scan) {
  const std::size_t at = from + 64 * (Words - 1);
  near[Words - 1] = vectors.Classify(piece.data() + at);
  const std::uint64_t breaks = near[Words - 1].breaks;
  if (breaks == 0) {
    return false;
  }
  const int bit = __builtin_ctzll(breaks);
  if (Words == 1 && bit == 0) {
    // An empty line, as blank lines and the breaks of CR LF are: every fact is its end.
    scan = LineScan{from, from, true, from, from, from, 0, 0};
    return true;
  }
  ReadNearFacts<Vectors, Words>(near, (std::uint64_t{1} << bit) - 1, from,
                                at + static_cast<std::size_t>(bit), counting, scan);
  return true;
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
  // Where the piece holds the words whose facts are read, a line's facts are read off masks of
  // a number of words the compiler knows, the words up to its break, so that it holds them in
  // registers rather than in memory and unrolls the reading. The rest is for a piece's last lines,
  // and for a line of those words that runs to the piece's end, whose facts are read too.
  if (from + 64 * kWordsNear < size) {
    Masks near[kWordsNear];
    if (NearLine<Vectors, 1>(vectors, piece, from, counting, near, scan) ||
        NearLine<Vectors, 2>(vectors, piece, from, counting, near, scan) ||
        NearLine<Vectors, 3>(vectors, piece, from, counting, near, scan) ||
        NearLine<Vectors, 4>(vectors, piece, from, counting, near, scan)) {
      return;
    }
    // A long line, whose facts are not read: DescribeLine reads it.
    scan.begin = from;
    scan.end = LongLineEnd(vectors, piece, from + 64 * kWordsNear);
    scan.facts = false;
    return;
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
// The tables of the AVX2 scan are rows of the same kind, each lane's 16 bytes twice.
struct alignas(32) Splats {
  struct alignas(32) Row {
    char bytes[32];
  };
  Row lf, cr, space, belowLead, bar, tab, dollar, utf8Lead;
  Row lowNibble, breakTable, markTable, utf8MarkTable;
};

constexpr Splats::Row RowOf(char byte) {
  Splats::Row row{};
  for (char& b : row.bytes) {
    b = byte;
  }
  return row;
}

// A table of the bytes of a class by their low four bits, for a shuffle to look up with those
// bits: no two bytes of a class share them ('\n' 0xA, '\r' 0xD; tab 0x9, '$' 0x4, '|' 0xC, 0xE2
// 0x2), so a byte is of the class where the entry of its low bits is itself. Every other entry
// is a byte whose low bits are not its index (0x01 at 0, 0x00 elsewhere), which no byte equals.
constexpr Splats::Row TableOf(std::initializer_list<unsigned char> bytes) {
  Splats::Row row{};
  row.bytes[0] = row.bytes[16] = 0x01;
  for (const unsigned char b : bytes) {
    row.bytes[b & 0x0F] = row.bytes[16 + (b & 0x0F)] = static_cast<char>(b);
  }
  return row;
}

// Continuation bytes, 0x80 to 0xBF, are the signed bytes below -64.
constexpr Splats kSplats{RowOf('\n'),
                         RowOf('\r'),
                         RowOf(' '),
                         RowOf(-64),
                         RowOf('|'),
                         RowOf('\t'),
                         RowOf('$'),
                         RowOf(static_cast<char>(kUtf8Lead)),
                         RowOf(0x0F),
                         TableOf({'\n', '\r'}),
                         TableOf({'\t', '$', '|'}),
                         TableOf({'\t', '$', '|', kUtf8Lead})};

const Splats& OpaqueSplats() noexcept {
  const Splats* splats = &kSplats;
  __asm__("" : "+r"(splats));
  return *splats;
}

#define LINEJOIN_AVX2 __attribute__((target("avx2,popcnt,bmi")))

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
  static std::uint64_t Below(std::uint64_t word) noexcept { return BitsBelowLowest(word); }
  static std::size_t Zeros(std::uint64_t word) noexcept { return TrailingZeros(word); }
};

// A 32-byte lane's classes: a shuffle of a table by each byte's low four bits (TableOf) finds the
// breaks in two instructions and the marks in two, where comparisons with each byte took three
// and seven.
struct Avx2 {
  LINEJOIN_AVX2 static __m256i Load(const Splats::Row& row) noexcept {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(row.bytes));
  }
  LINEJOIN_AVX2 explicit Avx2(bool utf8Marks) noexcept
      : splats(OpaqueSplats()),
        space(Load(splats.space)),
        belowLead(Load(splats.belowLead)),
        lowNibble(Load(splats.lowNibble)),
        breakTable(Load(splats.breakTable)),
        markTable(Load(utf8Marks ? splats.utf8MarkTable : splats.markTable)) {}
  const Splats& splats;
  const __m256i space;
  const __m256i belowLead;
  const __m256i lowNibble;
  const __m256i breakTable;
  const __m256i markTable;

  LINEJOIN_AVX2 static std::uint64_t Bits(__m256i found, unsigned half) noexcept {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(found)))
           << (32 * half);
  }
  LINEJOIN_AVX2 Masks Classify(const char* bytes) const noexcept {
    Masks masks;
    for (unsigned half = 0; half < 2; ++half) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * half));
      const __m256i low = _mm256_and_si256(v, lowNibble);
      masks.breaks |= Bits(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(breakTable, low), v), half);
      masks.spaces |= Bits(_mm256_cmpeq_epi8(v, space), half);
      masks.continuations |= Bits(_mm256_cmpgt_epi8(belowLead, v), half);
      masks.marks |= Bits(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(markTable, low), v), half);
    }
    return masks;
  }
  LINEJOIN_AVX2 std::uint64_t Breaks(const char* bytes) const noexcept {
    std::uint64_t breaks = 0;
    for (unsigned half = 0; half < 2; ++half) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * half));
      breaks |= Bits(
          _mm256_cmpeq_epi8(_mm256_shuffle_epi8(breakTable, _mm256_and_si256(v, lowNibble)), v),
          half);
    }
    return breaks;
  }
  LINEJOIN_AVX2 static std::size_t PopCount(std::uint64_t word) noexcept {
    return static_cast<std::size_t>(__builtin_popcountll(word));
  }
  LINEJOIN_AVX2 static std::uint64_t Below(std::uint64_t word) noexcept {
    return BitsBelowLowest(word);
  }
  // The processor's count, which gives 64 for a word of none without a test.
  LINEJOIN_AVX2 static std::size_t Zeros(std::uint64_t word) noexcept {
    return static_cast<std::size_t>(_tzcnt_u64(word));
  }
};

// Each way of scanning is made for each reading of the text, whether continuation bytes are
// counted and whether 0xE2 is a mark, the scanner choosing as it reads the text, so that the
// readings are no tests of the scan. Their `counting` and `utf8Marks` are the ones they were
// made for.
template <bool kCounting, bool kUtf8Marks>
__attribute__((flatten)) void ScanSse2(std::string_view piece, std::size_t from, bool, bool,
                                       LineScan& scan) noexcept {
  ScanLine<Sse2>(piece, from, kCounting, kUtf8Marks, scan);
}

template <bool kCounting, bool kUtf8Marks>
__attribute__((target("avx2,popcnt,bmi"), flatten)) void ScanAvx2(std::string_view piece,
                                                                  std::size_t from, bool, bool,
                                                                  LineScan& scan) noexcept {
  ScanLine<Avx2>(piece, from, kCounting, kUtf8Marks, scan);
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
  static std::uint64_t Below(std::uint64_t word) noexcept { return BitsBelowLowest(word); }
  static std::size_t Zeros(std::uint64_t word) noexcept { return TrailingZeros(word); }
};

template <bool kCounting, bool kUtf8Marks>
void ScanOneByOne(std::string_view piece, std::size_t from, bool, bool, LineScan& scan) noexcept {
  ScanLine<OneByOne>(piece, from, kCounting, kUtf8Marks, scan);
}

bool Supports(ScanVectors vectors) noexcept {
  switch (vectors) {
#if LINEJOIN_X86
    case ScanVectors::kAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
             __builtin_cpu_supports("bmi");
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

// The scans of each way for each reading, by whether continuation bytes are counted and whether
// 0xE2 is a mark.
#define LINEJOIN_WAYS(Scan)                      \
  {                                              \
    {                                            \
      {Scan<false, false>, Scan<false, true>}, { \
        Scan<true, false>, Scan<true, true>      \
      }                                          \
    }                                            \
  }

LineScanner::LineScanner(bool countContinuations, bool utf8Marks, ScanVectors vectors) noexcept
    : ways_(LINEJOIN_WAYS(ScanOneByOne)), counting_(countContinuations), utf8Marks_(utf8Marks) {
  static const ScanVectors widest = Widest();
  switch (vectors == ScanVectors::kWidest ? widest : vectors) {
#if LINEJOIN_X86
    case ScanVectors::kAvx2:
      ways_ = LINEJOIN_WAYS(ScanAvx2);
      break;
    case ScanVectors::kSse2:
      ways_ = LINEJOIN_WAYS(ScanSse2);
      break;
#endif
    default:
      break;
  }
  scan_ = ways_[counting_][utf8Marks_];
}

#undef LINEJOIN_WAYS

}  // namespace linejoin
