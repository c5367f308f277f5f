// The automatic mode's first pass over the bytes of a text: where its line breaks, spaces, UTF-8
// continuation bytes and the bytes that may begin structure lie, as bit masks of 64 bytes a word,
// found many bytes at a time. Lines are then cut and read off the masks, without a second look
// at most of their bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace linejoin {

// The masks of a window of one text, a bit a byte, which moves on as the text is read: the bytes
// from the start of the line being cut on stay indexed while they fit the window.
class ByteIndex {
 public:
  // About this many bytes of text are indexed at a time.
  static constexpr std::size_t kWindowBytes = 32 * 1024;

  // `continuations`: UTF-8 continuation bytes are indexed, for counting characters. `utf8Marks`:
  // the lead byte of box drawing and of the dashes and quotation marks of UTF-8 counts among the
  // marks, as it does where lines are read as UTF-8.
  ByteIndex(bool continuations, bool utf8Marks) noexcept;

  // Starts on `text`, with nothing of it indexed; forgets any text before.
  void Reset(std::string_view text) noexcept;

  // Where the first CR or LF at or after `from` is, or the text's size where none is; `from` is
  // where the line being cut begins, and nothing before it is needed any more.
  std::size_t NextBreak(std::size_t from) noexcept {
    // Most lines end in the block they begin in or in the next.
    const std::size_t block = from / 64;
    if (block >= first_ && block + 1 < last_) {
      const std::uint64_t here = breaks_[Slot(block)] & (~std::uint64_t{0} << (from % 64));
      if (here != 0) {
        return block * 64 + static_cast<std::size_t>(CountTrailingZeros(here));
      }
      const std::uint64_t next = breaks_[Slot(block + 1)];
      if (next != 0) {
        return (block + 1) * 64 + static_cast<std::size_t>(CountTrailingZeros(next));
      }
    }
    return NextBreakFurther(from);
  }

  // Whether [begin, end) of the text is indexed: only then may the questions below be asked.
  bool Covers(std::size_t begin, std::size_t end) const noexcept {
    return begin <= end && begin / 64 >= first_ && (end + 63) / 64 <= last_;
  }

  // Where the first byte other than a space is in [begin, end); `end` where there is none.
  std::size_t FirstNonSpace(std::size_t begin, std::size_t end) const noexcept;

  // What the text [begin, end) holds, which begins and ends with other than a space.
  struct TextFacts {
    bool marked = false;  // a mark ('|', a tab, '$', and in UTF-8 the byte 0xE2), or two spaces
                          // in a row
    std::size_t firstSpace = 0;         // `end` where there is none
    std::size_t continuations = 0;      // UTF-8 continuation bytes, where they are indexed
    std::size_t wordContinuations = 0;  // of them, those before the first space
  };
  TextFacts ReadText(std::size_t begin, std::size_t end) const noexcept;

  // The masks of one block of 64 bytes, a bit a byte from the lowest.
  struct Masks {
    std::uint64_t breaks = 0;
    std::uint64_t spaces = 0;
    std::uint64_t continuations = 0;
    std::uint64_t marks = 0;
  };
  // Classifies the 64 bytes at `bytes`, as the index does.
  static Masks Classify(const char* bytes, bool continuations, bool utf8Marks) noexcept;

 private:
  static constexpr std::size_t kBlocks = kWindowBytes / 64;  // a power of two
  static constexpr std::size_t kStep = 64;                   // blocks indexed at a time

  static int CountTrailingZeros(std::uint64_t word) noexcept { return __builtin_ctzll(word); }
  std::size_t NextBreakFurther(std::size_t from) noexcept;
  void IndexMore() noexcept;
  static std::size_t Slot(std::size_t block) noexcept { return block & (kBlocks - 1); }

  std::string_view text_;
  bool continuations_;
  bool utf8Marks_;
  std::size_t first_ = 0;  // the blocks [first_, last_) are indexed
  std::size_t last_ = 0;
  std::array<std::uint64_t, kBlocks> breaks_{};
  std::array<std::uint64_t, kBlocks> spaces_{};
  std::array<std::uint64_t, kBlocks> continuationBits_{};
  std::array<std::uint64_t, kBlocks> marks_{};
};

}  // namespace linejoin
