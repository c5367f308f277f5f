// DescribedLines: a slot for each line by a hash of its length and three of its words; a line is
// found only where all its bytes are those kept.
#include "convert/unwrap/described_lines.h"

#include <algorithm>
#include <cstring>

namespace linejoin {

namespace {

std::uint64_t WordAt(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// A hash of `line`'s length and its first, middle and last eight bytes: the rules, borders and
// lines of code a document repeats differ there from the rows and lines beside them.
std::uint64_t FingerprintOf(std::string_view line) {
  const std::size_t size = line.size();
  std::uint64_t hash = size;
  if (size >= 8) {
    hash += WordAt(line.data()) * 0x9E3779B97F4A7C15 +
            WordAt(line.data() + (size - 8) / 2) * 0xC2B2AE3D27D4EB4F +
            WordAt(line.data() + size - 8) * 0x165667B19E3779F9;
  } else {
    std::uint64_t word = 0;
    std::memcpy(&word, line.data(), size);
    hash += word * 0x9E3779B97F4A7C15;
  }
  hash ^= hash >> 29;
  return (hash * 0xBF58476D1CE4E5B9) | 1;  // never 0, which marks an empty slot
}

}  // namespace

DescribedLines::DescribedLines() = default;
DescribedLines::~DescribedLines() = default;

void DescribedLines::ReadAs(const LineReading& reading) {
  credit_ = std::max(credit_, kFirstCredit);
  linesPassed_ = 0;
  if (reading == reading_) {
    return;
  }
  reading_ = reading;
  slots_.reset();
  sightings_.fill(0);
}

const LineFeatures* DescribedLines::Find(std::string_view line) {
  const std::uint64_t fingerprint = FingerprintOf(line);
  lastFingerprint_ = fingerprint;
  const Slot* slot = slots_ ? &(*slots_)[SlotOf(fingerprint)] : nullptr;
  const bool same = slot != nullptr && slot->fingerprint == fingerprint &&
                    slot->size == line.size() && line.size() <= kLongestKept &&
                    std::memcmp(slot->bytes.data(), line.data(), line.size()) == 0;
  if (!same) {
    credit_ -= credit_ > 0 ? 1 : 0;
    return nullptr;
  }
  credit_ = std::min<std::uint32_t>(credit_ + 1 + static_cast<std::uint32_t>(line.size() / 16),
                                    kMostCredit);
  return &slot->features;
}

void DescribedLines::Keep(std::string_view line, const LineFeatures& features) {
  if (line.size() > kLongestKept) {
    return;
  }
  // Most lines come once: a line's bytes are copied only when it comes the second time.
  const std::uint64_t fingerprint = lastFingerprint_;
  const std::size_t at = SlotOf(fingerprint);
  if (sightings_[at] != fingerprint) {
    sightings_[at] = fingerprint;
    return;
  }
  if (!slots_) {
    slots_ = std::make_unique_for_overwrite<Slots>();
  }
  Slot& slot = (*slots_)[at];
  slot.fingerprint = fingerprint;
  slot.size = static_cast<std::uint32_t>(line.size());
  std::memcpy(slot.bytes.data(), line.data(), line.size());
  slot.features = features;
}

}  // namespace linejoin
