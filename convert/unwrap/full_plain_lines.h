// A fast path of the rules of paragraphs for the commonest break of wrapped prose: a full line
// that the paragraph goes on from into the next, both read by DescribePlainLine.
//
// Why it is joined with a space, step by step through DecideByVerdict with the verdict kProse,
// where `a` and `b` are lines DescribePlainLine took, neither blank (such a line is no list item,
// opens with a letter, no link, section number or closing mark, its first chunk is its first word,
// and it ends with no opening mark unless its closing is kOther), on the same margin or `a` a
// paragraph's first line set in where indents mark the paragraphs and `b` at the margin:
// - DecideByVerdict: with no quoting prefix, WidthOfLine is the width of `a`'s margin, at which
//   DecideInProse reads the lines, with `longest` at least that width; Markdown's
//   JoinedInMarkdown ends in Joined as below, the ending being no hyphen.
// - DecideInProse: neither line is blank, the width is not 0 (`a`, not empty, is no longer), and
//   `a` is no longer than `longest`. On one margin, a line goes on unless indents mark the
//   paragraphs (a margin of 0 keeps nothing either way); where they do, a line set in that `b`
//   at the margin follows is the first of its block, and none is set apart. `a` is not one word,
//   so neither list of one-word lines keeps the break; a line set deeper than `b` whose text fills
//   more than two thirds of the width is no centred title and is set in by less than half of it.
//   `b` opens with no link, so the next word is its first; `a` ends in no hyphen or slash, so the
//   word needs a space more: `a` is full. Or else, where the wrapper balances its lines rather
//   than fill them, `a` ends within the slack of the width, no sentence ending, before a
//   lowercase letter: the rules of a line that is not full pass the tests of wrappers that fill
//   their lines, join a block's first line or go on, keep no dialogue or capitals (a lowercase
//   letter opens neither), and join a sentence that goes on from a line within the slack.
//   After a sentence's end, `b` begins no structure: it is
//   not in capitals, has no section number, and either opens no sentence (a lowercase letter), or
//   is set in, or is not short itself before the line after it at the text's width, as
//   BeginsStructure asks first. No list item follows. The break of a full line is then Joined,
//   but for a sentence's end where only lengths mark the paragraphs and a sentence's end ends
//   them, which is left to the rules.
// - Joined: a long word cut at the edge needs a margin and a wrapper that cuts so; `a` ends in no
//   hyphen, slash or dash, nor with an opening mark, and `b` opens with no closing mark: a join
//   with a space.
// The unwrapper's tests hold this to DecideByVerdict on random and real lines under many
// conventions and options.
#pragma once

#include <cstddef>

#include "convert/text/text_conventions.h"
#include "convert/unwrap/line_features.h"
#include "convert/unwrap/unwrap_rules.h"

namespace linejoin {

namespace full_plain_lines {
// After a sentence's end, the line `b` goes on with the paragraph rather than begin a heading, a
// list or a stanza: it opens no sentence, or it is set in, or it is not short before `after`.
inline bool GoesOnAfterSentence(const LineFeatures& b, const LineFeatures* after,
                                const TextConventions& conventions) {
  if (b.opening == Opening::kLowercase) {
    return true;
  }
  if (b.allCaps || (conventions.layout == Layout::kFlush && conventions.sentenceEndsParagraph)) {
    return false;
  }
  return b.indent > 0 || (after != nullptr && !EndsShort(b.length, *after, conventions));
}
// A wrapper that balances its lines ends them early, but by no more than its slack, before a
// sentence that goes on. Out of line: wrappers that fill their lines, the most, never ask it.
[[gnu::noinline]] inline bool EndsWithinSlack(const LineFeatures& a, const LineFeatures& b,
                                              const TextConventions& conventions,
                                              std::size_t width) {
  return a.closing != Closing::kSentenceEnd && b.opening == Opening::kLowercase &&
         width - a.length <= conventions.slack;
}
}  // namespace full_plain_lines

// Whether the break after `a`, before `b` (both plain lines, not blank) and `after` (null where
// it is not known), in prose of `conventions`, is the join of a full line that its paragraph
// runs on from, full as its wrapper fills its lines.
inline bool FullPlainLineRunsOn(const LineFeatures& a, const LineFeatures& b,
                                const LineFeatures* after, const TextConventions& conventions) {
  const bool sentenceEnds = a.closing == Closing::kSentenceEnd;
  if ((a.closing != Closing::kLetter && a.closing != Closing::kComma && !sentenceEnds) ||
      a.oneWord || (a.indent > 0 && conventions.cutsLongWords)) {
    return false;
  }
  const bool indentsMarkParagraphs =
      conventions.layout == Layout::kIndent || conventions.layout == Layout::kMixed;
  const bool oneMargin = a.indent == b.indent && (a.indent == 0 || !indentsMarkParagraphs);
  const bool firstLineSetIn = a.indent > b.indent && b.indent == 0 && indentsMarkParagraphs;
  if (!oneMargin && !firstLineSetIn) {
    return false;
  }
  const std::size_t width = WidthOfLine(conventions, 0, a.indent);
  if (firstLineSetIn && (a.length - a.indent) * 3 <= width * 2) {
    return false;  // perhaps a title centred
  }
  // GoesOnAfterSentence reads whether `b` is short at the text's width, where the rules read it at
  // the width of `a`'s margin.
  const bool shortnessRead =
      b.opening == Opening::kLowercase || b.indent > 0 || width == conventions.width;
  if (sentenceEnds &&
      (!shortnessRead || !full_plain_lines::GoesOnAfterSentence(b, after, conventions))) {
    return false;
  }
  if (a.length > width ||
      (b.length > width &&
       EndsBeforeListingLine(a, b, after, width, LongestWrapped(width, conventions)))) {
    return false;
  }
  return a.length + b.firstWord + 1 > width ||
         (!conventions.greedy && full_plain_lines::EndsWithinSlack(a, b, conventions, width));
}

}  // namespace linejoin
