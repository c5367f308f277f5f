// The rules of the automatic mode: whether a line break wraps a paragraph or ends a line that is
// meant to end.
#pragma once

#include "convert/line_features.h"
#include "convert/text_conventions.h"

namespace linejoin {

enum class BreakDecision {
  kKeep,              // the line is meant to end here
  kJoinWithSpace,     // a wrapped break: one space instead (none when the line ends in one)
  kJoinWithoutSpace,  // a compound word broken after its hyphen: "well-" + "known"
  kDehyphenate,       // a word split with a hyphen, the hyphen removed: "exam-" + "ple"
};

// Decides the break between line `a` and the line `b` that follows it, by the conventions the
// analysis found and the user's options; `c`, the line after `b`, is null at the text's end.
BreakDecision DecideBreak(const LineFeatures& a, const LineFeatures& b, const LineFeatures* c,
                          const TextConventions& conventions, const UnwrapOptions& options);

}  // namespace linejoin
