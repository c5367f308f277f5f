// ParallelUnwrapper: the decision on a line break depends on the two lines before it and the two
// after it, and on nothing further away, so a part that begins at a line start and is fed with
// two lines of context on each side comes out as it would within the whole text.
#include "convert/unwrap/parallel_unwrapper.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "convert/text/line_bounds.h"
#include "convert/unwrap/described_lines.h"
#include "convert/unwrap/unwrapper.h"
#include "convert/unwrap/worker_pool.h"

namespace linejoin {

namespace {

// Where lines so long that three of them fill this much go on without threads: cutting them into
// parts would hold too much of the text at once. With a piece fed, at most twice this is held.
constexpr std::size_t kLongestHeldText = 1024 * 1024;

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
        std::size_t size, const OwnedLines& owned)
      : conventions(found),
        options(chosen),
        threads(std::max<std::size_t>(count, 1)),
        partSize(std::max<std::size_t>(size, 1)),
        firstOwned(owned.begin),
        textStart(owned.textStart),
        known(owned.start) {}

  TextConventions conventions;
  UnwrapOptions options;
  std::size_t threads;
  std::unique_ptr<WorkerPool> pool;  // started once a text has more than one part
  std::size_t partSize;
  UnwrapStats stats;

  // The lines not written yet, after the lines of context before them.
  std::string pending;
  std::size_t ownFrom = 0;    // where in `pending` the lines not written yet begin
  std::uint64_t dropped = 0;  // bytes of the text before `pending`
  // The lines described on the caller's thread (the seam, a round's first part, a part alone),
  // kept from part to part: each part's Unwrapper would learn a document's rules, borders and
  // lines of code again.
  DescribedLines callerLines;
  std::unique_ptr<Unwrapper> alone;  // takes over where the lines are too long for parts
  bool mayGoAlone = true;
  // Where the lines to write begin in the first piece, after lines of context; whether that
  // piece begins the text.
  std::size_t firstOwned = 0;
  bool textStart = true;

  // What the lines before the next part's first fed line have left open. Parts run at once each
  // start from a guess of it, checked once they are done; one that guessed wrong runs again.
  BlockState known;

  // What one part wrote and counted, on a cache line of its own: the threads write them at once.
  struct alignas(64) PartResult {
    StringSink output;
    UnwrapStats stats;
    BlockState start;  // what the part started from
    BlockState end;    // what it leaves to the part after it
    // The lines described by the parts run under this result, one at a time.
    std::unique_ptr<DescribedLines> lines = std::make_unique<DescribedLines>();
  };
  std::vector<Part> parts;
  std::vector<PartResult> results;

  // The few lines that run from what was held into a piece: unwrapped by the caller's thread
  // before its part of the next round, rather than alone while the other threads wait.
  struct Seam {
    std::string_view view;  // in `pending`, left as it is until the round
    Part part;
    bool textStart = false;
  };
  std::optional<Seam> seam;

  bool AtTextStart(const Part& part) const { return textStart && dropped + part.feedBegin == 0; }

  // Unwraps `part` from `start`; `end` receives what it leaves open where the next part's first
  // fed line begins.
  void RunPart(std::string_view view, const Part& part, bool atTextStart, const BlockState& start,
               DescribedLines& described, ByteSink& out, UnwrapStats& counts, BlockState& end) {
    const OwnedLines owned{part.ownBegin - part.feedBegin, part.ownEnd - part.feedBegin,
                           atTextStart, start,
                           LinesBack(view, part.ownEnd, kContextLines) - part.feedBegin};
    Unwrapper unwrapper(conventions, options, owned, &described);
    unwrapper.Feed(view.substr(part.feedBegin, part.feedEnd - part.feedBegin), out);
    if (part.textEnd) {
      unwrapper.Finish(out);
    } else {
      unwrapper.FinishPart(out);
    }
    counts = unwrapper.Stats();
    end = unwrapper.StateAt();
  }

