// The rules of the automatic mode: whether a line break wraps a paragraph or ends a line that is
// meant to end.
#pragma once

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

// Decides the break between the lines `a` and `b` of `context`, by the conventions the analysis
// found and the user's options.
BreakDecision DecideBreak(const BreakContext& context, const TextConventions& conventions,
                          const UnwrapOptions& options);
// The same, where ReadBlocks's verdict on the break is known.
BreakDecision DecideByVerdict(const BreakContext& context, BlockVerdict verdict,
                              const TextConventions& conventions, const UnwrapOptions& options);

}  // namespace linejoin
