// PartedUnwrapper: each part's lines are fed to a ParallelUnwrapper of its conventions as they
// come, held back only as far as the search for parts must still see them; at a part's start the
// one before is ended with the lines after it read as context, as ParallelUnwrapper ends its
// parts. Past the parts the analysis found, a short window of lines at fixed offsets of the text
// is read: where its width is plainly another, the lines since the window before are searched for
// a part's start as the analysis searches, and a part found is read from its own lines. The
// windows lie where they lie in the text, so the parts found do not depend on where the text was
// cut, nor on the threads.
#include "convert/unwrap/parted_unwrapper.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "convert/text/line_bounds.h"
#include "convert/unwrap/part_boundaries.h"
#include "convert/unwrap/text_analysis.h"
#include "convert/unwrap/unwrapper.h"
#include "convert/unwrap/window_width.h"

namespace linejoin {

namespace {

// What lies before the lines still to write is let go once it is this much, or half of what is
// held.
constexpr std::size_t kLetGo = 1 << 20;
// The windows lie one in each stretch of this many bytes; the lines between two of them, and the
// second's, are searched at once, within the 512 KiB of lines that the search reads.
constexpr std::uint64_t kCheckEvery = 256 * 1024;
// A window's bytes: a hundred lines of prose, which show their width, and cost little to read.
constexpr std::uint64_t kWindow = 8 * 1024;
// Room after a window for its lines of context.
constexpr std::uint64_t kContextRoom = 4096;
// Each window ends its stretch, its context included, so that where the text comes in pieces of a
// multiple of the stretch, the lines still to be searched at a piece's end are few.
constexpr std::uint64_t kWindowLead = kWindow + kContextRoom;

// The start of the window in the stretch that begins at `stretch`.
constexpr std::uint64_t WindowIn(std::uint64_t stretch) {
  return stretch + kCheckEvery - kWindowLead;
}
// The least room held: what a piece leaves after its last window, a stride and its window's lead.
constexpr std::size_t kKeptRoom = kCheckEvery + 2 * kWindowLead;
// A part found is read from this much of its text.
constexpr std::uint64_t kPartLead = 512 * 1024;
// A search reads no more than this of the lines before a window's end, within the lines that the
// search reads: after a window that shows no width it reaches back past that window to the one
// before, no further.
constexpr std::uint64_t kSearchReach = kPartLead - kWindow;
// Where a window's lines and their context do not end within this much more, the lines are too
// long to hold a window's worth: parts are no longer looked for. Until then no line is longer
// than this and a stride, which bounds what the writer holds.
constexpr std::uint64_t kLongestLines = 1 << 20;

}  // namespace

struct PartedUnwrapper::State {
  std::vector<TextPart> parts;  // those given, then those found
  std::size_t given = 0;
  std::size_t current = 0;
  UnwrapOptions options;
  UnwrapOptions widthFound;  // the options without the user's width: parts are told by theirs
  std::size_t threads = 1;
  std::size_t partSize = ParallelUnwrapper::kPartSize;
  // The current part's unwrapper, fed the lines before `written`; the rest of the text's once
  // `streaming`.
  std::unique_ptr<ParallelUnwrapper> writer;
  bool streaming = false;
  UnwrapStats stats;  // of the writers before

  // The text from heldBase on: in `held`, or, while a piece is read, in the piece where what was
  // held before it is all written.
  std::string held;
  std::string_view text;
  std::uint64_t heldBase = 0;
  std::uint64_t written = 0;  // the lines before are fed to the writer

  // The search for parts. The current part's lines before `searched` begin none; the window next
  // read begins at `nextCheck`. A start found waits for its lines before it is read.
  bool searching = false;
  std::uint64_t searched = 0;
  // Where the next search begins at the latest, at the line after: the first of a part, or the
  // farthest back the search reads.
  std::uint64_t searchFrom = 0;
  std::uint64_t nextCheck = 0;
  std::optional<std::size_t> referenceWidth;  // the width the current part's lines showed
  // The width a window of a part of no width showed where the lines searched before it began no
  // part: windows that go on showing it are not searched again, so that a text whose lines show
  // a width at every window and a wrapper at none (lines of one letter) is not analysed afresh at
  // each. Where the part has a width, a later search may still find where another begins.
  std::optional<std::size_t> fruitlessWidth;
  std::optional<PartStart> candidate;
  std::uint64_t candidateCheck = 0;  // the window's first line, where the search goes on after it

