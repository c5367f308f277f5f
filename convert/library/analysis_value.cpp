// ToAnalysis: the conventions the rules run by, cut down to what a user is told.
#include "convert/library/analysis_value.h"

namespace linejoin {

namespace {

// The widths that differ from the text's, each after its index from 1.
template <typename Widths>
std::vector<std::pair<std::size_t, std::size_t>> NumberedWidths(const Widths& widths) {
  std::vector<std::pair<std::size_t, std::size_t>> listed;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (widths[i] != 0) {
      listed.emplace_back(i + 1, widths[i]);
    }
  }
  return listed;
}

}  // namespace

Analysis ToAnalysis(const TextConventions& found, const UnwrapStats& stats) {
  Analysis analysis;
  analysis.width = found.width;
  analysis.unit = found.unit;
  analysis.layout = found.layout;
  analysis.encoding = found.encoding;
  analysis.byteOrderMark = found.byteOrderMark;
  analysis.lineEnding = stats.lineEnding;
  analysis.markup = found.markup;
  analysis.flowed = found.flowed;
  analysis.justified = found.justified;
  analysis.marginWidths = NumberedWidths(found.marginWidths);
  analysis.quotedWidths = NumberedWidths(found.quotedWidths);
  analysis.breaksJoined = stats.breaksJoined;
  analysis.breaksKept = stats.breaksKept;
  return analysis;
}

}  // namespace linejoin
