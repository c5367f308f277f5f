// LineUtf8Check: a stretch of the piece checked at a time from its first line on, each line on its
// own where the stretch holds a broken byte or the line does not lie in the piece.
#include "convert/unwrap/line_utf8_check.h"

#include <algorithm>

namespace linejoin {

void LineUtf8Check::Reset(std::string_view piece) noexcept {
  piece_ = piece;
  checking_ = broken_ = false;
}

bool LineUtf8Check::Valid(const SplitLine& line) noexcept {
  if (InCheckedStretch(line)) {
    return true;
  }
  Utf8Validator alone;
  alone.Feed(line.text);
  return alone.Valid();
}

bool LineUtf8Check::InCheckedStretch(const SplitLine& line) noexcept {
  if (!line.inPiece || broken_) {
    return false;
  }
  if (!checking_) {
    checking_ = true;
    stretch_ = Utf8Validator{};
    checkedTo_ = line.offset;
  }
  if (line.breakEnd > checkedTo_) {
    const std::size_t to = std::min(piece_.size(), std::max(line.breakEnd, checkedTo_ + kStep));
    asciiRuns_.Feed(stretch_, piece_.substr(checkedTo_, to - checkedTo_));
    checkedTo_ = to;
    broken_ = stretch_.Broken();
  }
  return !broken_;
}

}  // namespace linejoin