  void RunPart(std::string_view view, std::size_t i) {
    PartResult& result = results[i];
    // About the size the part's output will have, so that it does not double past it; room for
    // the longest part of a round from the first, so that a longer part than the first does not
    // double it on another thread, leaving the room before free and resident in the first's.
    const std::size_t size = std::max(parts[i].ownEnd - parts[i].ownBegin, partSize + partSize / 4);
    result.output.Text().clear();
    result.output.Text().reserve(size + size / 8);
    RunPart(view, parts[i], AtTextStart(parts[i]), result.start, *result.lines, result.output,
            result.stats, result.end);
  }

  // Unwraps the seam, if any, from `state`, which it advances, straight into the sink.
  void RunSeam(BlockState& state, ByteSink& sink, UnwrapStats& counts) {
    if (seam) {
      RunPart(seam->view, seam->part, seam->textStart, state, callerLines, sink, counts, state);
    }
  }

  // RunSeam on the caller's thread alone: its counts go to the text's, and the seam is done.
  void WriteSeam(BlockState& state, ByteSink& sink) {
    UnwrapStats counts;
    RunSeam(state, sink, counts);
    AddStats(stats, counts);
    seam.reset();
  }

  // The part of `view` that begins at `begin`: about `size` bytes, to the next line start.
  Part PartAt(std::string_view view, std::size_t begin, std::size_t ownEnd, bool last,
              std::size_t size) const {
    Part part;
    part.ownBegin = begin;
    // A remainder of up to a quarter part goes with the part before it rather than in a round
    // of its own.
    part.ownEnd = ownEnd - begin > size + partSize / 4
                      ? std::min(ownEnd, NextLineStart(view, begin + size))
                      : ownEnd;
    part.feedBegin = LinesBack(view, begin, kContextLines);
    part.feedEnd = last && part.ownEnd == ownEnd ? view.size()
                                                 : LinesForward(view, part.ownEnd, kContextLines);
    part.textEnd = last && part.feedEnd == view.size();
    return part;
  }

  // Cuts [begin, ownEnd) of `view` into at most one part a thread, from `begin` on. A part much
  // longer than partSize (a long line) goes alone, written straight into the sink, so that the
  // outputs held at once stay small.
  std::size_t PlanParts(std::string_view view, std::size_t begin, std::size_t ownEnd, bool last) {
    parts.clear();
    // The caller's thread unwraps the seam before the first part: that part is the shorter.
    const std::size_t seamSize = seam ? seam->part.ownEnd - seam->part.ownBegin : 0;
    while (parts.size() < threads && begin < ownEnd) {
      const std::size_t size = parts.empty() && threads > 1 ? partSize - seamSize : partSize;
      const Part part = PartAt(view, begin, ownEnd, last, size);
      const bool alone = part.ownEnd - part.ownBegin > 2 * partSize;
      if (alone && !parts.empty()) {
        break;
      }
      parts.push_back(part);
      begin = part.ownEnd;
      if (alone) {
        break;
      }
    }
    return begin;
  }

  // Where the lines of `view` end whose breaks can be decided before more is fed: those with two
  // whole lines after them.
  static std::size_t DecidableEnd(std::string_view view, std::size_t ownBegin) {
    return std::max(ownBegin, LinesBack(view, LastBreakEnd(view), kContextLines));
  }

