// A check of UTF-8 that passes over runs of ASCII, which most lines of documents are, rather than
// reading them for sequences.
#pragma once

#include <cstddef>
#include <string_view>

#include "convert/text/utf8.h"

namespace linejoin {

// Feeds the pieces of a text to a validator, which then judges them as Feed would have. Why that
// holds: a byte's verdict depends only on the three bytes before it; an ASCII byte is sound after
// anything but a sequence left open, which the first ASCII byte of a run breaks and is fed to
// show; and after three ASCII bytes the validator is as it is after any other three. So of a
// block of 64 ASCII bytes only the first three are fed. Where blocks hold other bytes, as
// Cyrillic lines do, fewer are tested, the distance doubling up to 64 KiB, and all are fed.
class AsciiPassingFeed {
 public:
  void Feed(Utf8Validator& validator, std::string_view piece) noexcept {
    if (untested_ >= piece.size()) {
      untested_ -= piece.size();
      validator.Feed(piece);
      return;
    }
    FeedTesting(validator, piece);
  }

 private:
  static constexpr std::size_t kBlock = 64;
  static constexpr std::size_t kLongestStride = 64 * 1024;
  void FeedTesting(Utf8Validator& validator, std::string_view piece) noexcept;
  std::size_t stride_ = kBlock;
  std::size_t untested_ = 0;  // bytes at the start of the next piece fed without a test
};

}  // namespace linejoin
