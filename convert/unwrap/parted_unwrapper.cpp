// PartedUnwrapper: the text is held from a little before the lines not written yet, and each
// stretch of it is written by its part's conventions with two lines of context on each side and
// what the lines before it left open, as ParallelUnwrapper unwraps its parts. Past the parts the
// analysis found, a short window of lines at fixed offsets of the text is read: where its width
// is plainly another, the lines since the window before are searched for a part's start as the
// analysis searches, and a part found is read from its own lines. The windows lie where they lie
// in the text, so the parts found do not depend on where the text was cut, nor on the threads.
#include "convert/unwrap/parted_unwrapper.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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
// The windows begin at multiples of this; the lines between two of them, and the second's, are
// searched at once, within the 512 KiB of lines that the search reads.
constexpr std::uint64_t kCheckEvery = 448 * 1024;
// A window's bytes: a hundred lines of prose, which show their width, and cost little to read.
constexpr std::uint64_t kWindow = 8 * 1024;
// A part found is read from this much of its text.
constexpr std::uint64_t kPartLead = 512 * 1024;
// Where a window's lines and their context do not end within this much more, the lines are too
// long to hold a window's worth: parts are no longer looked for.
constexpr std::uint64_t kLongestLines = 1 << 20;

std::uint64_t Breaks(std::string_view text, bool crBreaks) {
  std::uint64_t count = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
  for (std::size_t at = 0; crBreaks && (at = text.find('\r', at)) != std::string_view::npos; ++at) {
    count += at + 1 == text.size() || text[at + 1] != '\n';
  }
  return count;
}

}  // namespace

struct PartedUnwrapper::State {
  std::vector<TextPart> parts;  // those given, then those found
  std::size_t given = 0;
  std::size_t current = 0;
  UnwrapOptions options;
  UnwrapOptions widthFound;  // the options without the user's width: parts are told by theirs
  std::size_t threads = 1;
  std::size_t partSize = ParallelUnwrapper::kPartSize;
  std::unique_ptr<ParallelUnwrapper> writer;  // of the current part
  UnwrapStats stats;                          // of the writers before
  bool crBreaks = false;

  // The text from heldBase on: in `held`, or, while a piece is read, in the piece where what was
  // held before it is all written.
  std::string held;
  std::string_view text;
  std::uint64_t heldBase = 0;
  std::uint64_t written = 0;  // the lines before are written
  BlockState known;           // what the lines before the one two lines before `written` left

  // The search for parts. The current part's lines before `searched` begin none; the window next
  // read begins at `nextCheck`. A start found waits for its lines before it is read.
  bool searching = false;
  std::uint64_t searched = 0;
  std::uint64_t searchFrom = 0;  // where the first search of a part begins, at the line after
  std::uint64_t nextCheck = 0;
  std::optional<std::size_t> referenceWidth;  // the width the current part's lines showed
  std::optional<PartStart> candidate;
  std::uint64_t candidateCheck = 0;  // the window's first line, where the search goes on after it

  // The rest of the text, once its lines are too long to hold windows of.
  std::unique_ptr<Unwrapper> alone;
  std::unique_ptr<ParallelUnwrapper> parallel;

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
  UnwrapStats Written() const {
    UnwrapStats done = stats;
    if (writer) {
      AddStats(done, writer->Stats());
    }
    return done;
  }
  TextTransform* Streaming() {
    return alone ? static_cast<TextTransform*>(alone.get())
                 : static_cast<TextTransform*>(parallel.get());
  }

  // Holds `first` and then `second`, in a string of just their size where the one held is too
  // small: one grown by halves would hold twice a piece.
  void Hold(std::string_view first, std::string_view second) {
    if (held.capacity() >= first.size() + second.size() && first.data() == held.data()) {
      held.append(second);
    } else {
      std::string both;
      both.reserve(first.size() + second.size());
      both.append(first).append(second);
      held.swap(both);
    }
    text = held;
  }

  // What is held between pieces is kept short: the lines searched are written.
  void WriteSearched(ByteSink& sink) {
    if (searching && !candidate && current + 1 >= given) {
      Write(searched, false, sink);
    }
  }

