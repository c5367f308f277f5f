// Whether each line of a piece is valid UTF-8 on its own, checked a few kilobytes of the piece at
// a time rather than a line at a time, which for lines of prose costs a third more.
#pragma once

#include <cstddef>
#include <string_view>

#include "convert/text/line_splitter.h"
#include "convert/text/utf8.h"
#include "convert/unwrap/ascii_runs.h"

namespace linejoin {

// Why a stretch checked in one go answers for its lines: it begins where a line of the piece
// begins, so no sequence runs into it; and a line whose break lies in it is valid on its own where
// no byte up to the break is broken, since the break, ASCII, ends every sequence before it, and
// one cut short by the break is broken at the break. Where the check finds a broken byte, which
// may lie in a later line, the lines of the piece from there on are checked one by one.
class LineUtf8Check {
 public:
  // The piece whose lines the next calls ask about, in order, as a LineSplitter hands them on.
  void Reset(std::string_view piece) noexcept;
  bool Valid(const SplitLine& line) noexcept;

 private:
  static constexpr std::size_t kStep = 4096;
  bool InCheckedStretch(const SplitLine& line) noexcept;

  std::string_view piece_;
  Utf8Validator stretch_;
  AsciiPassingFeed asciiRuns_;  // the stretch fed passing over ASCII
  std::size_t checkedTo_ = 0;
  bool checking_ = false;
  bool broken_ = false;  // lines are checked one by one, to the piece's end
};

}  // namespace linejoin
