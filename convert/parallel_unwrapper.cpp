// ParallelUnwrapper: the decision on a line break depends on the two lines before it and the two
// after it, and on nothing further away, so a part that begins at a line start and is fed with
// two lines of context on each side comes out as it would within the whole text.
#include "convert/parallel_unwrapper.h"

#include <algorithm>
#include <vector>

#include "convert/line_bounds.h"
#include "convert/unwrapper.h"
#include "convert/worker_pool.h"

namespace linejoin {

namespace {

// Lines of context fed before and after each part.
constexpr int kContextLines = 2;

// Where lines so long that a few of them fill this much go on without threads: cutting them into
// parts would hold too much of the text at once.
constexpr std::size_t kLongestHeldText = 3 * 1024 * 1024;

LineEnding MergedEnding(LineEnding a, LineEnding b) {
  if (a == LineEnding::kNone) {
    return b;
  }
  if (b == LineEnding::kNone || a == b) {
    return a;
  }
  return LineEnding::kMixed;
}

void AddStats(UnwrapStats& total, const UnwrapStats& part) {
  total.breaksJoined += part.breaksJoined;
  total.breaksKept += part.breaksKept;
  total.lineEnding = MergedEnding(total.lineEnding, part.lineEnding);
}

// Bytes of a text: the owned lines are [ownBegin, ownEnd), fed with [feedBegin, feedEnd).
struct Part {
  std::size_t feedBegin = 0;
  std::size_t ownBegin = 0;
  std::size_t ownEnd = 0;
  std::size_t feedEnd = 0;
  bool textEnd = false;  // feedEnd is the end of the whole text
};

}  // namespace

struct ParallelUnwrapper::State {
  State(const TextConventions& found, const UnwrapOptions& chosen, std::size_t count,
        std::size_t size)
      : conventions(found),
        options(chosen),
        threads(std::max<std::size_t>(count, 1)),
        partSize(std::max<std::size_t>(size, 1)) {}

  TextConventions conventions;
  UnwrapOptions options;
  std::size_t threads;
  std::unique_ptr<WorkerPool> pool;  // started once a text has more than one part
  std::size_t partSize;
  UnwrapStats stats;

  // The lines not written yet, after the lines of context before them.
  std::string pending;
  std::size_t ownFrom = 0;           // where in `pending` the lines not written yet begin
  std::uint64_t dropped = 0;         // bytes of the text before `pending`
  std::unique_ptr<Unwrapper> alone;  // takes over where the lines are too long for parts

  // What one part wrote and counted, on a cache line of its own: the threads write them at once.
  struct alignas(64) PartResult {
    StringSink output;
    UnwrapStats stats;
  };
  std::vector<Part> parts;
  std::vector<PartResult> results;

  void RunPart(std::string_view view, const Part& part, ByteSink& out, UnwrapStats& counts) {
    const OwnedLines owned{part.ownBegin - part.feedBegin, part.ownEnd - part.feedBegin,
                           dropped + part.feedBegin == 0};
    Unwrapper unwrapper(conventions, options, owned);
    unwrapper.Feed(view.substr(part.feedBegin, part.feedEnd - part.feedBegin), out);
    if (part.textEnd) {
      unwrapper.Finish(out);
    } else {
      unwrapper.FinishPart(out);
    }
    counts = unwrapper.Stats();
  }

  // Cuts [begin, ownEnd) of `view` into at most one part a thread, from `begin` on.
  std::size_t PlanParts(std::string_view view, std::size_t begin, std::size_t ownEnd, bool last) {
    parts.clear();
    while (parts.size() < threads && begin < ownEnd) {
      Part part;
      part.ownBegin = begin;
      part.ownEnd = ownEnd - begin > partSize
                        ? std::min(ownEnd, NextLineStart(view, begin + partSize))
                        : ownEnd;
      part.feedBegin = LinesBack(view, begin, kContextLines);
      part.feedEnd = last && part.ownEnd == ownEnd ? view.size()
                                                   : LinesForward(view, part.ownEnd, kContextLines);
      part.textEnd = last && part.feedEnd == view.size();
      parts.push_back(part);
      begin = part.ownEnd;
    }
    return begin;
  }

