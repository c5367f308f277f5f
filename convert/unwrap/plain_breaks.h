// A fast path of ReadBlocks for a break between two lines that DescribePlainLine described, neither
// of them empty: in a plain text, neither flowed nor justified, such a break is one inside a block
// of prose, so the rules of paragraphs decide it without ReadBlocks reading the two lines.
//
// Why: such a line has no quoting prefix, opens no starred heading, ends none (no '*' at its
// end), holds no cell, rule, table row, fence or program text (no mark, no '{', '}' or '\' at its
// end), opens with no label, link or number, and has no hanging indent, section number or gap of
// two spaces (its widest gap is 1, its wide gaps none). So each of ReadBlocks's tests of `a` and
// `b` fails but the last, and the line after `b` is read only with those of `b` that fail. What
// ReadBlocks reads besides the features is set by the conventions: format=flowed and Markdown
// have tests of their own, the block tracker marks code only in Markdown, and cells only in a
// justified text. Where the conventions are none of those, the verdict is kProse.
#pragma once

#include "convert/text/text_conventions.h"

namespace linejoin {

// Whether ReadBlocks gives kProse for every break between two lines of plain prose, in a text of
// these conventions.
inline bool PlainBreaksAreProse(const TextConventions& conventions) {
  return !conventions.flowed && !conventions.justified && conventions.markup != Markup::kMarkdown;
}

}  // namespace linejoin
