// ByteIndex: sixteen bytes at a time with SSE2, thirty-two with AVX2 where the processor has it;
// one byte at a time elsewhere. Each way gives the same masks.
#include "convert/unwrap/byte_index.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Stays undefined on other processors, where `#if LINEJOIN_X86` reads it as 0 and the byte loop is
// built instead.
#define LINEJOIN_X86 1
#endif

namespace linejoin {

namespace {

// NUL must stay out of these: IndexMore pads the text's last block with it and counts on its
// setting no bit.
constexpr unsigned char kMarks[] = {'|', '\t', '$'};
constexpr unsigned char kUtf8Lead = 0xE2;

using Masks = ByteIndex::Masks;

#if !LINEJOIN_X86

// Reads exactly 64 bytes whatever the text's length, so a shorter tail has to be padded by the
// caller. Byte i sets bit i, which is why counting trailing zeros later gives the first byte of a
// class.
Masks ClassifyOneByOne(const char* bytes, bool continuations, bool utf8Marks) noexcept {
  Masks masks;
  for (unsigned i = 0; i < 64; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const std::uint64_t bit = std::uint64_t{1} << i;
    masks.breaks |= c == '\n' || c == '\r' ? bit : 0;
    masks.spaces |= c == ' ' ? bit : 0;
    masks.continuations |= continuations && (c & 0xC0) == 0x80 ? bit : 0;
    const bool mark =
        c == kMarks[0] || c == kMarks[1] || c == kMarks[2] || (utf8Marks && c == kUtf8Lead);
    masks.marks |= mark ? bit : 0;
  }
  return masks;
}

#else

std::uint64_t Bits(__m128i found, unsigned quarter) noexcept {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found)))
         << (16 * quarter);
}

Masks ClassifySse2(const char* bytes, bool continuations, bool utf8Marks) noexcept {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i space = _mm_set1_epi8(' ');
  // Continuation bytes, 0x80 to 0xBF, are the signed bytes below -64.
  const __m128i belowLead = _mm_set1_epi8(-64);
  const __m128i bar = _mm_set1_epi8(static_cast<char>(kMarks[0]));
  const __m128i tab = _mm_set1_epi8(static_cast<char>(kMarks[1]));
  const __m128i dollar = _mm_set1_epi8(static_cast<char>(kMarks[2]));
  // Without UTF-8 marks this repeats the bar, so the fourth comparison below finds nothing new and
  // the loop needs no branch.
  const __m128i lead = _mm_set1_epi8(static_cast<char>(utf8Marks ? kUtf8Lead : kMarks[0]));
  Masks masks;
  for (unsigned quarter = 0; quarter < 4; ++quarter) {
    // An unaligned load, since the text may begin at any address.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * quarter));
    masks.breaks |= Bits(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), quarter);
    masks.spaces |= Bits(_mm_cmpeq_epi8(v, space), quarter);
    if (continuations) {
      masks.continuations |= Bits(_mm_cmplt_epi8(v, belowLead), quarter);
    }
    masks.marks |=
        Bits(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, bar), _mm_cmpeq_epi8(v, tab)),
                          _mm_or_si128(_mm_cmpeq_epi8(v, dollar), _mm_cmpeq_epi8(v, lead))),
             quarter);
  }
  return masks;
}

// The mask comes back as a signed int with byte 31 in its sign bit. Going through unsigned first
// keeps a hit there from spreading: widened directly, it would also set bits 32 to 63.
__attribute__((target("avx2"))) std::uint64_t Bits(__m256i found, unsigned half) noexcept {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(found)))
         << (32 * half);
}

