// PartedUnwrapper: the text is held until the last part's first lines have come; each part before
// it is then unwrapped alone, fed with two lines of context on each side and what the lines
// before it left open, as ParallelUnwrapper unwraps its parts; the last goes on over the rest.
#include "convert/unwrap/parted_unwrapper.h"

#include <string>
#include <utility>

#include "convert/text/line_bounds.h"
#include "convert/unwrap/parallel_unwrapper.h"
#include "convert/unwrap/unwrapper.h"

namespace linejoin {

struct PartedUnwrapper::State {
  std::vector<TextPart> parts;
  UnwrapOptions options;
  std::size_t threads = 1;
  std::size_t partSize = ParallelUnwrapper::kPartSize;
  std::string held;   // the text from its start, while the last part has not begun
  UnwrapStats stats;  // of the parts before the last
  // The last part's unwrapper, once the parts before it are written.
  std::unique_ptr<Unwrapper> alone;
  std::unique_ptr<ParallelUnwrapper> parallel;

  TextTransform& Last() {
    return alone ? static_cast<TextTransform&>(*alone) : static_cast<TextTransform&>(*parallel);
  }

  void StartLast(const TextConventions& conventions, const OwnedLines& owned) {
    if (threads <= 1) {
      alone = std::make_unique<Unwrapper>(conventions, options, owned);
    } else {
      parallel =
          std::make_unique<ParallelUnwrapper>(conventions, options, threads, partSize, owned);
    }
  }

  // Whether `text`, from the text's start, shows the lines of context after the last part's start
  // whole, and a byte past them, so that no CR LF is cut.
  bool HoldsLastStart(std::string_view text) const {
    const std::size_t start = parts.back().start.offset;
    return text.size() > start && LinesForward(text, start, kContextLines) < text.size();
  }

  // Writes the parts before the last from `text`, the text from its start, and starts the last
  // on the rest of it.
  void WriteFrom(std::string_view text, ByteSink& sink) {
    BlockState known;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      const std::size_t begin = std::min<std::size_t>(parts[i].start.offset, text.size());
      const std::size_t end = std::min<std::size_t>(parts[i + 1].start.offset, text.size());
      const std::size_t feedBegin = LinesBack(text, begin, kContextLines);
      const std::size_t feedEnd = LinesForward(text, end, kContextLines);
      const OwnedLines owned{begin - feedBegin, end - feedBegin, feedBegin == 0, known,
                             LinesBack(text, end, kContextLines) - feedBegin};
      Unwrapper unwrapper(parts[i].conventions, options, owned);
      unwrapper.Feed(text.substr(feedBegin, feedEnd - feedBegin), sink);
      if (feedEnd == text.size()) {
        unwrapper.Finish(sink);
      } else {
        unwrapper.FinishPart(sink);
      }
      AddStats(stats, unwrapper.Stats());
      known = unwrapper.StateAt();
    }
    const std::size_t begin = std::min<std::size_t>(parts.back().start.offset, text.size());
    const std::size_t feedBegin = LinesBack(text, begin, kContextLines);
    StartLast(parts.back().conventions,
              OwnedLines{begin - feedBegin, OwnedLines{}.end, feedBegin == 0, known});
    Last().Feed(text.substr(feedBegin), sink);
  }
};

PartedUnwrapper::PartedUnwrapper(std::vector<TextPart> parts, const UnwrapOptions& options,
                                 std::size_t threads, std::size_t partSize)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.parts = std::move(parts);
  if (s.parts.empty()) {
    s.parts.push_back({});
  }
  for (const TextPart& part : s.parts) {
    CheckUnwrappable(part.conventions);
  }
  s.options = options;
  s.threads = threads;
  s.partSize = partSize;
  if (s.parts.size() == 1) {
    s.StartLast(s.parts.front().conventions, OwnedLines{});
  }
}

PartedUnwrapper::~PartedUnwrapper() = default;

void PartedUnwrapper::Feed(std::string_view piece, ByteSink& sink) {
  State& s = *state_;
  if (s.alone || s.parallel) {
    s.Last().Feed(piece, sink);
    return;
  }
  // A first piece that holds the last part's start is read where it lies.
  if (s.held.empty() && s.HoldsLastStart(piece)) {
    s.WriteFrom(piece, sink);
    return;
  }
  s.held.append(piece);
  if (s.HoldsLastStart(s.held)) {
    s.WriteFrom(s.held, sink);
    std::string().swap(s.held);
  }
}

void PartedUnwrapper::Finish(ByteSink& sink) {
  State& s = *state_;
  if (!s.alone && !s.parallel) {
    s.WriteFrom(s.held, sink);
    std::string().swap(s.held);
  }
  s.Last().Finish(sink);
}

UnwrapStats PartedUnwrapper::Stats() const noexcept {
  const State& s = *state_;
  UnwrapStats stats = s.stats;
  if (s.alone) {
    AddStats(stats, s.alone->Stats());
  } else if (s.parallel) {
    AddStats(stats, s.parallel->Stats());
  }
  return stats;
}

}  // namespace linejoin