  // Whether a window's width is plainly apart from the current part's, and not the one its last
  // search found nothing at.
  bool ShowsAnotherWidth(std::optional<std::size_t> width) {
    if (width && !referenceWidth) {
      referenceWidth = width;
    }
    if (!width || !ShowsWidthApart(*width, *referenceWidth)) {
      fruitlessWidth.reset();
      return false;
    }
    return !fruitlessWidth || WidthsDiffer(*width, *fruitlessWidth);
  }

  // The window at nextCheck, read out of `view`, the text from `base` on: where its first line
  // starts, where the lines of context after that line end, whether they run too far past the
  // window to read windows of, and the width it shows. Nothing while the window and its context
  // do not lie whole in `view`; Check and FeedInPlace read every window so.
  struct Window {
    std::uint64_t start = 0;
    bool tooLong = false;
    std::optional<std::size_t> width;
  };
  std::optional<Window> ReadWindow(std::string_view view, std::uint64_t base) const {
    const std::uint64_t windowEnd = nextCheck + kWindow;
    if (base + view.size() < windowEnd) {
      return std::nullopt;
    }
    const std::size_t at =
        nextCheck <= base ? 0 : NextLineStart(view, static_cast<std::size_t>(nextCheck - 1 - base));
    const std::size_t contextEnd = LinesForward(view, at, kContextLines);
    if (contextEnd >= view.size()) {
      return std::nullopt;
    }
    Window window;
    window.start = base + at;
    window.tooLong = base + contextEnd > windowEnd + kLongestLines;
    if (!window.tooLong && window.start < windowEnd) {
      window.width =
          WindowWidth(view.substr(at, static_cast<std::size_t>(windowEnd - window.start)),
                      parts.front().conventions.unit);
    }
    return window;
  }

  // Whether what comes next is only windows to read: the search goes on, no start found waits to
  // be read, and no part the analysis gave lies ahead.
  bool OnlyWindowsAhead() const { return searching && !candidate && current + 1 >= given; }

  std::uint64_t HeldEnd() const { return heldBase + text.size(); }
  std::string_view Held() const { return text; }
  std::size_t At(std::uint64_t offset) const { return static_cast<std::size_t>(offset - heldBase); }
  // The first line start at or after `offset`, within what is held; the held end where none is.
  std::uint64_t LineStartFrom(std::uint64_t offset) const {
    // What is held begins at a line's start.
    return offset <= heldBase ? heldBase : heldBase + NextLineStart(text, At(offset - 1));
  }
  // Whether two whole lines follow the line start `offset`, and a byte past them.
  bool HoldsContext(std::uint64_t offset) const {
    return LinesForward(text, At(offset), kContextLines) < text.size();
  }
  ParallelUnwrapper* Streaming() { return streaming ? writer.get() : nullptr; }

  // Holds `first` and then `second` in `held`'s own room: what already lies in it is moved to
  // its front, anything else copied there. The room is grown only where the text does not fit,
  // to whole strides, and is then kept: strings of ever other sizes, made and let go a piece at a
  // time, leave the allocator's free room scattered, and the pages it holds grow over a long run.
  void Hold(std::string_view first, std::string_view second) {
    const std::size_t size = first.size() + second.size();
    const char* room = held.data();
    const std::less_equal<const char*> notAfter;  // a total order, across strings too
    const bool inHeld = notAfter(room, first.data()) && notAfter(first.data(), room + held.size());
    if (held.capacity() < size) {
      std::string grown;
      grown.reserve(std::max<std::size_t>(kKeptRoom, (size / kCheckEvery + 1) * kCheckEvery));
      grown.append(first).append(second);
      held.swap(grown);
    } else if (inHeld) {
      held.erase(0, static_cast<std::size_t>(first.data() - room));
      held.resize(first.size());
      held.append(second);
    } else {
      held.assign(first).append(second);
    }
    text = held;
  }

  // Holds a small piece after what is held, in a string sized once for a round of the writer
  // and two strides (what is held between rounds), so that it does not grow by doubling.
  void Gather(std::string_view piece) {
    if (held.capacity() < held.size() + piece.size()) {
      std::string room;
      room.reserve(std::max(held.size() + piece.size(), threads * partSize + 2 * kCheckEvery));
      room.append(held).append(piece);
      held.swap(room);
    } else {
      held.append(piece);
    }
    text = held;
  }

