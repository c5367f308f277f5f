// Where a text put together from parts wrapped differently (front matter and body, an appendix of
// code, a second book appended) begins a new part: the line from which its lines were plainly
// wrapped otherwise than before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "convert/text/text_conventions.h"

namespace linejoin {

// Whether two wrap widths (0: none) are plainly apart: by 8 columns, or a tenth of the narrower,
// whichever is more; closer ones are one wrapper's, the difference a margin's or a window's.
bool WidthsDiffer(std::size_t a, std::size_t b);

// Whether the width a window of a few lines shows, `shown`, is plainly apart from a part's
// `width` as the analysis read it from all its lines. Its longest lines left out, a window falls
// short of its lines' width by a column or two; above `width` it is taken that much up before
// the two are compared, so that a part a little wider than the one before is not missed.
bool ShowsWidthApart(std::size_t shown, std::size_t width);

// Reads the lines of a text in order and finds where its parts begin. A part is told by where its
// wrapper ended the lines of its prose: the lengths of the lines that the next line of their block
// goes on from, taken in windows of a few of them. Where two windows in a row agree on an edge
// clearly apart from the current part's, or a long stretch shows no wrapped prose at all (code, a
// listing), a new part begins: at the first paragraph's start between the last line wrapped the
// old way and the first wrapped the new way. Local noise (a table, a poem, a long address) is too
// short to make a window of its own and begins no part.
class PartBoundaryFinder {
 public:
  // Every line, in order: where it begins in the text, whether it is blank, and whether it was
  // laid out by hand (program text, aligned columns; a list item or a table's row is not).
  void Line(std::uint64_t start, bool blank, bool laidOut);
  // The line before the last one given to Line(), unquoted prose that the last goes on from in
  // its block: `length` as the width counts, `indent` its margin. A line whose margin is more than
  // its text, a table's cell, tells nothing of the text's wrapper.
  void Edge(std::uint32_t length, std::uint32_t indent);
  // Takes the first part to be wrapped at `width`, as the analysis read it, and `justified` so,
  // for lines that go on from a part read before; else its first lines show its width.
  void AssumeWidth(std::uint32_t width, bool justified) noexcept {
    partWidth_ = width;
    widthAssumed_ = width != 0;
    assumedJustified_ = justified;
  }
  // Where the parts after the first begin, in order.
  const std::vector<PartStart>& Starts() const noexcept { return starts_; }

 private:
  // Edges a window takes.
  static constexpr std::size_t kWindow = 16;
  // A window whose edges spread over more lines than this holds no running prose.
  static constexpr std::uint64_t kWindowLines = 4 * kWindow;
  // Non-blank lines in a row without an edge, at least half of them laid out by hand, that make a
  // part of their own, as code does; a list of links or of contents does not.
  static constexpr std::uint64_t kUnwrappedLines = 200;

  struct EdgeLine {
    std::uint64_t start = 0;
    std::uint64_t line = 0;  // from 1
    std::uint32_t length = 0;
  };

  void CloseWindow();
  void BeginPart(std::uint32_t width);
  // Where the edges held part between the old part and one of `width`: the first that may be the
  // new one's, and the first taken to be.
  std::pair<std::size_t, std::size_t> NearerSplit(std::uint32_t width) const;
  std::pair<std::size_t, std::size_t> BandSplit(std::uint32_t width) const;
  // Whether an edge of `length` lies in the band below `width` alone (1), below the part's alone
  // or at its width where it was justified (-1), or in both or neither (0).
  int Side(std::uint32_t length, std::uint32_t width) const;
  // The line of the last edge searched of the part's band alone; else the line before the first
  // held.
  std::uint64_t LastOldEdgeLine(std::uint32_t width) const;
  void BeginUnwrappedPart();
  void Add(const PartStart& start);
  // The first (or last) paragraph's start in lines (after, latest]; offset 0 where none is.
  PartStart ParagraphStart(std::uint64_t after, std::uint64_t latest, bool earliest) const;
  static std::uint32_t WindowWidth(const EdgeLine* edges);
  bool Differs(std::uint32_t width) const;

  std::uint64_t line_ = 0;  // of the last line given
  std::uint64_t start_ = 0;
  std::uint64_t previousStart_ = 0;
  bool afterBlank_ = true;
  // Paragraphs' first lines as far back as the windows held reach, to begin a part at.
  std::deque<PartStart> paragraphs_;
  // The edges of the last three windows: the one before the two that may begin a part, and those.
  std::vector<EdgeLine> edges_;
  std::vector<std::uint32_t> widths_;  // of the windows held, in order
  std::uint64_t lastEdgeLine_ = 0;
  std::uint64_t linesWithoutEdge_ = 0;
  std::uint64_t laidOutWithoutEdge_ = 0;
  // The lines since the last edge's continuation, and the first paragraph among them.
  PartStart stretch_;
  std::optional<PartStart> stretchParagraph_;
  std::uint32_t partWidth_ = 0;    // 0 while not known, or in a part of unwrapped lines
  bool widthAssumed_ = false;      // partWidth_ is the analysis's, not its windows'
  bool assumedJustified_ = false;  // and its full lines run to it
  // While it is, every edge: where the edges held are the new part's alone, the old part's last
  // is looked for further back.
  std::vector<EdgeLine> searchedEdges_;
  bool unwrappedPart_ = false;
  std::vector<PartStart> starts_;
};

}  // namespace linejoin
