// The lines of a piece that follow a line the splitter handed on, cut off the line scan as the
// splitter cuts them, so that a run of lines can be taken without a return to the splitter's loop.
//
// Why each is the line LineSplitter::Feed would hand on next: after a line of the piece, nothing
// of the next is held or was handed on in fragments, so the splitter hands it on from the piece,
// neither a fragment nor continued, at the start where the last one's break ended. Its break is
// the first CR or LF from there on, which the scan finds, as ScannedBreaks finds it for the
// splitter: LF, CR LF where a LF follows the CR, else CR. A line without a break in the piece,
// and one that a CR ends as the piece's last byte (the splitter holds it, since a LF may open the
// next piece), are left to the splitter, which finds their break through PieceBreaks without a
// second scan.
#pragma once

#include <cstddef>
#include <string_view>

#include "convert/text/line_splitter.h"
#include "convert/unwrap/line_scan.h"

namespace linejoin {

// Cuts into `line` the line of `piece` at `from`, which follows a line the splitter handed on
// from the piece, scanning it with `scanner` (Reset to `piece`): false where the splitter is left
// to take it.
inline bool NextLineOfPiece(std::string_view piece, std::size_t from, LineScanner& scanner,
                            SplitLine& line) {
  const std::size_t end = scanner.Scan(from);
  if (end == piece.size()) {
    return false;
  }
  std::size_t breakEnd = end + 1;
  LineBreak kind = LineBreak::kLf;
  if (piece[end] == '\r') {
    if (breakEnd == piece.size()) {
      return false;
    }
    kind = piece[breakEnd] == '\n' ? LineBreak::kCrLf : LineBreak::kCr;
    breakEnd += kind == LineBreak::kCrLf ? 1 : 0;
  }
  line = SplitLine{
      std::string_view(piece.data() + from, end - from), kind, true, from, breakEnd, false, false};
  return true;
}

// The breaks of a piece for LineSplitter::Feed, as ScannedBreaks finds them, but for the line last
// scanned, which NextLineOfPiece left to the splitter: its scan is read again, not made again.
struct PieceBreaks {
  LineScanner& scanner;
  const char* piece;
  std::size_t size;
  const char* Next(const char* from) noexcept {
    const auto at = static_cast<std::size_t>(from - piece);
    const std::size_t end = scanner.Last().begin == at ? scanner.Last().end : scanner.Scan(at);
    return end == size ? nullptr : piece + end;
  }
};

}  // namespace linejoin
