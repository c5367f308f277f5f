// PartBoundaryFinder: windows of edges, each read as the length that all but its two longest
// edges stay within, compared with the width the current part showed in its first two windows.
#include "convert/unwrap/part_boundaries.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <tuple>
#include <utility>

namespace linejoin {

namespace {

std::uint32_t Distance(std::uint32_t a, std::uint32_t b) {
  return a > b ? a - b : b - a;
}

// Whether an edge of `length` lies in the band below `width` that a wrapper's edges fill, or a
// column or two past it, where a window's width falls short of its lines'.
bool FitsWidth(std::uint32_t length, std::uint32_t width) {
  return length <= width + 2 && length + std::max<std::uint32_t>(6, width / 5) >= width;
}

}  // namespace

bool WidthsDiffer(std::size_t a, std::size_t b) {
  if (a == 0 || b == 0) {
    return a != b;
  }
  const std::size_t apart = a > b ? a - b : b - a;
  return apart >= std::max<std::size_t>(8, std::min(a, b) / 10);
}

bool ShowsWidthApart(std::size_t shown, std::size_t width) {
  constexpr std::size_t kShortfall = 2;
  return WidthsDiffer(shown > width ? shown + kShortfall : shown, width);
}

void PartBoundaryFinder::Line(std::uint64_t start, bool blank, bool laidOut) {
  ++line_;
  previousStart_ = start_;
  start_ = start;
  // Paragraphs further back than the windows held reach are of no use, but in a search after a
  // part the analysis read, whose lines are few.
  const std::uint64_t kept = 4 * kWindowLines;
  while (!paragraphs_.empty() && paragraphs_.front().line + kept < line_ && !widthAssumed_) {
    paragraphs_.pop_front();
  }
  if (line_ == lastEdgeLine_ + 2) {
    stretch_ = {start, line_};
    stretchParagraph_.reset();
  }
  if (!blank && afterBlank_) {
    paragraphs_.push_back({start, line_});
    if (!stretchParagraph_ && line_ >= lastEdgeLine_ + 2) {
      stretchParagraph_ = PartStart{start, line_};
    }
  }
  afterBlank_ = blank;
  if (blank) {
    return;
  }
  ++linesWithoutEdge_;
  laidOutWithoutEdge_ += laidOut ? 1 : 0;
  if (linesWithoutEdge_ >= kUnwrappedLines && laidOutWithoutEdge_ * 2 >= linesWithoutEdge_ &&
      partWidth_ != 0) {
    BeginUnwrappedPart();
  }
}

void PartBoundaryFinder::Edge(std::uint32_t length, std::uint32_t indent) {
  if (indent * 2 > length) {
    return;
  }
  lastEdgeLine_ = line_ - 1;
  linesWithoutEdge_ = 0;
  laidOutWithoutEdge_ = 0;
  edges_.push_back({previousStart_, line_ - 1, length});
  if (widthAssumed_) {
    searchedEdges_.push_back(edges_.back());
  }
  if (edges_.size() % kWindow == 0) {
    CloseWindow();
  }
}

std::uint32_t PartBoundaryFinder::WindowWidth(const EdgeLine* edges) {
  std::array<std::uint32_t, kWindow> lengths{};
  for (std::size_t i = 0; i < kWindow; ++i) {
    lengths[i] = edges[i].length;
  }
  std::sort(lengths.begin(), lengths.end());
  return lengths[kWindow - 3];
}

bool PartBoundaryFinder::Differs(std::uint32_t width) const {
  return unwrappedPart_ ||
         (widthAssumed_ ? ShowsWidthApart(width, partWidth_) : WidthsDiffer(width, partWidth_));
}

void PartBoundaryFinder::CloseWindow() {
  const EdgeLine* window = edges_.data() + edges_.size() - kWindow;
  if (window[kWindow - 1].line - window[0].line > kWindowLines) {
    edges_.clear();  // scattered edges: lines of a table or a listing, not running prose
    widths_.clear();
    return;
  }
  widths_.push_back(WindowWidth(window));
  if (widths_.size() > 3) {
    widths_.erase(widths_.begin());
    edges_.erase(edges_.begin(), edges_.begin() + kWindow);
  }
  if (widths_.size() < 2) {
    return;
  }
  const std::uint32_t before = widths_[widths_.size() - 2];
  const std::uint32_t last = widths_.back();
  if (Distance(before, last) > 2) {
    return;
  }
  const std::uint32_t width = std::max(before, last);
  if (partWidth_ == 0 && !unwrappedPart_) {
    partWidth_ = width;  // the first part's width, which its first lines show
    return;
  }
  if (Differs(width)) {
    BeginPart(width);
  }
}

int PartBoundaryFinder::Side(std::uint32_t length, std::uint32_t width) const {
  // A justifying wrapper's full lines run to its width, whatever else a band holds.
  if (assumedJustified_ && length + 1 >= partWidth_ && length <= partWidth_ + 1) {
    return -1;
  }
  const bool fitsNew = FitsWidth(length, width);
  return fitsNew == FitsWidth(length, partWidth_) ? 0 : fitsNew ? 1 : -1;
}

std::uint64_t PartBoundaryFinder::LastOldEdgeLine(std::uint32_t width) const {
  for (auto edge = searchedEdges_.rbegin(); edge != searchedEdges_.rend(); ++edge) {
    if (Side(edge->length, width) < 0) {
      return edge->line;
    }
  }
  return edges_.front().line - 1;
}

PartStart PartBoundaryFinder::ParagraphStart(std::uint64_t after, std::uint64_t latest,
                                             bool earliest) const {
  std::optional<PartStart> found;
  for (const PartStart& paragraph : paragraphs_) {
    if (paragraph.line > after && paragraph.line <= latest) {
      found = paragraph;
      if (earliest) {
        break;
      }
    }
  }
  return found.value_or(PartStart{});
}

void PartBoundaryFinder::BeginPart(std::uint32_t width) {
  // The two windows that agree are the new part's; the one before them, if held, is the old one's.
  // Its edges and theirs are parted where the most of them fall to the width nearer their length;
  // after a part the analysis read, between the old width's last edge and the new one's first.
  const std::size_t firstNew = edges_.size() - 2 * kWindow;
  std::size_t split = firstNew;
  std::size_t after = firstNew;  // the edges from here on may be the new part's
  if (!unwrappedPart_) {
    std::tie(after, split) = widthAssumed_ ? BandSplit(width) : NearerSplit(width);
  }
  const EdgeLine& first = edges_[split];
  // Where no edge held is plainly the analysis's width's (they were scattered before), the part
  // begins after the last edge searched that is, or where none is, no earlier than those held.
  const std::uint64_t afterLine = after > 0       ? edges_[after - 1].line
                                  : widthAssumed_ ? LastOldEdgeLine(width)
                                                  : 0;
  // Leaving a part of unwrapped lines, the prose begins with the paragraph of its first edge;
  // between two widths, the first paragraph after the old one's last edge (a heading, say).
  PartStart start = ParagraphStart(afterLine, first.line, !unwrappedPart_);
  if (start.offset == 0) {
    start = {first.start, first.line, 0};
  }
  start.shownWidth = width;
  partWidth_ = width;
  widthAssumed_ = false;
  searchedEdges_.clear();
  unwrappedPart_ = false;
  edges_.erase(edges_.begin(), edges_.end() - kWindow);
  widths_.erase(widths_.begin(), widths_.end() - 1);
  Add(start);
}

std::pair<std::size_t, std::size_t> PartBoundaryFinder::NearerSplit(std::uint32_t width) const {
  const std::uint32_t old = partWidth_;
  const auto isNew = [&](const EdgeLine& edge) {
    return Distance(edge.length, width) < Distance(edge.length, old);
  };
  std::ptrdiff_t score = 0;
  for (const EdgeLine& edge : edges_) {
    score += isNew(edge) ? 1 : 0;
  }
  std::ptrdiff_t best = score;
  std::size_t split = 0;
  for (std::size_t i = 0; i < edges_.size(); ++i) {
    score += isNew(edges_[i]) ? -1 : 1;
    if (score > best) {
      best = score;
      split = i + 1;
    }
  }
  split = std::min(split, edges_.size() - 1);
  return {split, split};
}

std::pair<std::size_t, std::size_t> PartBoundaryFinder::BandSplit(std::uint32_t width) const {
  // The analysis's width is its lines', so the bands tell the old part's edges from the new
  // one's; an edge in both tells neither.
  const auto side = [&](const EdgeLine& edge) { return Side(edge.length, width); };
  std::ptrdiff_t score = 0;
  for (const EdgeLine& edge : edges_) {
    score += side(edge) > 0 ? 1 : 0;
  }
  std::ptrdiff_t best = score;
  std::size_t after = 0;
  std::size_t latest = 0;
  for (std::size_t i = 0; i < edges_.size(); ++i) {
    score -= side(edges_[i]);
    if (score > best) {
      best = score;
      after = i + 1;
    }
    if (score >= best) {
      latest = i + 1;
    }
  }
  latest = std::min(latest, edges_.size() - 1);
  return {std::min(after, latest), latest};
}

void PartBoundaryFinder::BeginUnwrappedPart() {
  Add(stretchParagraph_.value_or(stretch_));
  partWidth_ = 0;
  widthAssumed_ = false;
  searchedEdges_.clear();
  unwrappedPart_ = true;
  edges_.clear();
  widths_.clear();
}

void PartBoundaryFinder::Add(const PartStart& start) {
  if (start.line > (starts_.empty() ? 1 : starts_.back().line)) {
    starts_.push_back(start);
  }
}

}  // namespace linejoin
