// Where a break meets the structure of a document rather than the inside of a paragraph: between
// levels of quoting, around rules, tables, text set in columns and program text, at Markdown's
// own blocks, in format=flowed, and into the hanging indent of a list item or a tag.
#pragma once

#include <cstdint>

#include "convert/text/text_conventions.h"
#include "convert/unwrap/line_features.h"

namespace linejoin {

enum class BlockVerdict {
  kKeep,          // the break ends a block, or stands in one that is not prose
  kJoin,          // a soft break of format=flowed
  kProse,         // a break inside a block of prose, for the rules of paragraphs to decide
  kHangingProse,  // the same, `b` going on with the text of `a`'s list item or tag
  kRowGoesOn,     // `b` holds no cells: the rest of table row `a`, where the row was wrapped
  kCutGoesOn,     // `a` was cut where the wrapper cuts lines it cannot wrap: `b` is its rest
  kSpaceAfterCut  // the same, the cut before a space, which opens `b`
};

// A paragraph set with its first line out hangs the rest of its lines this many columns in and
// more; one column in is the continuation of a field of a control file.
inline constexpr std::uint32_t kShallowestHang = 2;

// Reads the break between `a` and `b`; `after` is the line after `b`, null at the text's end.
BlockVerdict ReadBlocks(const LineFeatures& a, const LineFeatures& b, const LineFeatures* after,
                        const TextConventions& conventions);

}  // namespace linejoin
