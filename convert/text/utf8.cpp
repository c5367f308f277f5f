// UTF-8 validation by comparing, for every byte, whether it is a continuation byte with whether
// the bytes before it require one: simple byte-wise rules the compiler turns into vector code.
#include "convert/text/utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace linejoin {

namespace {

using Block = unsigned char __attribute__((vector_size(16)));

Block Load(const unsigned char* at) noexcept {
  Block block;
  std::memcpy(&block, at, sizeof block);
  return block;
}

Block Splat(unsigned char value) noexcept {
  Block block;
  for (int i = 0; i < 16; ++i) {
    block[i] = value;
  }
  return block;
}

bool AnySet(Block block) noexcept {
  std::uint64_t halves[2];
  std::memcpy(halves, &block, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// Nonzero lanes where the byte `b0`, preceded by `b1`, `b2`, `b3`, breaks a rule of UTF-8.
Block Violations(Block b0, Block b1, Block b2, Block b3) noexcept {
  const Block isContinuation = (b0 & Splat(0xC0)) == Splat(0x80);
  const Block needsContinuation = (b1 >= Splat(0xC0)) | (b2 >= Splat(0xE0)) | (b3 >= Splat(0xF0));
  Block bad = isContinuation ^ needsContinuation;
  bad |= b0 >= Splat(0xF5);
  bad |= (b0 & Splat(0xFE)) == Splat(0xC0);          // overlong two-byte forms
  bad |= (b1 == Splat(0xE0)) & (b0 < Splat(0xA0));   // overlong three-byte forms
  bad |= (b1 == Splat(0xED)) & (b0 >= Splat(0xA0));  // surrogates
  bad |= (b1 == Splat(0xF0)) & (b0 < Splat(0x90));   // overlong four-byte forms
  bad |= (b1 == Splat(0xF4)) & (b0 >= Splat(0x90));  // past U+10FFFF
  return static_cast<Block>(bad);
}

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kTopBits = 0x8080808080808080;

// The top bits of the continuation bytes among eight: a continuation byte has its top bit set
// and the next one clear.
std::uint64_t ContinuationMarks(const unsigned char* bytes) noexcept {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word & ~(word << 1) & kTopBits;
}

std::size_t ContinuationsInEight(const unsigned char* bytes) noexcept {
  return ((ContinuationMarks(bytes) >> 7) * kOnes) >> 56;
}

// The continuation bytes among the last `count` (1 to 7) of the eight at `bytes`, whose first
// bytes were counted already: the word read again, and the marks of those first bytes dropped,
// which costs less than a byte at a time. The marks of memory's first bytes are the word's low
// bytes only where the processor puts them so.
std::size_t ContinuationsInLast(const unsigned char* bytes, std::size_t count) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t marks = ContinuationMarks(bytes) >> (8 * (8 - count));
    return ((marks >> 7) * kOnes) >> 56;
  }
  std::size_t continuations = 0;
  for (std::size_t i = 8 - count; i < 8; ++i) {
    continuations += (bytes[i] & 0xC0) == 0x80;
  }
  return continuations;
}

}  // namespace

// The rules of Violations for one byte at a time, without vectors: the head and tail of a piece.
void Utf8Validator::FeedScalar(const unsigned char* bytes, std::size_t count) noexcept {
  unsigned b3 = tail_[0];
  unsigned b2 = tail_[1];
  unsigned b1 = tail_[2];
  bool bad = false;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned b0 = bytes[i];
    const bool isContinuation = (b0 & 0xC0) == 0x80;
    const bool needsContinuation = b1 >= 0xC0 || b2 >= 0xE0 || b3 >= 0xF0;
    bad |= isContinuation != needsContinuation;
    bad |= b0 >= 0xF5 || (b0 & 0xFE) == 0xC0;
    bad |= (b1 == 0xE0 && b0 < 0xA0) || (b1 == 0xED && b0 >= 0xA0);
    bad |= (b1 == 0xF0 && b0 < 0x90) || (b1 == 0xF4 && b0 >= 0x90);
    b3 = b2;
    b2 = b1;
    b1 = b0;
  }
  invalid_ = invalid_ || bad;
  tail_[0] = static_cast<unsigned char>(b3);
  tail_[1] = static_cast<unsigned char>(b2);
  tail_[2] = static_cast<unsigned char>(b1);
}

void Utf8Validator::Feed(std::string_view piece) noexcept {
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  std::size_t size = piece.size();
  if (invalid_) {
    return;
  }
  // The first bytes need the tail of the previous piece; after them, whole blocks look back
  // into the piece itself.
  const std::size_t head = size < 3 ? size : 3;
  FeedScalar(bytes, head);
  std::size_t at = head;
  Block bad = Splat(0);
  for (; at + 16 <= size; at += 16) {
    // Pure ASCII with ASCII before it breaks no rule.
    const Block b0 = Load(bytes + at);
    bad |= Violations(b0, Load(bytes + at - 1), Load(bytes + at - 2), Load(bytes + at - 3));
  }
  if (at < size && size >= 16 + 3) {
    // The last bytes as a block that overlaps the one before: a byte's verdict depends only on
    // the bytes before it, so checking one twice changes nothing.
    const std::size_t last = size - 16;
    bad |= Violations(Load(bytes + last), Load(bytes + last - 1), Load(bytes + last - 2),
                      Load(bytes + last - 3));
    at = size;
  }
  if (AnySet(bad)) {
    invalid_ = true;
    return;
  }
  if (at > head) {
    std::memcpy(tail_, bytes + at - 3, 3);
  }
  FeedScalar(bytes + at, size - at);
}

bool Utf8Validator::Valid() const noexcept {
  if (invalid_) {
    return false;
  }
  // A sequence cut short by the end of the text.
  return tail_[2] < 0xC0 && tail_[1] < 0xE0 && tail_[0] < 0xF0;
}

std::size_t CountUtf8Chars(std::string_view bytes) noexcept {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t continuations = 0;
  std::size_t at = 0;
  // Sixteen bytes at a time, into byte counters that are summed eight at a time before they can
  // overflow: 31 blocks give at most 248 a sum.
  while (at + 16 <= size) {
    Block counts = Splat(0);
    const std::size_t blocks = std::min<std::size_t>((size - at) / 16, 31);
    for (std::size_t i = 0; i < blocks; ++i, at += 16) {
      counts -= static_cast<Block>((Load(data + at) & Splat(0xC0)) == Splat(0x80));
    }
    std::uint64_t halves[2];
    std::memcpy(halves, &counts, sizeof halves);
    continuations += ((halves[0] * kOnes) >> 56) + ((halves[1] * kOnes) >> 56);
  }
  for (; at + 8 <= size; at += 8) {
    continuations += ContinuationsInEight(data + at);
  }
  if (at < size && size >= 8) {
    continuations += ContinuationsInLast(data + size - 8, size - at);
    at = size;
  }
  for (; at < size; ++at) {
    continuations += (data[at] & 0xC0) == 0x80;
  }
  return size - continuations;
}

char32_t FirstCodePoint(std::string_view text, std::size_t& length) noexcept {
  length = text.empty() ? 0 : 1;
  if (text.empty()) {
    return 0xFFFD;
  }
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) {
    return lead;
  }
  std::size_t need = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
  if (need == 0 || text.size() <= need || lead > 0xF4) {
    return 0xFFFD;
  }
  char32_t cp = lead & (0x3F >> need);
  for (std::size_t i = 1; i <= need; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) {
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  length = need + 1;
  return cp;
}

}  // namespace linejoin
