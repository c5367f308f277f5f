// Unwrap: the analysis reads as far as its statistics go; the line endings are counted while
// unwrapping, so the text is read once and a bit.
#include "convert/unwrap/unwrap.h"

#include <algorithm>

#include "convert/unwrap/parallel_unwrapper.h"
#include "convert/unwrap/text_analysis.h"
#include "convert/unwrap/unwrapper.h"
#include "convert/unwrap/worker_pool.h"

namespace linejoin {

UnwrapReport Unwrap(std::string_view text, const UnwrapOptions& options, ByteSink& sink,
                    std::size_t threads) {
  constexpr std::size_t kAnalysisStep = 64 * 1024;
  TextAnalyzer analyzer;
  for (std::size_t at = 0; at < text.size() && !analyzer.HasStatistics(); at += kAnalysisStep) {
    analyzer.Feed(text.substr(at, kAnalysisStep));
  }
  UnwrapReport report{analyzer.Result(options), {}};
  const std::size_t count = threads != 0 ? threads : DefaultUnwrapThreads();
  if (count <= 1) {
    Unwrapper unwrapper(report.conventions, options);
    unwrapper.Feed(text, sink);
    unwrapper.Finish(sink);
    report.stats = unwrapper.Stats();
  } else {
    ParallelUnwrapper unwrapper(report.conventions, options, count);
    unwrapper.Feed(text, sink);
    unwrapper.Finish(sink);
    report.stats = unwrapper.Stats();
  }
  report.conventions.lineEnding = report.stats.lineEnding;
  return report;
}

}  // namespace linejoin