__attribute__((target("avx2"))) Masks ClassifyAvx2(const char* bytes, bool continuations,
                                                   bool utf8Marks) noexcept {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i space = _mm256_set1_epi8(' ');
  const __m256i belowLead = _mm256_set1_epi8(-64);
  const __m256i bar = _mm256_set1_epi8(static_cast<char>(kMarks[0]));
  const __m256i tab = _mm256_set1_epi8(static_cast<char>(kMarks[1]));
  const __m256i dollar = _mm256_set1_epi8(static_cast<char>(kMarks[2]));
  const __m256i lead = _mm256_set1_epi8(static_cast<char>(utf8Marks ? kUtf8Lead : kMarks[0]));
  Masks masks;
  for (unsigned half = 0; half < 2; ++half) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * half));
    masks.breaks |= Bits(_mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, cr)), half);
    masks.spaces |= Bits(_mm256_cmpeq_epi8(v, space), half);
    if (continuations) {
      // AVX2 compares signed bytes for greater-than only, so "v below -64" is asked with the
      // operands swapped.
      masks.continuations |= Bits(_mm256_cmpgt_epi8(belowLead, v), half);
    }
    masks.marks |= Bits(
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, bar), _mm256_cmpeq_epi8(v, tab)),
                        _mm256_or_si256(_mm256_cmpeq_epi8(v, dollar), _mm256_cmpeq_epi8(v, lead))),
        half);
  }
  return masks;
}

#endif

// Classifies `blocks` blocks of 64 bytes from `bytes` on into `out`.
using Classifier = void (*)(const char* bytes, std::size_t blocks, bool continuations,
                            bool utf8Marks, Masks* out) noexcept;

#if LINEJOIN_X86

void ClassifyBlocksSse2(const char* bytes, std::size_t blocks, bool continuations, bool utf8Marks,
                        Masks* out) noexcept {
  for (std::size_t i = 0; i < blocks; ++i) {
    out[i] = ClassifySse2(bytes + 64 * i, continuations, utf8Marks);
  }
}

// The loop carries the AVX2 target too, so that ClassifyAvx2 can be inlined into it; a function
// built for the plain target could not take it in.
__attribute__((target("avx2"))) void ClassifyBlocksAvx2(const char* bytes, std::size_t blocks,
                                                        bool continuations, bool utf8Marks,
                                                        Masks* out) noexcept {
  for (std::size_t i = 0; i < blocks; ++i) {
    out[i] = ClassifyAvx2(bytes + 64 * i, continuations, utf8Marks);
  }
}

Masks ClassifyOne(const char* bytes, bool continuations, bool utf8Marks) noexcept {
  return ClassifySse2(bytes, continuations, utf8Marks);
}

Classifier ChooseClassifier() noexcept {
  return __builtin_cpu_supports("avx2") ? ClassifyBlocksAvx2 : ClassifyBlocksSse2;
}

#else

void ClassifyBlocksOneByOne(const char* bytes, std::size_t blocks, bool continuations,
                            bool utf8Marks, Masks* out) noexcept {
  for (std::size_t i = 0; i < blocks; ++i) {
    out[i] = ClassifyOneByOne(bytes + 64 * i, continuations, utf8Marks);
  }
}

Masks ClassifyOne(const char* bytes, bool continuations, bool utf8Marks) noexcept {
  return ClassifyOneByOne(bytes, continuations, utf8Marks);
}

Classifier ChooseClassifier() noexcept {
  return ClassifyBlocksOneByOne;
}

#endif

// Chosen once at start-up, so a batch of blocks costs one call through a pointer and no test of
// the processor.
const Classifier classifyBlocks = ChooseClassifier();

// The set bits of `word`, without the processor's instruction, which not every x86-64 has.
std::size_t PopCount(std::uint64_t word) noexcept {
  // Each pair of bits now holds its own count: 11 becomes 3 - 1 = 2, and 10 becomes 2 - 1 = 1.
  word -= (word >> 1) & 0x5555555555555555;
  word = (word & 0x3333333333333333) + ((word >> 2) & 0x3333333333333333);
  // A byte's count is at most 8 and fits its low four bits, so masking once after the addition is
  // enough.
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0F;
  // The multiplication adds all eight byte counts into the top byte; their sum is at most 64, so
  // it does not overflow.
  return static_cast<std::size_t>((word * 0x0101010101010101) >> 56);
}