  // Of a piece of `size` bytes that begins at `pieceBase`, the bytes that take the search past
  // its next window, where that window begins in the piece; else all of them.
  std::size_t LeadToWindow(std::uint64_t pieceBase, std::size_t size) const {
    constexpr std::uint64_t kContextRoom = 4096;
    if (!searching || candidate || current + 1 < given || nextCheck < pieceBase) {
      return size;
    }
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(size, nextCheck + kWindow + kContextRoom - pieceBase));
  }

  void Begin(std::size_t index) {
    current = index;
    writer =
        std::make_unique<ParallelUnwrapper>(parts[index].conventions, options, threads, partSize);
    const std::uint64_t start = parts[index].start.offset;
    searching = index + 1 >= given;
    // Between the windows the lines since the last are searched; before the first window the
    // analysis has read the lines, or has just read them to find this part.
    nextCheck = (start / kCheckEvery + 2) * kCheckEvery;
    searched = start;
    searchFrom = std::max(start, nextCheck - kCheckEvery);
    candidate.reset();
  }

  // Writes the lines in [written, end) by the current part; `textEnd` where the text has ended.
  void Write(std::uint64_t end, bool textEnd, ByteSink& sink) {
    if (end <= written && !textEnd) {
      return;
    }
    writer->WriteLines(text, heldBase, At(written), At(end), textEnd, known, sink);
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

  void Switch(const TextPart& part, std::optional<std::size_t> width, bool textEnd,
              ByteSink& sink) {
    Write(part.start.offset, textEnd, sink);
    AddStats(stats, writer->Stats());
    if (current + 1 >= parts.size()) {
      parts.push_back(part);
    }
    Begin(current + 1);
    referenceWidth = width;
  }

  // Reads the window at nextCheck; false while its lines are not all held.
  bool Check(bool textEnd) {
    const std::uint64_t windowEnd = nextCheck + kWindow;
    const bool reached = HeldEnd() >= windowEnd;
    const std::uint64_t window = reached ? LineStartFrom(nextCheck) : 0;
    const std::uint64_t contextEnd =
        reached ? heldBase + LinesForward(text, At(window), kContextLines) : 0;
    const bool whole = reached && contextEnd < HeldEnd();
    // At the text's end, or where the lines are too long to read windows of, the search ends:
    // told by the text alone, however much of it is held.
    if (whole ? contextEnd > windowEnd + kLongestLines
              : textEnd || HeldEnd() > windowEnd + kLongestLines) {
      searching = false;
      return false;
    }
    if (!whole) {
      return false;
    }
    if (searchFrom > searched) {
      searched = LineStartFrom(searchFrom);
    }
    const auto lines = [&](std::uint64_t from, std::uint64_t to) {
      return Held().substr(At(from), static_cast<std::size_t>(to - from));
    };
    const std::optional<std::size_t> width =
        window < windowEnd ? WindowWidth(lines(window, windowEnd), parts.front().conventions.unit)
                           : std::nullopt;
    if (width && !referenceWidth) {
      referenceWidth = width;
    }
    if (width && WidthsDiffer(*width, *referenceWidth)) {
      const std::vector<PartStart> starts = TextAnalyzer::StartsIn(
          lines(searched, windowEnd), static_cast<std::uint32_t>(*referenceWidth));
      if (!starts.empty()) {
        PartStart start = starts.front();
        // Every line break written was joined or kept.
        const UnwrapStats done = Written();
        start.line +=
            done.breaksJoined + done.breaksKept + Breaks(lines(written, searched), crBreaks);
        start.offset += searched;
        candidate = start;
        candidateCheck = window;
        return true;
      }
    }
    searched = std::max(searched, window);
    nextCheck += kCheckEvery;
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
    TextConventions found = TextAnalyzer::ReadPart(lines, text, widthFound);
    candidate.reset();
    // As the analysis does: the part stands where its own lines show a width plainly apart from
    // the part before and near the one that set it apart.
    if (WidthsDiffer(found.width, *referenceWidth) &&
        !WidthsDiffer(found.width, start.shownWidth)) {
      const std::size_t width = found.width;
      if (options.width) {
        found = TextAnalyzer::ReadPart(lines, text, options);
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
        Write(searched, false, sink);
      }
    }
    if (!searching && !textEnd && !candidate) {
      GoStreaming(sink);
    }
  }

  // Unwraps the rest of the text as it comes, by the current part.
  void GoStreaming(ByteSink& sink) {
    AddStats(stats, writer->Stats());
    const std::size_t feedBegin = LinesBack(text, At(written), kContextLines);
    const OwnedLines owned{At(written) - feedBegin, OwnedLines{}.end, heldBase + feedBegin == 0,
                           known};
    const TextConventions& conventions = parts[current].conventions;
    if (threads <= 1) {
      alone = std::make_unique<Unwrapper>(conventions, options, owned);
    } else {
      parallel =
          std::make_unique<ParallelUnwrapper>(conventions, options, threads, partSize, owned);
    }
    Streaming()->Feed(Held().substr(feedBegin), sink);
    text = {};
    std::string().swap(held);
    writer.reset();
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
  // The lines are written a window's stride at a time, which every thread should have a share of.
  s.partSize = std::clamp<std::size_t>(partSize, 1, kCheckEvery / s.threads);
  const LineEnding ending = s.parts.front().conventions.lineEnding;
  s.crBreaks = ending == LineEnding::kCr || ending == LineEnding::kMixed;
  s.Begin(0);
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
  s.Write(s.HeldEnd(), true, sink);
  s.text = {};
  std::string().swap(s.held);
}

UnwrapStats PartedUnwrapper::Stats() const noexcept {
  const State& s = *state_;
  UnwrapStats stats = s.stats;
  if (s.alone) {
    AddStats(stats, s.alone->Stats());
  } else if (s.parallel) {
    AddStats(stats, s.parallel->Stats());
  } else if (s.writer) {
    AddStats(stats, s.writer->Stats());
  }
  return stats;
}

const std::vector<TextPart>& PartedUnwrapper::Parts() const noexcept {
  return state_->parts;
}

}  // namespace linejoin
