// A fast path of ReadBlocks for a break between two lines that DescribePlainLine described, neither
// of them empty: in a plain text, neither flowed nor justified, such a break is one inside a block
// of prose, so the rules of paragraphs decide it without ReadBlocks reading the two lines.
//
// Why: such a line has no quoting prefix, opens no starred heading, ends none (no '*' at its
// end, nor a heading's pilcrow, which `a` is asked for), holds no cell, rule, table row, fence or
// program text (no mark, no '{', '}' or '\' at its end), opens with no label, link or number, and
// has no hanging indent, section number or gap of two spaces (its widest gap is 1, its wide gaps
// none). So each of ReadBlocks's tests of `a` and `b` fails but the last two, and the line after
// `b` is read only with those of `b` that fail; of the last two, a paragraph set with its first
// line out needs `b` kShallowestHang columns or more deeper than `a`, and text set in columns a
// wide gap. What ReadBlocks reads besides the features is set by the conventions: format=flowed and
// Markdown have tests of their own, the block tracker marks code only in Markdown, and cells only
// in a justified text, and a text whose wrapper cut lines past its width has a test of its own
// too. Where the conventions are none of those, the verdict is kProse.
#pragma once

#include "convert/text/text_conventions.h"
#include "convert/unwrap/block_rules.h"
#include "convert/unwrap/line_features.h"

namespace linejoin {

// Whether ReadBlocks gives kProse for every break between two lines of plain prose, in a text of
// these conventions, where the second line is not deeper than the first by kShallowestHang.
inline bool PlainBreaksAreProse(const TextConventions& conventions) {
  return !conventions.flowed && !conventions.justified && conventions.markup != Markup::kMarkdown &&
         conventions.cutWidth == 0;
}

inline bool PlainBreakIsProse(const LineFeatures& a, const LineFeatures& b) {
  return b.indent < a.indent + kShallowestHang && a.closing != Closing::kHeadingLink;
}

}  // namespace linejoin