  // The common case of a piece that holds whole windows, each of the current part's width: the
  // lines before the last of them are fed to the writer where they lie, and only those after it
  // are kept. False where the piece is to be read the ordinary way; the windows read here are
  // read as Check reads them, so that the ordinary way goes on from them.
  bool FeedInPlace(std::string_view piece, ByteSink& sink) {
    const std::uint64_t pieceBase = HeldEnd();
    if (!OnlyWindowsAhead() || written > pieceBase) {
      return false;
    }
    bool any = false;
    while (nextCheck > pieceBase) {
      const std::optional<Window> window = ReadWindow(piece, pieceBase);
      if (!window) {
        break;
      }
      // Where Check would end the search or search, it does.
      if (window->tooLong || ShowsAnotherWidth(window->width)) {
        return false;
      }
      Pass(*window);
      any = true;
    }
    // Where the last window showed no width, the next search may reach back past it: the lines
    // from where it would begin are kept, unless they begin before the piece.
    if (searchFrom > searched && searchFrom > pieceBase) {
      searched =
          pieceBase + NextLineStart(piece, static_cast<std::size_t>(searchFrom - 1 - pieceBase));
    }
    if (searched < pieceBase) {
      return false;
    }
    const std::size_t keepFrom = static_cast<std::size_t>(searched - pieceBase);
    const std::size_t keep = any ? LinesBack(piece, keepFrom, kContextLines) : 0;
    if (keep == 0) {
      return false;
    }
    if (written < HeldEnd()) {
      writer->FeedBeforeMore(text.substr(At(written)), sink);
    }
    FeedWriter(piece.substr(0, keepFrom), sink);
    written = searched;
    text = {};
    heldBase = pieceBase + keep;
    Hold(piece.substr(keep), {});
    return true;
  }

  // What is held between pieces is kept short: the lines searched are written.
  void WriteSearched(ByteSink& sink) {
    if (OnlyWindowsAhead()) {
      Write(searched, sink);
    }
  }

  // Of a piece of `size` bytes that begins at `pieceBase`, the bytes that take the search past
  // its next window, where that window begins in the piece; else all of them.
  std::size_t LeadToWindow(std::uint64_t pieceBase, std::size_t size) const {
    if (!OnlyWindowsAhead() || nextCheck < pieceBase) {
      return size;
    }
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(size, nextCheck + kWindow + kContextRoom - pieceBase));
  }

  // Starts the part `index`, whose unwrapper is fed from two lines before its start, from what
  // the lines before those left open.
  void Begin(std::size_t index, const BlockState& known) {
    current = index;
    const std::uint64_t start = parts[index].start.offset;
    const std::uint64_t feedBegin =
        start <= heldBase ? start : heldBase + LinesBack(text, At(start), kContextLines);
    writer = std::make_unique<ParallelUnwrapper>(
        parts[index].conventions, options, threads, partSize,
        OwnedLines{start - feedBegin, OwnedLines{}.end, feedBegin == 0, known});
    // Until the search ends, the writer may be ended at a part found: its lines are held to the
    // length the windows allow, wherever the text was cut, rather than go on alone.
    writer->MayGoAlone(false);
    written = feedBegin;
    searching = index + 1 >= given;
    // Between the windows the lines since the last are searched; before the first window the
    // analysis has read the lines, or has just read them to find this part.
    nextCheck = WindowIn((start / kCheckEvery + 1) * kCheckEvery);
    searched = start;
    searchFrom = std::max(start, nextCheck - kCheckEvery);
    candidate.reset();
  }

  // The writer reads where its lines begin from the first bytes it is fed: none are fed empty.
  void FeedWriter(std::string_view lines, ByteSink& sink) {
    if (!lines.empty()) {
      writer->Feed(lines, sink);
    }
  }

  // Feeds the lines in [written, end) to the current part's unwrapper.
  void Write(std::uint64_t end, ByteSink& sink) {
    if (end <= written) {
      return;
    }
    FeedWriter(text.substr(At(written), static_cast<std::size_t>(end - written)), sink);
    written = end;
    // What lies before the lines of context of the next write is let go.
    const std::size_t drop = LinesBack(text, At(written), kContextLines);
    if (text.data() != held.data()) {
      text.remove_prefix(drop);
      heldBase += drop;
    } else if (drop >= kLetGo || drop * 2 >= held.size()) {
      held.erase(0, drop);
      text = held;
      heldBase += drop;
    }
  }

