// PartBoundaryFinder: windows of edges, each read as the length that all but its two longest
// edges stay within, compared with the width the current part showed in its first two windows.
#include "convert/unwrap/part_boundaries.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace linejoin {

namespace {

std::uint32_t Distance(std::uint32_t a, std::uint32_t b) {
  return a > b ? a - b : b - a;
}

}  // namespace

bool WidthsDiffer(std::size_t a, std::size_t b) {
  if (a == 0 || b == 0) {
    return a != b;
  }
  const std::size_t apart = a > b ? a - b : b - a;
  return apart >= std::max<std::size_t>(8, std::min(a, b) / 10);
}

void PartBoundaryFinder::Line(std::uint64_t start, bool blank, bool laidOut) {
  ++line_;
  previousStart_ = start_;
  start_ = start;
  // Paragraphs further back than the windows held reach are of no use.
  const std::uint64_t kept = 4 * kWindowLines;
  while (!paragraphs_.empty() && paragraphs_.front().line + kept < line_) {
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
  return unwrappedPart_ || WidthsDiffer(width, partWidth_);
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
  // Its edges and theirs are parted where the most of them fall to the width nearer their length.
  const std::size_t firstNew = edges_.size() - 2 * kWindow;
  std::size_t split = firstNew;
  if (!unwrappedPart_) {
    const std::uint32_t old = partWidth_;
    const auto isNew = [&](const EdgeLine& edge) {
      return Distance(edge.length, width) < Distance(edge.length, old);
    };
    std::ptrdiff_t score = 0;
    for (const EdgeLine& edge : edges_) {
      score += isNew(edge) ? 1 : 0;
    }
    std::ptrdiff_t best = score;
    split = 0;
    for (std::size_t i = 0; i < edges_.size(); ++i) {
      score += isNew(edges_[i]) ? -1 : 1;
      if (score > best) {
        best = score;
        split = i + 1;
      }
    }
    split = std::min(split, edges_.size() - 1);
  }
  const EdgeLine& first = edges_[split];
  const std::uint64_t after = split > 0 ? edges_[split - 1].line : 0;
  // Leaving a part of unwrapped lines, the prose begins with the paragraph of its first edge;
  // between two widths, the first paragraph after the old one's last edge (a heading, say).
  PartStart start = ParagraphStart(after, first.line, !unwrappedPart_);
  if (start.offset == 0) {
    start = {first.start, first.line, 0};
  }
  start.shownWidth = width;
  partWidth_ = width;
  unwrappedPart_ = false;
  edges_.erase(edges_.begin(), edges_.end() - kWindow);
  widths_.erase(widths_.begin(), widths_.end() - 1);
  Add(start);
}

void PartBoundaryFinder::BeginUnwrappedPart() {
  Add(stretchParagraph_.value_or(stretch_));
  partWidth_ = 0;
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