// The bits of a word from bit `from` on, and those below bit `to` (all for 0).
std::uint64_t BitsFrom(unsigned from) noexcept {
  // `from` must be below 64, as a shift by the full width is undefined; callers pass a remainder
  // of 64.
  return ~std::uint64_t{0} << from;
}
std::uint64_t BitsBelow(unsigned to) noexcept {
  // Callers pass `end % 64` for the block that holds byte `end - 1`, so 0 means the range fills
  // that block: with `end` 128 the last block is 1 and all its bits count.
  return to == 0 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} << to);
}

}  // namespace

ByteIndex::ByteIndex(bool continuations, bool utf8Marks) noexcept
    : continuations_(continuations), utf8Marks_(utf8Marks) {}

ByteIndex::Masks ByteIndex::Classify(const char* bytes, bool continuations,
                                     bool utf8Marks) noexcept {
  Masks masks;
  classifyBlocks(bytes, 1, continuations, utf8Marks, &masks);
  return masks;
}

// The old masks stay in the arrays; an empty range [first_, last_) is what makes them unread. Only
// a view is kept, so the text's bytes must outlive their indexing.
void ByteIndex::Reset(std::string_view text) noexcept {
  text_ = text;
  first_ = last_ = 0;
}

// Adds the blocks from last_ on, at most kStep of them. The caller must first have moved first_ up
// far enough that the slots written here are no longer in the window. For a text of 100 bytes,
// block 0 is read in place and block 1 from a padded copy of the last 36 bytes.
void ByteIndex::IndexMore() noexcept {
  const std::size_t blocks = (text_.size() + 63) / 64;
  const std::size_t to = std::min(blocks, last_ + kStep);
  // Whole blocks straight from the text; the last bytes padded with NUL, which is of no class.
  const std::size_t whole = std::min(to, text_.size() / 64);
  std::array<Masks, kStep> batch;
  std::size_t count = 0;
  if (whole > last_) {
    count = whole - last_;
    classifyBlocks(text_.data() + last_ * 64, count, continuations_, utf8Marks_, batch.data());
  }
  // True only when this step reaches a partial last block. The batch has room for it, since `to -
  // last_` never exceeds kStep.
  if (to > whole && to > last_) {
    char padded[64] = {};
    const std::size_t at = whole * 64;
    std::memcpy(padded, text_.data() + at, text_.size() - at);
    batch[count++] = ClassifyOne(padded, continuations_, utf8Marks_);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t slot = Slot(last_ + i);
    breaks_[slot] = batch[i].breaks;
    spaces_[slot] = batch[i].spaces;
    continuationBits_[slot] = batch[i].continuations;
    marks_[slot] = batch[i].marks;
  }
  last_ = to;
}

// Takes what NextBreak's short path leaves: a start outside the window or in its last block, and a
// line that runs past the next block. It walks block by block, indexing more whenever it reaches
// last_.
std::size_t ByteIndex::NextBreakFurther(std::size_t from) noexcept {
  std::size_t block = from / 64;
  if (block < first_ || block >= last_) {
    first_ = last_ = block;  // a jump: the window starts again here
  }
  for (;;) {
    if (block == last_) {
      if (last_ * 64 >= text_.size()) {
        return text_.size();
      }
      // Room for more: what lies before the line's start is not needed, and of a line longer
      // than the window only its end is kept.
      first_ = std::max(first_, from / 64);
      if (last_ + kStep - first_ > kBlocks) {
        // The next step overwrites the slots of the blocks kBlocks earlier, so those must leave
        // the window first. With first_ 100 and last_ 600, 600 + 64 - 100 is over 512 and first_
        // becomes 152: blocks 600 to 663 take the slots of 88 to 151. Covers then answers false
        // for the line's start.
        first_ = last_ + kStep - kBlocks;
      }
      IndexMore();
    }
    std::uint64_t word = breaks_[Slot(block)];
    // Only the first block can hold breaks before `from`, those of earlier lines.
    if (block == from / 64) {
      word &= BitsFrom(static_cast<unsigned>(from % 64));
    }
    if (word != 0) {
      return block * 64 + static_cast<std::size_t>(CountTrailingZeros(word));
    }
    ++block;
  }
}