  // Writes the lines of `view` from `ownBegin` on whose breaks can be decided: all of them when
  // `last`, otherwise those with two whole lines after them. Returns where the rest begin.
  std::size_t Process(std::string_view view, std::size_t ownBegin, bool last, ByteSink& sink) {
    const std::size_t ownEnd =
        last ? view.size() : std::max(ownBegin, LinesBack(view, LastBreakEnd(view), kContextLines));
    for (std::size_t begin = ownBegin; begin < ownEnd;) {
      begin = PlanParts(view, begin, ownEnd, last);
      if (parts.size() == 1) {
        UnwrapStats counts;
        RunPart(view, parts[0], sink, counts);
        AddStats(stats, counts);
        continue;
      }
      results.resize(parts.size());
      if (!pool) {
        pool = std::make_unique<WorkerPool>(threads);
      }
      pool->Run(parts.size(), [&](std::size_t i) {
        results[i].output.Text().clear();
        RunPart(view, parts[i], results[i].output, results[i].stats);
      });
      for (std::size_t i = 0; i < parts.size(); ++i) {
        sink.Put(results[i].output.Text());
        AddStats(stats, results[i].stats);
      }
    }
    return ownEnd;
  }

  // Keeps what follows the lines written, with their context, for the next piece.
  void Keep(std::string_view view, std::size_t ownEnd, ByteSink& sink) {
    const std::size_t keepFrom = LinesBack(view, ownEnd, kContextLines);
    const std::string_view rest = view.substr(keepFrom);
    ownFrom = ownEnd - keepFrom;
    if (rest.size() > kLongestHeldText) {
      alone = std::make_unique<Unwrapper>(
          conventions, options, OwnedLines{ownFrom, OwnedLines{}.end, dropped + keepFrom == 0});
      alone->Feed(rest, sink);
      pending.clear();
      return;
    }
    if (view.data() == pending.data()) {
      pending.erase(0, keepFrom);
    } else {
      pending.assign(rest);
    }
    dropped += keepFrom;
  }
};

ParallelUnwrapper::ParallelUnwrapper(const TextConventions& conventions,
                                     const UnwrapOptions& options, std::size_t threads,
                                     std::size_t partSize) {
  CheckUnwrappable(conventions);
  state_ = std::make_unique<State>(conventions, options, threads, partSize);
}

ParallelUnwrapper::~ParallelUnwrapper() = default;

void ParallelUnwrapper::Feed(std::string_view piece, ByteSink& sink) {
  State& s = *state_;
  if (s.alone) {
    s.alone->Feed(piece, sink);
    return;
  }
  std::string_view view = piece;
  if (!s.pending.empty()) {
    s.pending.append(piece);
    view = s.pending;
  }
  if (view.size() - s.ownFrom < s.threads * s.partSize) {
    // Too little to give every thread a part: gather more first.
    if (view.data() != s.pending.data()) {
      s.pending.assign(view);
    }
    return;
  }
  const std::size_t ownEnd = s.Process(view, s.ownFrom, false, sink);
  s.Keep(view, ownEnd, sink);
}

void ParallelUnwrapper::Finish(ByteSink& sink) {
  State& s = *state_;
  if (s.alone) {
    s.alone->Finish(sink);
    AddStats(s.stats, s.alone->Stats());
    s.alone.reset();
    return;
  }
  s.Process(s.pending, s.ownFrom, true, sink);
  s.pending.clear();
  s.ownFrom = 0;
}

UnwrapStats ParallelUnwrapper::Stats() const noexcept {
  return state_->stats;
}

}  // namespace linejoin