  // Writes the lines of `view` in [ownBegin, ownEnd); `last` when the text ends with `view`.
  void Process(std::string_view view, std::size_t ownBegin, std::size_t ownEnd, bool last,
               ByteSink& sink) {
    for (std::size_t begin = ownBegin; begin < ownEnd;) {
      begin = PlanParts(view, begin, ownEnd, last);
      if (parts.size() == 1) {
        WriteSeam(known, sink);
        UnwrapStats counts;
        RunPart(view, parts[0], AtTextStart(parts[0]), known, callerLines, sink, counts, known);
        AddStats(stats, counts);
        continue;
      }
      // Never shrunk: each result keeps its output's room from round to round, rather than be
      // made again on whichever thread runs its part next.
      if (results.size() < parts.size()) {
        results.resize(parts.size());
      }
      for (PartResult& result : results) {
        result.start = known;  // the blocks seldom stay open from one part into the next
      }
      if (!pool) {
        pool = std::make_unique<WorkerPool>(threads);
      }
      // The first part starts from what is known and its output comes first, so the caller's
      // thread writes it straight into the sink while the others run theirs: no copy of it, and
      // a wait for the sink overlaps their work instead of following it.
      UnwrapStats seamCounts;
      UnwrapStats firstCounts;
      BlockState firstEnd;
      pool->Run(parts.size(), [&](std::size_t i) {
        if (i == 0) {
          BlockState first = known;
          RunSeam(first, sink, seamCounts);
          RunPart(view, parts[0], AtTextStart(parts[0]), first, callerLines, sink, firstCounts,
                  firstEnd);
        } else {
          RunPart(view, i);
        }
      });
      seam.reset();
      known = firstEnd;
      AddStats(stats, seamCounts);
      AddStats(stats, firstCounts);
      for (std::size_t i = 1; i < parts.size(); ++i) {
        if (!(results[i].start == known)) {
          results[i].start = known;
          RunPart(view, i);
        }
        known = results[i].end;
        sink.Put(results[i].output.Text());
        AddStats(stats, results[i].stats);
      }
    }
    WriteSeam(known, sink);
  }

  // Unwraps the decidable lines of `view` from `ownBegin` on, `view` being what is held from
  // `dropped` on, and keeps the rest. With `mayGather`, too little to give every thread a part
  // is kept whole until more comes.
  void FeedFrom(std::string_view view, std::size_t ownBegin, bool mayGather, ByteSink& sink) {
    if (mayGather && view.size() - ownBegin < GatherBelow()) {
      pending.assign(view);  // too little to give every thread a part: gather more first
      ownFrom = ownBegin;
      return;
    }
    const std::size_t ownEnd = DecidableEnd(view, ownBegin);
    Process(view, ownBegin, ownEnd, false, sink);
    Keep(view, ownEnd, sink);
  }

  // Less than this to unwrap is gathered with what comes next, so that the threads have enough
  // to share. Three quarters of a round, so that a piece a little short of a round is not copied.
  std::size_t GatherBelow() const { return threads * partSize - threads * partSize / 4; }

  // Unwraps `held` (what is held from `dropped` on, its lines from `ownFrom` on not written yet)
  // and from then on all that is fed on this thread.
  void GoAlone(std::string_view held, ByteSink& sink) {
    alone = std::make_unique<Unwrapper>(
        conventions, options,
        OwnedLines{ownFrom, OwnedLines{}.end, textStart && dropped == 0, known}, &callerLines);
    alone->Feed(held, sink);
    std::string().swap(pending);
  }

