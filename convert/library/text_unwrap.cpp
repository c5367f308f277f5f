// Unwrap and Explain over a text in memory: the automatic mode's whole-text run or the fixed
// rule's JoinLines, on the threads the conversions in flight leave.
#include <optional>
#include <string>
#include <utility>

#include "convert/fixed/line_joiner.h"
#include "convert/library/analysis_value.h"
#include "convert/library/library_options.h"
#include "convert/library/sink_bridge.h"
#include "convert/library/thread_share.h"
#include "convert/unwrap/unwrap.h"
#include "linejoin/linejoin.h"

namespace linejoin {

namespace {

// Explain counts what the rules do with the breaks; the text they make is not kept.
class DiscardSink final : public ByteSink {
  void Overflow(std::string_view) override {}
};

// Converts `text` into `sink`; the analysis in the automatic mode.
std::optional<Analysis> ConvertText(std::string_view text, const Options& options, ByteSink& sink) {
  CheckOptions(options);
  if (options.fixed) {
    JoinLines(text, sink);
    return std::nullopt;
  }
  const ConversionShare share;
  const UnwrapReport report = Unwrap(text, ToUnwrapOptions(options), sink, share.UnwrapThreads());
  return ToAnalysis(report.conventions, report.stats);
}

}  // namespace

std::string Unwrap(std::string_view text, const Options& options) {
  StringSink sink;
  sink.Text().reserve(text.size());
  ConvertText(text, options, sink);
  return std::move(sink.Text());
}

Report Unwrap(std::string_view text, Sink& sink, const Options& options) {
  SinkBridge bridge(sink);
  Report report;
  report.analysis = ConvertText(text, options, bridge);
  bridge.Flush();
  report.bytesRead = text.size();
  report.bytesWritten = bridge.BytesPut();
  return report;
}

Analysis Explain(std::string_view text, const Options& options) {
  if (options.fixed) {
    throw EOptionError("explain cannot be used with fixed");
  }
  DiscardSink sink;
  return *ConvertText(text, options, sink);
}

}  // namespace linejoin
