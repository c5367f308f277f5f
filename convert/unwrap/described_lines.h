// The features of the lines DescribeLine read in full lately, kept by their bytes: a document
// repeats its rules, the borders of its tables and its short lines of code many times over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "convert/unwrap/line_features.h"

namespace linejoin {

// A line's description depends on its bytes and the text's reading alone, which one Unwrapper
// keeps throughout, so that a line seen again is described as it was: its features are looked
// up by its bytes, compared whole. Lines too long to keep are never found. In a text whose lines
// do not come again (prose, whose dialogue and numbered lines DescribeLine reads too) the look
// stops after a few misses, and is tried again now and then.
class DescribedLines {
 public:
  static constexpr std::size_t kLongestKept = 256;  // bytes

  DescribedLines();
  ~DescribedLines();
  DescribedLines(const DescribedLines&) = delete;
  DescribedLines& operator=(const DescribedLines&) = delete;

  // An Unwrapper begins to describe lines by `reading`: those kept under another are dropped,
  // and the look starts again with the credit a new one starts with, if it had less.
  void ReadAs(const LineReading& reading);
  // Whether lines are looked up and kept now; while they are not, counts a line passed.
  bool Looking() {
    if (credit_ > 0) {
      return true;
    }
    if (++linesPassed_ == kLinesUntilRetry) {
      linesPassed_ = 0;
      credit_ = kRetryCredit;
    }
    return false;
  }
  // The features kept for a line of exactly the bytes of `line`; null for none. Only while
  // Looking().
  const LineFeatures* Find(std::string_view line);
  // Keeps `features` as those of `line`, the line Find did not find last, in place of a line kept
  // before where the two share a slot.
  void Keep(std::string_view line, const LineFeatures& features);

 private:
  static constexpr unsigned kSlotBits = 7;
  // Looks while some credit is left: a miss takes one, a hit gives one and one more for each
  // kBytesPerCredit bytes of the line; once none is left, the look starts again with kRetryCredit
  // after kLinesUntilRetry lines.
  static constexpr std::uint32_t kFirstCredit = 128;
  static constexpr std::size_t kBytesPerCredit = 16;
  static constexpr std::uint32_t kMostCredit = 4096;
  static constexpr std::uint32_t kRetryCredit = 32;
  static constexpr std::uint32_t kLinesUntilRetry = 1024;
  struct Slot {
    std::uint64_t fingerprint = 0;  // 0 for none
    std::uint32_t size = 0;
    std::array<char, kLongestKept> bytes;
    LineFeatures features;
  };
  using Slots = std::array<Slot, std::size_t{1} << kSlotBits>;

  static std::size_t SlotOf(std::uint64_t fingerprint) {
    return static_cast<std::size_t>(fingerprint >> (64 - kSlotBits));
  }
  std::unique_ptr<Slots> slots_;  // made when a line comes the second time
  // The fingerprint of the last line that missed in each slot.
  std::array<std::uint64_t, std::size_t{1} << kSlotBits> sightings_{};
  LineReading reading_;                // of the lines kept
  std::uint64_t lastFingerprint_ = 0;  // of the line Find looked for last
  std::uint32_t credit_ = kFirstCredit;
  std::uint32_t linesPassed_ = 0;  // while the look is stopped
};

}  // namespace linejoin
