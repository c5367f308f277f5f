// A fast path of the rules of paragraphs for the commonest break of wrapped prose: a full line at
// the margin whose sentence goes on into the next line, both read by DescribePlainLine.
//
// Why it is joined with a space, step by step through DecideByVerdict with the verdict kProse,
// where `a` and `b` are lines DescribePlainLine took, neither blank (such a line is no list item,
// opens with a letter, no link, section number or closing mark, its first chunk is its first word,
// and it ends with no opening mark unless its closing is kOther), on the same margin:
// - DecideByVerdict: with no quoting prefix, WidthOfLine is the width of that margin, at which
//   DecideInProse reads the lines, with `longest` at least that width; Markdown's
//   JoinedInMarkdown ends in Joined as below, the ending being no hyphen.
// - DecideInProse: neither line is blank, the width is not 0 (`a`, not empty, is no longer), and
//   `a` is no longer than `longest`. On one margin, a line goes on unless indents mark the
//   paragraphs (a margin of 0 keeps nothing either way); `a` is not one word, so neither list of
//   one-word lines keeps the break, and `a` is set no deeper than `b`, so it is no centred title.
//   `b` opens with no link, so the next word is its first; `a` ends in no hyphen or slash, so the
//   word needs a space more: `a` is full. A sentence's end (only before a lowercase letter here)
//   begins no structure before such a line, which is not in capitals and opens no sentence, and no
//   list item follows; so no sentence breaks, and the break of a full line is Joined.
// - Joined: a long word cut at the edge needs a margin and a wrapper that cuts so; `a` ends in no
//   hyphen, slash or dash, nor with an opening mark, and `b` opens with no closing mark: a join
//   with a space.
// The unwrapper's tests hold this to DecideByVerdict on random and real lines under many
// conventions and options.
#pragma once

#include <cstddef>

#include "convert/text/text_conventions.h"
#include "convert/unwrap/line_features.h"

namespace linejoin {

// Whether the break after `a`, before `b` (both plain lines, not blank), in prose of
// `conventions`, is the join of a full line that its sentence runs on from.
inline bool FullPlainLineRunsOn(const LineFeatures& a, const LineFeatures& b,
                                const TextConventions& conventions) {
  const bool runsOn = a.closing == Closing::kLetter || a.closing == Closing::kComma ||
                      (a.closing == Closing::kSentenceEnd && b.opening == Opening::kLowercase);
  if (!runsOn || a.indent != b.indent || a.oneWord) {
    return false;
  }
  const bool indentsMarkParagraphs =
      conventions.layout == Layout::kIndent || conventions.layout == Layout::kMixed;
  if (a.indent > 0 && (indentsMarkParagraphs || conventions.cutsLongWords)) {
    return false;
  }
  const std::size_t width = WidthOfLine(conventions, 0, a.indent);
  return a.length <= width && a.length + b.firstWord + 1 > width;
}

}  // namespace linejoin
