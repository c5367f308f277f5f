// The rules of the automatic mode: whether a line break wraps a paragraph or ends a line that is
// meant to end.
#pragma once

#include <algorithm>
#include <cstddef>

#include "convert/text/text_conventions.h"
#include "convert/unwrap/block_rules.h"
#include "convert/unwrap/line_features.h"

namespace linejoin {

enum class BreakDecision {
  kKeep,              // the line is meant to end here
  kJoinWithSpace,     // a wrapped break: one space instead (none when the line ends in one)
  kJoinWithoutSpace,  // a compound word broken after its hyphen: "well-" + "known"
  kDehyphenate,       // a word split with a hyphen, the hyphen removed: "exam-" + "ple"
};

// The lines around a break: `a` and `b` meet at it; `before` comes before `a` and `after` after
// `b`, each null at the text's start or end.
struct BreakContext {
  const LineFeatures* before = nullptr;
  const LineFeatures& a;
  const LineFeatures& b;
  const LineFeatures* after = nullptr;
};

// Whether a line of `length`, followed by `next` (null where it is not known), is short: it ends
// before the wrapper would have ended it. Inline, since every line asks it of the line before.
inline bool IsShort(std::size_t length, const LineFeatures* next, const TextConventions& style) {
  // A line longer than the width is never short, whatever follows it: so a break before it is
  // decided without the line after it, and it need not be held.
  if (length > style.width) {
    return false;
  }
  const std::size_t room = style.width - length;
  if (!style.greedy) {
    return room > style.slack;
  }
  if (next == nullptr) {
    return room > kLongWord;
  }
  return next->blank || room >= std::size_t{next->firstWord} + 1;
}

// Whether a line of `length` ended short before `next`: the wrapper would have gone on.
inline bool EndsShort(std::size_t length, const LineFeatures& next,
                      const TextConventions& conventions) {
  return IsShort(length, &next, conventions);
}

// The longest line a wrapper of `width` (a margin's wrap width) makes in a text of `conventions`:
// one of the text's width, or of the reach of its long lines, where the width is read short of it.
inline std::size_t LongestWrapped(std::size_t width, const TextConventions& conventions) {
  return std::max({width, conventions.width, conventions.reach});
}

// The longest line a listing holds: a line longer than this is no line of one, and a line too long
// to hold is decided without the lines after it.
inline constexpr std::size_t kLongestListingLine = 1024;

// Whether the break between `a`, a line that had room for any common word at `width`, and `b`, a
// line of words that runs further past `longest` (LongestWrapped) than by the few columns the
// width may be read short of its edge, is a listing's (a program's output): the wrapper would
// have broken `b` and filled `a` from it, so both were laid out by hand, and `a` ends there where
// `b` goes on into `after` (null where it is not known). A line of one word is the wrapper's, on
// a line of its own; so may a block's last line be, longer by a link or a code span the converter
// kept whole, or by a prefix put before a quoted line already wrapped.
inline bool EndsBeforeListingLine(const LineFeatures& a, const LineFeatures& b,
                                  const LineFeatures* after, std::size_t width,
                                  std::size_t longest) {
  return a.length + kLongWord < width && !b.oneWord &&
         b.length > longest + std::max<std::size_t>(1, longest / 32) &&
         b.length <= kLongestListingLine && after != nullptr && !after->blank &&
         after->length <= kLongestListingLine;
}

// Decides the break between the lines `a` and `b` of `context`, by the conventions the analysis
// found and the user's options.
BreakDecision DecideBreak(const BreakContext& context, const TextConventions& conventions,
                          const UnwrapOptions& options);
// The same, where ReadBlocks's verdict on the break is known.
BreakDecision DecideByVerdict(const BreakContext& context, BlockVerdict verdict,
                              const TextConventions& conventions, const UnwrapOptions& options);

}  // namespace linejoin
