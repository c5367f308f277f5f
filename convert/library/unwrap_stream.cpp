// UnwrapStream: the pieces are held until the analysis has what it needs (at most the lead of a
// streamed run), then unwrapped as they come, as the command line converts a pipe.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "convert/fixed/line_joiner.h"
#include "convert/library/analysis_value.h"
#include "convert/library/library_options.h"
#include "convert/library/sink_bridge.h"
#include "convert/library/thread_share.h"
#include "convert/run/piecewise_run.h"
#include "convert/unwrap/parted_unwrapper.h"
#include "convert/unwrap/text_analysis.h"
#include "linejoin/linejoin.h"

namespace linejoin {

struct UnwrapStream::State {
  State(Sink& sink, const Options& given)
      : options(given), unwrapOptions(ToUnwrapOptions(given)), bridge(sink) {}

  // Feeds the analysis what it may still read of `piece`, in steps it can stop between.
  void Analyse(std::string_view piece) {
    constexpr std::size_t kStep = 64 * 1024;
    piece = piece.substr(0, kLeadSize - std::min(kLeadSize, analysed));
    for (std::size_t at = 0; at < piece.size() && !analyzer->HasStatistics(); at += kStep) {
      const std::string_view step = piece.substr(at, kStep);
      analyzer->Feed(step);
      analysed += step.size();
    }
  }

  // Decides the conventions from what was analysed and converts the pieces held.
  void Start() {
    std::vector<TextPart> parts = analyzer->Parts(unwrapOptions);
    conventions = parts.front().conventions;
    share.emplace();
    unwrapper =
        std::make_unique<PartedUnwrapper>(std::move(parts), unwrapOptions, share->UnwrapThreads());
    analyzer.reset();
    unwrapper->Feed(lead, bridge);
    std::string().swap(lead);
  }

  // Ready for the next text after a failure: what the failed text left is dropped, so that none
  // of it goes out with the next.
  void Abandon() {
    bridge.Discard();
    joiner = LineJoiner();
    Reset();
  }

  // Ready for the next text.
  void Reset() {
    bytesRead = 0;
    writtenBefore = bridge.BytesPut();
    analyzer = std::make_unique<TextAnalyzer>();
    analysed = 0;
    unwrapper.reset();
    share.reset();
    std::string().swap(lead);
  }

  Options options;
  UnwrapOptions unwrapOptions;
  SinkBridge bridge;
  std::uint64_t bytesRead = 0;
  std::uint64_t writtenBefore = 0;
  LineJoiner joiner;
  std::unique_ptr<TextAnalyzer> analyzer = std::make_unique<TextAnalyzer>();
  std::uint64_t analysed = 0;
  std::string lead;  // the pieces fed before the analysis had what it needs
  TextConventions conventions;
  std::optional<ConversionShare> share;
  std::unique_ptr<PartedUnwrapper> unwrapper;
};

UnwrapStream::UnwrapStream(Sink& sink, const Options& options) {
  CheckOptions(options);
  state_ = std::make_unique<State>(sink, options);
}

UnwrapStream::~UnwrapStream() = default;

void UnwrapStream::Feed(std::string_view piece) {
  State& s = *state_;
  try {
    s.bytesRead += piece.size();
    if (s.options.fixed) {
      s.joiner.Feed(piece, s.bridge);
      return;
    }
    if (s.unwrapper) {
      s.unwrapper->Feed(piece, s.bridge);
      return;
    }
    s.Analyse(piece);
    if (!s.analyzer->HasStatistics() && s.lead.size() + piece.size() < kLeadSize) {
      s.lead.append(piece);
      return;
    }
    s.Start();
    s.unwrapper->Feed(piece, s.bridge);
  } catch (...) {
    s.Abandon();
    throw;
  }
}

Report UnwrapStream::Finish() {
  State& s = *state_;
  Report report;
  try {
    if (s.options.fixed) {
      s.joiner.Finish(s.bridge);
    } else {
      if (!s.unwrapper) {
        s.Start();
      }
      s.unwrapper->Finish(s.bridge);
      report.analysis = ToAnalysis(s.conventions, s.unwrapper->Stats());
    }
    s.bridge.Flush();
  } catch (...) {
    s.Abandon();
    throw;
  }
  report.bytesRead = s.bytesRead;
  report.bytesWritten = s.bridge.BytesPut() - s.writtenBefore;
  s.Reset();
  return report;
}

}  // namespace linejoin
