// Unwrapper: placeholder that copies the text unchanged.
#include "convert/unwrapper.h"

#include "convert/text_analysis.h"

namespace linejoin {

struct Unwrapper::State {
  UnwrapStats stats;
};

Unwrapper::Unwrapper(const TextConventions&, const UnwrapOptions&)
    : state_(std::make_unique<State>()) {}
Unwrapper::~Unwrapper() = default;

void Unwrapper::Feed(std::string_view piece, ByteSink& sink) {
  if (!piece.empty()) {
    sink.Put(piece);
  }
}

void Unwrapper::Finish(ByteSink&) {}

UnwrapStats Unwrapper::Stats() const noexcept {
  return state_->stats;
}

UnwrapReport Unwrap(std::string_view text, const UnwrapOptions& options, ByteSink& sink) {
  UnwrapReport report{AnalyzeText(text, options), {}};
  Unwrapper unwrapper(report.conventions, options);
  unwrapper.Feed(text, sink);
  unwrapper.Finish(sink);
  report.stats = unwrapper.Stats();
  return report;
}

}  // namespace linejoin
