// Unwrap: the analysis reads as far as its statistics go; the line endings are counted while
// unwrapping, so the text is read once and a bit.
#include "convert/unwrap/unwrap.h"

#include <algorithm>

#include "convert/unwrap/parted_unwrapper.h"
#include "convert/unwrap/text_analysis.h"
#include "convert/unwrap/worker_pool.h"

namespace linejoin {

UnwrapReport Unwrap(std::string_view text, const UnwrapOptions& options, ByteSink& sink,
                    std::size_t threads) {
  constexpr std::size_t kAnalysisStep = 64 * 1024;
  TextAnalyzer analyzer;
  for (std::size_t at = 0; at < text.size() && !analyzer.HasStatistics(); at += kAnalysisStep) {
    analyzer.Feed(text.substr(at, kAnalysisStep));
  }
  UnwrapReport report;
  report.parts = analyzer.Parts(options);
  report.conventions = report.parts.front().conventions;
  const std::size_t count = threads != 0 ? threads : DefaultUnwrapThreads();
  PartedUnwrapper unwrapper(report.parts, options, count);
  unwrapper.Feed(text, sink);
  unwrapper.Finish(sink);
  report.stats = unwrapper.Stats();
  report.parts = unwrapper.Parts();
  report.conventions.lineEnding = report.stats.lineEnding;
  for (TextPart& part : report.parts) {
    part.conventions.lineEnding = report.stats.lineEnding;
  }
  return report;
}

}  // namespace linejoin