  // Ends the current part's lines where `part` begins, and begins it.
  void Switch(TextPart part, std::optional<std::size_t> width, bool textEnd, ByteSink& sink) {
    BlockState known;
    writer->FinishBefore(Held().substr(At(written)),
                         static_cast<std::size_t>(part.start.offset - written), textEnd, known,
                         sink);
    AddStats(stats, writer->Stats());
    if (current + 1 >= parts.size()) {
      // Every line break before the part was joined or kept.
      part.start.line = 1 + stats.breaksJoined + stats.breaksKept;
      parts.push_back(part);
    }
    Begin(current + 1, known);
    referenceWidth = width;
    fruitlessWidth.reset();
  }

  // Goes past a window that began no part. A window that shows the part's width, or another that
  // the lines up to it were searched at, ends the lines that may still begin one; in a part with
  // a width, one that shows none (a table, code) tells nothing: the next search reaches back past
  // it, as far as a search reads.
  void Pass(const Window& window) {
    if (window.width || referenceWidth.value_or(0) == 0) {
      searched = std::max(searched, window.start);
    } else {
      searchFrom = std::max(searchFrom, nextCheck + kCheckEvery + kWindow - kSearchReach);
    }
    nextCheck += kCheckEvery;
  }

  // Reads the window at nextCheck; false while its lines are not all held.
  bool Check(bool textEnd) {
    const std::uint64_t windowEnd = nextCheck + kWindow;
    const std::optional<Window> window = ReadWindow(Held(), heldBase);
    // At the text's end, or where the lines are too long to read windows of, the search ends:
    // told by the text alone, however much of it is held.
    if (window ? window->tooLong : textEnd || HeldEnd() > windowEnd + kLongestLines) {
      searching = false;
      return false;
    }
    if (!window) {
      return false;
    }
    if (searchFrom > searched) {
      searched = LineStartFrom(searchFrom);
    }
    if (ShowsAnotherWidth(window->width)) {
      const std::optional<PartStart> first = TextAnalyzer::FirstStartIn(
          Held().substr(At(searched), static_cast<std::size_t>(windowEnd - searched)),
          static_cast<std::uint32_t>(*referenceWidth), parts[current].conventions.justified);
      if (first) {
        PartStart start = *first;
        start.offset += searched;
        candidate = start;
        candidateCheck = window->start;
        return true;
      }
      if (*referenceWidth == 0) {
        fruitlessWidth = window->width;
      }
    }
    Pass(*window);
    return true;
  }

  // Reads the part found, once its lines are held; false while they are not.
  bool Decide(bool textEnd, ByteSink& sink) {
    const PartStart start = *candidate;
    const bool whole = HeldEnd() >= start.offset + kPartLead && HoldsContext(start.offset);
    if (!whole && !textEnd) {
      return false;
    }
    const std::string_view lines =
        Held().substr(At(start.offset), static_cast<std::size_t>(kPartLead));
    const TextConventions& text = parts.front().conventions;
    // Where the user gives a width, the lines are read once for the width found and for it.
    const std::array<TextConventions, 2> readings =
        options.width
            ? TextAnalyzer::ReadPart(lines, text, widthFound, options)
            : std::array{TextAnalyzer::ReadPart(lines, text, widthFound), TextConventions{}};
    TextConventions found = readings[0];
    candidate.reset();
    // As the analysis does: the part stands where its own lines show a width plainly apart from
    // the part before and near the one that set it apart.
    if (WidthsDiffer(found.width, *referenceWidth) &&
        !WidthsDiffer(found.width, start.shownWidth)) {
      const std::size_t width = found.width;
      if (options.width) {
        found = readings[1];
      } else if (start.shownWidth == 0) {
        found.width = 0;
        found.reach = 0;
        found.marginWidths = {};
        found.quotedWidths = {};
      }
      Switch(TextPart{start, found}, width, textEnd, sink);
      return true;
    }
    searched = std::max(searched, candidateCheck);
    nextCheck += kCheckEvery;
    return true;
  }