  // Keeps what follows the lines written, with their context, for the next piece.
  void Keep(std::string_view view, std::size_t ownEnd, ByteSink& sink) {
    const std::size_t keepFrom = LinesBack(view, ownEnd, kContextLines);
    const std::string_view rest = view.substr(keepFrom);
    ownFrom = ownEnd - keepFrom;
    if (rest.size() > kLongestHeldText && mayGoAlone) {
      dropped += keepFrom;
      GoAlone(rest, sink);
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
                                     std::size_t partSize, const OwnedLines& owned) {
  CheckUnwrappable(conventions);
  state_ = std::make_unique<State>(conventions, options, threads, partSize, owned);
}

ParallelUnwrapper::~ParallelUnwrapper() = default;

void ParallelUnwrapper::Feed(std::string_view piece, ByteSink& sink) {
  State& s = *state_;
  if (s.alone) {
    s.alone->Feed(piece, sink);
    return;
  }
  if (s.pending.empty()) {
    s.FeedFrom(piece, std::exchange(s.firstOwned, 0), true, sink);
    return;
  }
  if (s.pending.size() - s.ownFrom + piece.size() < s.GatherBelow()) {
    s.pending.append(piece);  // too little to give every thread a part: gather more first
    return;
  }
  // The lines that run from what is held into the piece are unwrapped with what is held; the
  // rest of the piece is unwrapped where it lies, without a copy. The piece's first line may
  // have begun in what is held; the two whole lines after it are the context of the first line
  // left to the piece, and the two after that close what is unwrapped with what is held.
  const std::size_t seam = LinesForward(piece, 0, kContextLines + 3);
  if (seam == piece.size() && s.pending.size() + piece.size() > kLongestHeldText && s.mayGoAlone) {
    s.GoAlone(s.pending, sink);
    s.alone->Feed(piece, sink);
    return;
  }
  if (seam == piece.size()) {
    s.pending.append(piece);
    s.FeedFrom(s.pending, s.ownFrom, false, sink);
    return;
  }
  const std::size_t held = s.pending.size();
  const std::size_t pieceOwnBegin = LinesForward(piece, 0, kContextLines + 1);
  s.pending.append(piece.substr(0, seam));
  const std::size_t seamEnd = held + pieceOwnBegin;
  if (seamEnd > s.ownFrom && seamEnd - s.ownFrom <= s.partSize / 2) {
    const Part part = s.PartAt(s.pending, s.ownFrom, seamEnd, false, s.partSize);
    s.seam = State::Seam{s.pending, part, s.AtTextStart(part)};
  } else {
    s.Process(s.pending, s.ownFrom, seamEnd, false, sink);
  }
  s.dropped += held;
  s.FeedFrom(piece, pieceOwnBegin, false, sink);
}

void ParallelUnwrapper::FeedBeforeMore(std::string_view piece, ByteSink& sink) {
  State& s = *state_;
  // Past half a part, the lines held would be written by a round of their own at the next piece
  // (see Feed): they may as well be written now.
  if (s.alone || !s.pending.empty() || piece.size() <= s.firstOwned + s.partSize / 2) {
    Feed(piece, sink);
    return;
  }
  s.FeedFrom(piece, std::exchange(s.firstOwned, 0), false, sink);
}

void ParallelUnwrapper::Finish(ByteSink& sink) {
  State& s = *state_;
  if (s.alone) {
    s.alone->Finish(sink);
    return;
  }
  s.Process(s.pending, s.ownFrom, s.pending.size(), true, sink);
  s.pending.clear();
  s.ownFrom = 0;
}

void ParallelUnwrapper::FinishBefore(std::string_view rest, std::size_t ownEnd, bool textEnd,
                                     BlockState& known, ByteSink& sink) {
  State& s = *state_;
  if (s.pending.empty()) {
    s.Process(rest, std::exchange(s.firstOwned, 0), ownEnd, textEnd, sink);
  } else {
    const std::size_t held = s.pending.size();
    s.pending.append(rest);
    s.Process(s.pending, s.ownFrom, held + ownEnd, textEnd, sink);
    std::string().swap(s.pending);
  }
  known = s.known;
}

void ParallelUnwrapper::MayGoAlone(bool may) noexcept {
  state_->mayGoAlone = may;
}

std::size_t PartSizeForPieces(std::size_t pieceSize, std::size_t threads) noexcept {
  return std::max(ParallelUnwrapper::kPartSize, pieceSize / std::max<std::size_t>(threads, 1));
}

UnwrapStats ParallelUnwrapper::Stats() const noexcept {
  UnwrapStats stats = state_->stats;
  if (state_->alone) {
    AddStats(stats, state_->alone->Stats());
  }
  return stats;
}

}  // namespace linejoin