std::size_t ByteIndex::FirstNonSpace(std::size_t begin, std::size_t end) const noexcept {
  // Also keeps `end - 1` below from wrapping round when `end` is 0.
  if (begin >= end) {
    return end;
  }
  const std::size_t firstBlock = begin / 64;
  const std::size_t lastBlock = (end - 1) / 64;
  for (std::size_t block = firstBlock; block <= lastBlock; ++block) {
    std::uint64_t word = ~spaces_[Slot(block)];
    if (block == firstBlock) {
      word &= BitsFrom(static_cast<unsigned>(begin % 64));
    }
    if (block == lastBlock) {
      // Needed because the bits are inverted: bytes after the range, and the padding after the
      // text, would count as non-spaces. For [62, 70), bits 62 and 63 of block 0 and bits 0 to 5
      // of block 1 remain.
      word &= BitsBelow(static_cast<unsigned>(end % 64));
    }
    if (word != 0) {
      return std::min(end, block * 64 + static_cast<std::size_t>(CountTrailingZeros(word)));
    }
  }
  return end;
}

// The range must not be empty, as `end - 1` picks the last block, and must be covered by the
// window. One walk over the masks gathers all the facts.
ByteIndex::TextFacts ByteIndex::ReadText(std::size_t begin, std::size_t end) const noexcept {
  TextFacts facts;
  facts.firstSpace = end;
  bool spaceSeen = false;
  std::uint64_t marks = 0;
  const std::size_t firstBlock = begin / 64;
  const std::size_t lastBlock = (end - 1) / 64;
  for (std::size_t block = firstBlock; block <= lastBlock; ++block) {
    std::uint64_t inside = ~std::uint64_t{0};
    if (block == firstBlock) {
      inside &= BitsFrom(static_cast<unsigned>(begin % 64));
    }
    if (block == lastBlock) {
      inside &= BitsBelow(static_cast<unsigned>(end % 64));
    }
    const std::size_t slot = Slot(block);
    const std::uint64_t spaces = spaces_[slot] & inside;
    const std::uint64_t continuations = continuationBits_[slot] & inside;
    // A space whose next byte is a space: the text ends in other than a space, so the next byte
    // of a space inside it is inside it too, in this block or the next.
    const std::uint64_t nextSpaces = (spaces_[slot] >> 1) | (spaces_[Slot(block + 1)] << 63);
    // In "a  b" the spaces are bits 1 and 2 and nextSpaces has bits 0 and 1, so bit 1 is left and
    // the text is marked; "a b" leaves none. After the last block, the slot read for the next may
    // hold unrelated masks, but it reaches only bit 63, where a space would have to be the text's
    // last byte.
    marks |= (marks_[slot] & inside) | (spaces & nextSpaces);
    if (!spaceSeen && spaces != 0) {
      spaceSeen = true;
      const int bit = CountTrailingZeros(spaces);
      facts.firstSpace = block * 64 + static_cast<std::size_t>(bit);
      // Runs before this block's total is added below, so facts.continuations still counts earlier
      // blocks only. With a space at bit 4 and continuation bytes at bits 1, 3 and 6, the mask
      // keeps bits 0 to 3 and adds 2, while the total then grows by 3.
      facts.wordContinuations =
          facts.continuations + PopCount(continuations & ((std::uint64_t{1} << bit) - 1));
    }
    facts.continuations += PopCount(continuations);
  }
  // Without a space the whole text is one word.
  if (!spaceSeen) {
    facts.wordContinuations = facts.continuations;
  }
  facts.marked = marks != 0;
  return facts;
}

}  // namespace linejoin