  // Goes as far as what is held allows: to the parts given, the windows and the parts found.
  void Advance(bool textEnd, ByteSink& sink) {
    for (;;) {
      if (current + 1 < given) {
        const TextPart next = parts[current + 1];
        if (!textEnd && (HeldEnd() <= next.start.offset || !HoldsContext(next.start.offset))) {
          return;
        }
        if (next.start.offset > HeldEnd()) {
          parts.resize(current + 1);  // a text shorter than the one analysed
          given = parts.size();
          searching = true;
          continue;
        }
        // With the user's width, the width a given part's lines showed is read from its windows.
        Switch(next, options.width ? std::nullopt : std::optional(next.conventions.width), textEnd,
               sink);
        continue;
      }
      if (candidate) {
        if (!Decide(textEnd, sink)) {
          return;
        }
        continue;
      }
      if (!searching || !Check(textEnd)) {
        break;
      }
      if (!candidate && searched - written >= threads * partSize) {
        Write(searched, sink);
      }
    }
    if (!searching && !textEnd && !candidate) {
      GoStreaming(sink);
    }
  }

  // Unwraps the rest of the text as it comes, by the current part.
  void GoStreaming(ByteSink& sink) {
    if (streaming) {
      return;
    }
    writer->MayGoAlone(true);
    FeedWriter(Held().substr(At(written)), sink);
    streaming = true;
    text = {};
    std::string().swap(held);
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
  s.given = s.parts.size();
  s.options = options;
  s.widthFound = options;
  s.widthFound.width.reset();
  s.threads = std::max<std::size_t>(threads, 1);
  s.partSize = std::max<std::size_t>(partSize, 1);
  s.Begin(0, {});
  if (!options.width) {
    s.referenceWidth = s.parts.front().conventions.width;
  }
}

PartedUnwrapper::~PartedUnwrapper() = default;

void PartedUnwrapper::Feed(std::string_view piece, ByteSink& sink) {
  State& s = *state_;
  if (s.Streaming()) {
    s.Streaming()->Feed(piece, sink);
    return;
  }
  // Small pieces, as a pipe gives them, are gathered where the search reads them, and written
  // from there in rounds large enough for the writer to unwrap where they lie: they are copied
  // once, and not gathered again by the writer.
  if (piece.size() < kCheckEvery) {
    s.Gather(piece);
    s.Advance(false, sink);
    return;
  }
  if (s.FeedInPlace(piece, sink)) {
    s.Advance(false, sink);
    s.WriteSearched(sink);
    return;
  }
  // A piece that follows what is all written is read where it lies; what it leaves is kept.
  if (s.held.empty()) {
    s.text = piece;
  } else {
    // Of a piece after what is held, only what takes the search past its next window is held
    // with it: once what is left to write lies in the piece, the rest is read where it lies.
    const std::uint64_t pieceBase = s.HeldEnd();
    const std::size_t lead = s.LeadToWindow(pieceBase, piece.size());
    s.Hold(s.held, piece.substr(0, lead));
    if (lead < piece.size()) {
      s.Advance(false, sink);
      s.WriteSearched(sink);
      if (s.Streaming()) {
        s.Streaming()->Feed(piece.substr(lead), sink);
        return;
      }
      const std::uint64_t from = s.heldBase + LinesBack(s.text, s.At(s.written), kContextLines);
      if (from >= pieceBase) {
        s.text = piece.substr(static_cast<std::size_t>(from - pieceBase));
        s.heldBase = from;
        s.held.clear();
      } else {
        s.Hold(s.held, piece.substr(lead));
      }
    }
  }
  s.Advance(false, sink);
  s.WriteSearched(sink);
  if (!s.Streaming() && s.text.data() != s.held.data()) {
    s.Hold(s.text, {});
  }
}

void PartedUnwrapper::Finish(ByteSink& sink) {
  State& s = *state_;
  if (s.Streaming()) {
    s.Streaming()->Finish(sink);
    return;
  }
  s.Advance(true, sink);
  if (s.Streaming() == nullptr) {
    s.Write(s.HeldEnd(), sink);
  }
  s.writer->Finish(sink);
  s.text = {};
  std::string().swap(s.held);
}

UnwrapStats PartedUnwrapper::Stats() const noexcept {
  const State& s = *state_;
  UnwrapStats stats = s.stats;
  if (s.writer) {
    AddStats(stats, s.writer->Stats());
  }
  return stats;
}

const std::vector<TextPart>& PartedUnwrapper::Parts() const noexcept {
  return state_->parts;
}

}  // namespace linejoin
