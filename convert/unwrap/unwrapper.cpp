// Unwrapper: cuts the text into lines, decides each break once the two lines after it are known,
// and hands unchanged stretches of a piece to the sink whole.
#include "convert/unwrap/unwrapper.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "convert/failures/failures.h"
#include "convert/text/line_splitter.h"
#include "convert/unwrap/box_drawn_lines.h"
#include "convert/unwrap/described_lines.h"
#include "convert/unwrap/full_plain_lines.h"
#include "convert/unwrap/line_features.h"
#include "convert/unwrap/line_scan.h"
#include "convert/unwrap/link_header.h"
#include "convert/unwrap/piece_lines.h"
#include "convert/unwrap/plain_breaks.h"
#include "convert/unwrap/plain_lines.h"
#include "convert/unwrap/repeated_lines.h"
#include "convert/unwrap/starred_items.h"
#include "convert/unwrap/unwrap_rules.h"

namespace linejoin {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The length given to lines too long to hold whole, whatever their content.
constexpr std::uint32_t kLongerThanAnyWidth = std::numeric_limits<std::uint32_t>::max();

// A line whose break is not decided yet. Its text lies in the piece being fed, or in `text`:
// the splitter's buffer while the line is being taken, then `copy` if it is still unwritten.
// Aligned so that its size is a power of two: a slot of the ring, found several times a line, is
// then a shift away rather than a multiplication.
struct alignas(64) HeldLine {
  LineFeatures features;
  LineBreak end = LineBreak::kNone;
  bool owned = true;  // its text and break are written; otherwise it is context only
  bool textWritten = false;
  bool hyphenHeld = false;  // its final hyphen is not written yet: --dehyphenate may drop it
  // The spaces and tabs its text ends in, not written yet: a join puts one space for them and the
  // break; the bytes themselves when not `inPiece`.
  std::size_t heldBlanks = 0;
  std::string blanks;
  bool inPiece = false;
  bool plain = false;  // not blank, and described by DescribePlainLine
  std::size_t offset = 0;
  std::size_t textSize = 0;
  std::size_t breakEnd = 0;
  std::string_view text;  // when not `inPiece`
  std::string copy;
};

static_assert(std::has_single_bit(sizeof(HeldLine)));

std::size_t TrailingBlanks(std::string_view text) {
  const std::size_t content = text.find_last_not_of(" \t");
  return text.size() - (content == std::string_view::npos ? 0 : content + 1);
}

// The spaces and tabs a line's text ends in, which its break takes with it where it is joined: of
// a whole line that a break ends and that is short enough to hold, so that a join reads the same
// however the text was cut; a longer line is written as it comes.
std::size_t BlanksToHold(const SplitLine& line, const LineFeatures& features) {
  if (!features.trailingSpace || features.blank || line.continued || line.fragment ||
      line.end == LineBreak::kNone || line.text.size() > LineSplitter::kLongestHeldLine) {
    return 0;
  }
  return TrailingBlanks(line.text);
}

// How far past the start of the owned lines a line begins that is owned and not the one whose
// state is kept, so that one comparison a line tells that it is owned and needs nothing more.
std::uint64_t PlainSpan(const OwnedLines& owned) {
  const std::uint64_t end =
      owned.stateAt >= owned.begin ? std::min(owned.end, owned.stateAt) : owned.end;
  return end > owned.begin ? end - owned.begin : 0;
}

}  // namespace

struct Unwrapper::State {
  State(const TextConventions& found, const UnwrapOptions& chosen, const OwnedLines& lines,
        DescribedLines* lent)
      : conventions(found),
        reading(ReadingOf(found)),
        options(chosen),
        tracker(found, lines.start),
        owned(lines),
        firstLine(lines.textStart),
        plainBreaksAreProse(PlainBreaksAreProse(found)),
        scanner(reading.countChars, reading.script == Script::kUtf8),
        ownDescribedLines(lent != nullptr ? nullptr : std::make_unique<DescribedLines>()),
        describedLines(lent != nullptr ? *lent : *ownDescribedLines) {
    describedLines.ReadAs(reading);
  }

  TextConventions conventions;
  LineReading reading;
  UnwrapOptions options;
  BlockTracker tracker;
  std::optional<BlockState> stateAt;
  LineSplitter splitter;
  UnwrapStats stats;
  std::array<std::uint64_t, 4> breaks{};  // by LineBreak
  OwnedLines owned;
  std::uint64_t plainSpan = PlainSpan(owned);
  std::uint64_t nextLineStart = 0;  // in the bytes fed
  std::uint64_t pieceStart = 0;     // where the piece being fed begins in them
  std::uint64_t fed = 0;
  bool lineOwned = true;  // of the line being taken, also of its later fragments
  bool firstLine = true;
  bool plainBreaksAreProse;
  LineScanner scanner;  // of the piece being fed
  // The lines described before: the caller's, kept across the parts of a text, or this one's own.
  std::unique_ptr<DescribedLines> ownDescribedLines;
  DescribedLines& describedLines;

  // The lines whose breaks wait for the lines after them, in a ring from `first`: the first has
  // its text written. The slot before `first` keeps the line before them, whose break is decided.
  std::array<HeldLine, 4> ring;
  std::size_t first = 0;
  std::size_t count = 0;  // at most three
  bool havePrevious = false;
  HeldLine& Held(std::size_t i) { return ring[(first + i) % ring.size()]; }
  const LineFeatures* Previous() {
    return havePrevious ? &Held(ring.size() - 1).features : nullptr;
  }

  // The stretch of the current piece that is decided but not yet handed to the sink.
  std::string_view piece;
  std::size_t runBegin = 0;
  std::size_t runEnd = 0;
  ByteSink* sink = nullptr;

  // What one line's taking writes, while it is recorded: its bytes, and whether it did more than
  // lengthen the stretch of the piece being written.
  struct StepRecord {
    std::string bytes;
    bool broken = false;
  };
  StepRecord* record = nullptr;

  // Twice a line or more: inlined wherever it is called, which the compiler stops doing by itself
  // once it is called from a few places.
  [[gnu::always_inline]] void EmitFromPiece(std::size_t begin, std::size_t end) {
    if (begin == end) {
      return;
    }
    if (record != nullptr) {
      Record(begin, end);
    }
    if (runEnd != begin) {
      Flush();
      runBegin = begin;
    }
    runEnd = end;
  }
  void Record(std::size_t begin, std::size_t end) {
    record->bytes.append(piece.substr(begin, end - begin));
    record->broken = record->broken || runEnd != begin;
  }
  void Emit(std::string_view bytes) {
    if (!bytes.empty()) {
      if (record != nullptr) {
        record->bytes.append(bytes);
        record->broken = true;
      }
      Flush();
      sink->Put(bytes);
    }
  }
  // The space of a join, put without a call of memcpy.
  void EmitSpace() {
    if (record != nullptr) {
      record->bytes += ' ';
      record->broken = true;
    }
    if (runEnd > runBegin) {
      sink->PutWithSpace(Run());
      runBegin = runEnd = 0;
    } else {
      sink->Put(std::string_view(" ", 1));
    }
  }
  // Writes `bytes` `times` times over, a few kilobytes at a call.
  void EmitRepeated(std::string_view bytes, std::size_t times) {
    Flush();
    if (bytes.empty() || times == 0) {
      return;
    }
    constexpr std::size_t kBatch = 4096;
    const std::size_t perBatch = std::max<std::size_t>(1, kBatch / bytes.size());
    // The batch doubled, then topped up from itself: a few copies rather than one a line, which
    // for lines of a byte or two were thousands.
    const std::size_t batchSize = std::min(perBatch, times) * bytes.size();
    std::string batch;
    batch.reserve(batchSize);
    batch += bytes;
    while (batch.size() * 2 <= batchSize) {
      batch.append(batch.data(), batch.size());  // within the room reserved: no move
    }
    batch.append(batch.data(), batchSize - batch.size());
    for (; times >= perBatch; times -= perBatch) {
      sink->Put(batch);
    }
    sink->Put(std::string_view(batch).substr(0, times * bytes.size()));
  }
  void Flush() {
    if (runEnd > runBegin) {
      sink->Put(Run());
    }
    runBegin = runEnd = 0;
  }
  // The stretch decided and not yet written, which lies within the piece by its making: taken
  // without substr's test of its bounds, once or twice a line.
  std::string_view Run() const { return {piece.data() + runBegin, runEnd - runBegin}; }

  // Writes the text of `line`; one joined onto the line before goes without its margin.
  [[gnu::always_inline]] void WriteText(HeldLine& line, bool joined) {
    line.textWritten = true;
    if (!line.owned) {
      return;
    }
    const std::size_t shown = line.textSize - (line.hyphenHeld ? 1 : 0) - line.heldBlanks;
    const std::size_t from = joined ? std::min<std::size_t>(line.features.contentStart, shown) : 0;
    if (line.inPiece) {
      EmitFromPiece(line.offset + from, line.offset + shown);
    } else {
      Emit(line.text.substr(from, shown - from));
    }
  }

  void WriteHyphen(const HeldLine& line) {
    if (line.inPiece) {
      EmitFromPiece(line.offset + line.textSize - 1, line.offset + line.textSize);
    } else {
      Emit("-");
    }
  }

  void WriteHeldBlanks(const HeldLine& line) {
    if (line.heldBlanks == 0) {
      return;
    }
    if (line.inPiece) {
      EmitFromPiece(line.offset + line.textSize - line.heldBlanks, line.offset + line.textSize);
    } else {
      Emit(line.blanks);
    }
  }

  void WriteKeptBreak(const HeldLine& line) {
    switch (options.eol) {
      case EolChoice::kLf:
        Emit("\n");
        return;
      case EolChoice::kCrLf:
        Emit("\r\n");
        return;
      case EolChoice::kKeep:
        break;
    }
    if (line.inPiece) {
      EmitFromPiece(line.offset + line.textSize, line.breakEnd);
    } else {
      Emit(BreakBytes(line.end));
    }
  }

  void WriteBreak(const HeldLine& a, BreakDecision decision) {
    if (decision == BreakDecision::kKeep) {
      ++stats.breaksKept;
    } else {
      ++stats.breaksJoined;
    }
    if (a.hyphenHeld && decision != BreakDecision::kDehyphenate) {
      WriteHyphen(a);
    }
    if (decision == BreakDecision::kKeep) {
      WriteHeldBlanks(a);
      WriteKeptBreak(a);
    } else if (decision == BreakDecision::kJoinWithSpace &&
               (!a.features.trailingSpace || a.heldBlanks > 0)) {
      EmitSpace();
    }
  }

  // Decides the break of the first held line, writes it and the text of the line after it.
  __attribute__((noinline)) void ResolveFirst() { Resolve(count); }
  // The same where three lines are held, as after nearly every line taken: how many are held is
  // then no test.
  __attribute__((noinline)) void ResolveFirstOfThree() { Resolve(3); }

  // ResolveFirst with `held` the count of held lines.
  [[gnu::always_inline]] void Resolve(std::size_t held) {
    HeldLine& a = Held(0);
    // The line after it, whose text is written next: found once, as the ring's first moves on.
    HeldLine* const following = held > 1 ? &Held(1) : nullptr;
    BreakDecision decision = BreakDecision::kKeep;
    if (following != nullptr) {
      const HeldLine& b = *following;
      const LineFeatures* after = held > 2 ? &Held(2).features : nullptr;
      const bool plainBreak =
          a.plain && b.plain && plainBreaksAreProse && PlainBreakIsProse(a.features, b.features);
      if (plainBreak && FullPlainLineRunsOn(a.features, b.features, after, conventions)) {
        decision = BreakDecision::kJoinWithSpace;
      } else {
        const BreakContext context{Previous(), a.features, b.features, after};
        decision = plainBreak ? DecideByVerdict(context, BlockVerdict::kProse, conventions, options)
                              : DecideBreak(context, conventions, options);
      }
    }
    if (a.owned) {
      WriteBreak(a, decision);
    }
    first = (first + 1) % ring.size();
    count = held - 1;
    havePrevious = true;
    if (following != nullptr && !following->textWritten) {
      WriteText(*following, decision != BreakDecision::kKeep);
    }
  }

  bool previousBlank = true;
  std::uint32_t previousIndent = 0;
  std::uint32_t previousHangIndent = 0;  // where the text of the list item or tag before begins
  std::uint32_t previousLength = 0;

  // Of a line handed on in fragments: its indent so far, and whether anything but spaces and
  // tabs came yet. The line after it is compared with what the whole line would show.
  std::uint32_t fragmentedIndent = 0;
  bool fragmentedContent = false;
  bool fragmentedAfterShortLine = true;  // as its first fragment found

  // Whether the scanner's last line is `line`, as read from the piece, not the text's first.
  bool Scanned(const SplitLine& line) const {
    return !firstLine && line.inPiece && scanner.Last().begin == line.offset;
  }

  // A line that is no plain line nor a starred item: a row or rule of a table drawn with box
  // drawing is read off the scan, where the line is `scanned`, any other by DescribeLine.
  void DescribeAnew(std::string_view text, bool scanned, LineFeatures& features) {
    if (!scanned || !DescribeBoxDrawnLine(text, scanner.Last(), reading, features)) {
      DescribeLine(text, reading, features);
    }
  }

  // The same, but a line that came before (rules, the borders of tables and short lines of code
  // come many times in a document) is described as it was.
  void DescribeInFull(std::string_view text, bool scanned, LineFeatures& features) {
    if (!describedLines.Looking()) {
      DescribeAnew(text, scanned, features);
      return;
    }
    if (const LineFeatures* seen = describedLines.Find(text)) {
      features = *seen;
      return;
    }
    DescribeAnew(text, scanned, features);
    describedLines.Keep(text, features);
  }

  // A line that DescribePlainLine does not take: a list item bulleted with a star is read off the
  // scan too, any other in full. Out of line, so that the path of plain lines does not grow.
  __attribute__((noinline)) void DescribeOtherLine(std::string_view text, const SplitLine& line,
                                                   LineFeatures& features) {
    const bool scanned = Scanned(line);
    if (!scanned || !DescribeIfStarredItem(text, scanner.Last(), reading, features)) {
      DescribeInFull(text, scanned, features);
    }
    // Markdown sets a block quote inside a list item in to the item's text, past the margin.
    const std::size_t mark = features.contentStart;
    if (features.quoteDepth == 0 && !features.blank && reading.quoteMark != '\0' &&
        text[mark] == reading.quoteMark && tracker.QuoteOpensInItem(features.indent)) {
      const std::uint32_t margin = features.indent;
      DescribeLine(text, reading, features, mark, margin);
      features.quoteMargin = static_cast<std::uint16_t>(margin);
    }
  }

  // Describes `line` into `features`, in the ring where it stays; returns whether it is a plain
  // line that is not blank.
  bool Describe(const SplitLine& line, LineFeatures& features) {
    bool plain = false;
    if (line.continued) {
      features = LineFeatures{};
      features.blank = false;
      if (!fragmentedContent) {
        fragmentedContent = AddIndent(line.text, fragmentedIndent);
      }
    } else {
      std::string_view text = line.text;
      if (firstLine && text.starts_with(kBom)) {
        text.remove_prefix(kBom.size());
      }
      plain = Scanned(line) && DescribePlainLine(text, scanner.Last(), reading, features);
      if (!plain) {
        DescribeOtherLine(text, line, features);
      }
      plain = plain && !features.blank;
      tracker.Track(features);
      if (firstLine && OpensLinkHeader(text)) [[unlikely]] {
        tracker.OpenLinkHeader();
      }
      if (line.fragment) {
        fragmentedIndent = 0;
        fragmentedContent = AddIndent(text, fragmentedIndent);
      }
    }
    // However the pieces were cut, a line too long to hold whole is longer than any width.
    if (line.continued || line.fragment || line.text.size() > LineSplitter::kLongestHeldLine) {
      features.length = kLongerThanAnyWidth;
      features.oneWord = false;  // only its first fragment would show
    }
    firstLine = false;
    // A line under the text of a list item or a tag goes on with it; it opens no block.
    features.opensBlock = previousBlank || (features.indent > previousIndent &&
                                            features.indent != previousHangIndent);
    // Whether the line before ended short depends on this line's first word, which only its first
    // fragment shows.
    if (line.continued) {
      features.afterShortLine = fragmentedAfterShortLine;
    } else {
      features.afterShortLine = previousBlank || EndsShort(previousLength, features, conventions);
      fragmentedAfterShortLine = features.afterShortLine;
    }
    if (line.continued && !line.fragment) {
      // The last part of a line handed on in fragments: as DescribeLine, a blank line has no
      // indent.
      previousBlank = !fragmentedContent;
      previousIndent = fragmentedContent ? fragmentedIndent : 0;
      previousHangIndent = 0;
      previousLength = kLongerThanAnyWidth;
    } else if (!line.fragment) {
      previousBlank = features.blank;
      previousIndent = features.indent;
      previousHangIndent = features.hangIndent;
      previousLength = features.length;
    }
    return plain;
  }

  // Takes `line`; returns how many bytes of the piece after it were taken with it, as the
  // repetitions of a line repeated.
  std::size_t TakeLine(const SplitLine& line) {
    if (NoteRepeat(line) && repeats > 3) {
      return TakeRepeatedLine(line);
    }
    TakeOneLine(line);
    if (line.inPiece) {
      return TakeRestOfPiece(line.breakEnd) - line.breakEnd;
    }
    return 0;
  }

  // Takes the lines of the piece from `from` on, after a line of the piece, as TakeLine would
  // take them from the splitter; returns where it stopped, at the start of a line left to the
  // splitter. So a piece's lines go without a return to the splitter's loop and its call a line,
  // and the break after a plain line of prose is decided where the line is taken.
  __attribute__((noinline)) std::size_t TakeRestOfPiece(std::size_t from) {
    SplitLine line;
    while (NextLineOfPiece(piece, from, scanner, line)) {
      from = line.breakEnd;
      if (NoteRepeat(line) && repeats > 3) {
        from += TakeRepeatedLine(line);
        continue;
      }
      switch (TakePlainLineOfRun(line)) {
        case RunLine::kTaken:
          break;
        case RunLine::kNotDescribed:
          TakeOneLine(line);
          break;
        case RunLine::kPlain:
          TakeDescribedLine(line, true);
          break;
        case RunLine::kOther:
          TakeDescribedLine(line, false);
          break;
      }
    }
    return from;
  }

  // What a line whole in the piece gives its held record: where it lies and how it ends, nothing
  // of it written yet and no hyphen held.
  [[gnu::always_inline]] static void HoldWholeLineInPiece(HeldLine& held, const SplitLine& line,
                                                          bool owned) {
    held.owned = owned;
    held.end = line.end;
    held.textWritten = false;
    held.hyphenHeld = false;
    held.inPiece = true;
    held.offset = line.offset;
    held.textSize = line.text.size();
    held.breakEnd = line.breakEnd;
  }

  // What TakePlainLineOfRun did with a line: took it, or left it to TakeOneLine, or described it,
  // as a plain line or not, and left the rest to TakeDescribedLine.
  enum class RunLine : std::uint8_t { kTaken, kNotDescribed, kPlain, kOther };

  // TakeWholeLineInPiece for a whole line of the piece, where two lines are held, that is owned
  // and not where the state is kept, and that DescribePlainLine takes, neither blank nor ending in
  // spaces or tabs, where words are not dehyphenated. What TakeWholeLineInPiece then does, less
  // its tests for the other lines: it is owned, it holds no hyphen and no blanks, its length is no
  // longer than any width, and it is the third held, so the first held line's break is decided.
  [[gnu::always_inline]] RunLine TakePlainLineOfRun(const SplitLine& line) {
    // Where words are dehyphenated, a line's final hyphen is held, which this path does not write.
    if (count != 2 || nextLineStart - owned.begin >= plainSpan || options.dehyphenate) {
      return RunLine::kNotDescribed;
    }
    HeldLine& next = Held(2);
    LineFeatures& features = next.features;
    if (!DescribePlainLine(line.text, scanner.Last(), reading, features)) {
      // A line too long to hold whole, which DescribePlainLine never takes, is taken in fragments.
      return line.text.size() > LineSplitter::kLongestHeldLine ? RunLine::kNotDescribed
                                                               : RunLine::kOther;
    }
    if (features.blank || features.trailingSpace) {
      return RunLine::kPlain;
    }
    lineOwned = true;
    nextLineStart = pieceStart + line.breakEnd;
    ++breaks[static_cast<std::size_t>(line.end)];
    count = 3;
    HoldWholeLineInPiece(next, line, true);
    next.plain = true;
    next.heldBlanks = 0;
    tracker.Track(features);
    ReadAfterPrevious(features);
    Resolve(3);
    return RunLine::kTaken;
  }

  // The line last taken, if it lay in the piece and was short enough to compare: where it began
  // and its bytes with its break; and how many lines in a row, it included, had the same.
  static constexpr std::size_t kLongestRepeated = 256;
  std::size_t lastOffset = 0;
  std::size_t lastBytes = 0;
  std::size_t repeats = 0;

  // Whether `line` repeats the line last taken, byte for byte with its break.
  bool NoteRepeat(const SplitLine& line) {
    const std::size_t bytes = line.breakEnd - line.offset;
    if (!line.inPiece || line.continued || bytes > kLongestRepeated) {
      repeats = 0;
      return false;
    }
    const bool same =
        repeats > 0 && bytes == lastBytes &&
        std::memcmp(piece.data() + line.offset, piece.data() + lastOffset, bytes) == 0;
    repeats = same ? repeats + 1 : 1;
    lastOffset = line.offset;
    lastBytes = bytes;
    return same;
  }

  // Takes `line`, the fourth or later of lines in a row with the same bytes, and with it the
  // lines after it that repeat it in the piece. Why it may: where the three lines before it have
  // the same features (so the one before them, which may differ, is out of the rules' sight) and
  // taking it leaves the block state as it was and gives it their features, taking another such
  // line would do exactly the same as taking this one, but for where in the piece it writes
  // from: each break is decided by the same four lines, which DecideBreak reads alone.
  std::size_t TakeRepeatedLine(const SplitLine& line) {
    const bool steady = count == 2 && havePrevious && Held(0).owned && Held(1).owned &&
                        Held(0).inPiece && Held(1).inPiece && *Previous() == Held(0).features &&
                        Held(0).features == Held(1).features;
    if (!steady) {
      TakeOneLine(line);
      return 0;
    }
    StepRecord step;
    const UnwrapStats statsBefore = stats;
    const BlockState trackedBefore = tracker.State();
    const std::size_t runEndBefore = runEnd;
    record = &step;
    TakeOneLine(line);
    record = nullptr;
    if (count != 2 || !lineOwned || !(Held(1).features == Held(0).features) ||
        !(tracker.State() == trackedBefore)) {
      return 0;
    }
    const std::size_t period = line.breakEnd - line.offset;
    const std::size_t lines = RepeatsAfter(line, period);
    if (lines == 0) {
      return 0;
    }
    stats.breaksJoined += lines * (stats.breaksJoined - statsBefore.breaksJoined);
    stats.breaksKept += lines * (stats.breaksKept - statsBefore.breaksKept);
    breaks[static_cast<std::size_t>(line.end)] += lines;
    const std::size_t skipped = lines * period;
    nextLineStart += skipped;
    for (HeldLine* held : {&Held(0), &Held(1), &Held(ring.size() - 1)}) {
      held->offset += skipped;
      held->breakEnd += skipped;
    }
    lastOffset += skipped;
    repeats += lines;
    if (!step.broken && runEnd - runEndBefore == period) {
      runEnd += skipped;  // the taking only lengthened what is written of the piece
    } else {
      EmitRepeated(step.bytes, lines);
    }
    return skipped;
  }

  // How many lines after `line` in the piece repeat it, as far as they may be taken at once: each
  // owned, none where the state is to be kept, and the last not ended by a CR that is or may be
  // the first byte of a CR LF.
  std::size_t RepeatsAfter(const SplitLine& line, std::size_t period) const {
    std::size_t lines = RepeatedBytes(piece, line.breakEnd, period) / period;
    const std::uint64_t room = owned.end > nextLineStart ? owned.end - nextLineStart : 0;
    if (room / period < lines) {
      lines = (room + period - 1) / period;
    }
    if (owned.stateAt >= nextLineStart) {
      lines = std::min<std::uint64_t>(lines, (owned.stateAt - nextLineStart) / period);
    }
    // A CR followed by LF, in the piece or perhaps in the next, ends no such line but a CR LF one.
    if (const std::size_t after = line.breakEnd + lines * period;
        lines > 0 && line.end == LineBreak::kCr &&
        (after == piece.size() || piece[after] == '\n')) {
      --lines;
    }
    return lines;
  }

  // A line that lies whole in the piece and is not the text's first: most lines of any text.
  bool IsWholeLineInPiece(const SplitLine& line) const {
    // A line of the piece is never a fragment: the splitter hands on whole lines from it.
    return line.inPiece && !line.continued && !firstLine &&
           line.text.size() <= LineSplitter::kLongestHeldLine;
  }

  // TakeOneLine and Describe for a line IsWholeLineInPiece: what they do, less what such a line
  // cannot need. No byte-order mark opens it and no fragment came before it, so its text is read
  // as it is and its length as described; it ends where its break does in the piece, so the next
  // line starts there; its text stays in the piece until it is written or the piece ends, so
  // neither `text` nor a copy is kept.
  __attribute__((noinline)) void TakeWholeLineInPiece(const SplitLine& line) {
    TakeWholeLine<false>(line, false);
  }
  // The same for a line that TakePlainLineOfRun described into the slot it takes, as a plain line
  // or not, and left.
  __attribute__((noinline)) void TakeDescribedLine(const SplitLine& line, bool plain) {
    TakeWholeLine<true>(line, plain);
  }

  // TakeWholeLineInPiece's work; where `described`, its features are in the slot and `plainLine`
  // tells whether DescribePlainLine took it.
  template <bool described>
  [[gnu::always_inline]] void TakeWholeLine(const SplitLine& line, bool plainLine) {
    // One comparison: a line before the start wraps to far past the span.
    if (nextLineStart - owned.begin < plainSpan) {
      lineOwned = true;
    } else {
      lineOwned = nextLineStart >= owned.begin && nextLineStart < owned.end;
      if (nextLineStart == owned.stateAt) {
        stateAt = tracker.State();
      }
    }
    nextLineStart = pieceStart + line.breakEnd;
    if (lineOwned) {
      ++breaks[static_cast<std::size_t>(line.end)];
    }
    HeldLine& next = Held(count++);
    // What the line itself gives, set while its record is at hand, before it is described.
    HoldWholeLineInPiece(next, line, lineOwned);
    LineFeatures& features = next.features;
    bool plain = plainLine;
    if constexpr (!described) {
      plain = scanner.Last().begin == line.offset &&
              DescribePlainLine(line.text, scanner.Last(), reading, features);
    }
    if (!plain) {
      DescribeOtherLine(line.text, line, features);
    }
    next.plain = plain && !features.blank;
    tracker.Track(features);
    ReadAfterPrevious(features);
    if (options.dehyphenate) [[unlikely]] {
      next.hyphenHeld = line.end != LineBreak::kNone &&
                        features.closing == Closing::kHyphenAfterLetter && !features.trailingSpace;
    }
    next.heldBlanks = features.trailingSpace && !features.blank && line.end != LineBreak::kNone
                          ? TrailingBlanks(line.text)
                          : 0;
    if (count == 1) {
      WriteText(next, false);
    }
    if (features.length == kLongerThanAnyWidth) {
      while (count > 1) {
        ResolveFirst();
      }
    } else if (count == 3) {
      ResolveFirstOfThree();
    }
  }

  // What a whole line's features owe to the line before it, and what it leaves for the next.
  [[gnu::always_inline]] void ReadAfterPrevious(LineFeatures& features) {
    features.opensBlock = previousBlank || (features.indent > previousIndent &&
                                            features.indent != previousHangIndent);
    features.afterShortLine = previousBlank || EndsShort(previousLength, features, conventions);
    fragmentedAfterShortLine = features.afterShortLine;
    previousBlank = features.blank;
    previousIndent = features.indent;
    previousHangIndent = features.hangIndent;
    previousLength = features.length;
  }

  // Inline where lines are handed on, so that the test reads what the splitter just set and a
  // whole line of the piece costs one call.
  [[gnu::always_inline]] void TakeOneLine(const SplitLine& line) {
    if (IsWholeLineInPiece(line)) {
      TakeWholeLineInPiece(line);
    } else {
      TakeOtherLine(line);
    }
  }

  // Any other line: the text's first, one gathered from several pieces, a fragment of a line too
  // long to hold or what follows one.
  __attribute__((noinline)) void TakeOtherLine(const SplitLine& line) {
    if (!line.continued) {
      lineOwned = nextLineStart >= owned.begin && nextLineStart < owned.end;
      if (nextLineStart == owned.stateAt) {
        stateAt = tracker.State();
      }
    }
    nextLineStart += line.text.size() + BreakBytes(line.end).size();
    if (line.continued && lineOwned) {
      // The rest of a line too long to hold: everything before it was decided at its start.
      Emit(line.text);
    }
    if (lineOwned) {
      ++breaks[static_cast<std::size_t>(line.end)];
    }
    HeldLine& next = Held(count++);
    next.owned = lineOwned;
    next.plain = Describe(line, next.features);
    const LineFeatures& features = next.features;
    next.end = line.end;
    next.textWritten = line.continued;
    next.hyphenHeld = options.dehyphenate && line.end != LineBreak::kNone &&
                      features.closing == Closing::kHyphenAfterLetter && !features.trailingSpace;
    next.inPiece = line.inPiece;
    next.offset = line.offset;
    next.textSize = line.text.size();
    next.heldBlanks = BlanksToHold(line, features);
    next.breakEnd = line.breakEnd;
    next.text = line.inPiece ? std::string_view() : line.text;
    if (!next.inPiece && next.heldBlanks > 0) {
      next.blanks.assign(line.text.substr(next.textSize - next.heldBlanks));
    }
    if (count == 1 && !next.textWritten) {
      WriteText(next, false);
    }
    Decide(line);
    if (!next.inPiece && !next.textWritten) {
      // The splitter's buffer is reused: keep what is still to be written.
      next.copy.assign(next.text);
      next.text = next.copy;
    }
  }

  // Decides the breaks that can be decided once `line`, just taken, is held.
  void Decide(const SplitLine& line) {
    if (line.fragment) {
      // Nothing of a line too long to hold waits: decide what is before it and write it.
      while (count > 1) {
        ResolveFirst();
      }
      count = 0;
      havePrevious = false;
      return;
    }
    if (Held(count - 1).features.length == kLongerThanAnyWidth) {
      // The breaks before a line longer than the width do not depend on the lines after it: decide
      // them now and write its text, rather than keep a copy of it when the piece ends.
      while (count > 1) {
        ResolveFirst();
      }
      return;
    }
    if (count == 3) {
      ResolveFirst();
    }
  }

  // What lies in the piece is written or copied before the piece goes.
  void EndPiece() {
    Flush();
    repeats = 0;
    for (std::size_t i = 0; i < count; ++i) {
      HeldLine& line = Held(i);
      if (line.inPiece && !line.textWritten) {
        line.copy.assign(piece.substr(line.offset, line.textSize));
        line.text = line.copy;
      }
      if (line.inPiece && line.heldBlanks > 0) {
        line.blanks.assign(
            piece.substr(line.offset + line.textSize - line.heldBlanks, line.heldBlanks));
      }
      line.inPiece = false;
    }
    piece = {};
  }
};

void CheckUnwrappable(const TextConventions& conventions) {
  if (IsWideEncoding(conventions.encoding)) {
    const bool utf16 =
        conventions.encoding == Encoding::kUtf16Le || conventions.encoding == Encoding::kUtf16Be;
    throw EEncodingError(std::string(utf16 ? "UTF-16" : "UTF-32") +
                         " text is not supported: convert it to UTF-8 first");
  }
}

Unwrapper::Unwrapper(const TextConventions& conventions, const UnwrapOptions& options,
                     const OwnedLines& owned, DescribedLines* described)
    : state_((CheckUnwrappable(conventions),
              std::make_unique<State>(conventions, options, owned, described))) {}

Unwrapper::~Unwrapper() = default;

void Unwrapper::Feed(std::string_view piece, ByteSink& sink) {
  State& s = *state_;
  s.sink = &sink;
  s.piece = piece;
  s.pieceStart = s.fed;
  s.fed += piece.size();
  s.runBegin = s.runEnd = 0;
  s.scanner.Reset(piece);
  PieceBreaks breaks{s.scanner, piece.data(), piece.size()};
  s.splitter.Feed(
      piece, [&s](const SplitLine& line) { return s.TakeLine(line); }, breaks);
  s.EndPiece();
}

void Unwrapper::Finish(ByteSink& sink) {
  State& s = *state_;
  s.sink = &sink;
  s.splitter.Finish([&s](const SplitLine& line) { s.TakeLine(line); });
  while (s.count > 0) {
    if (s.Held(0).end == LineBreak::kNone) {
      s.count = 0;  // the text's last line, which no break ends
      break;
    }
    s.ResolveFirst();
  }
  s.Flush();
}

void Unwrapper::FinishPart(ByteSink& sink) {
  State& s = *state_;
  s.sink = &sink;
  s.splitter.Finish([&s](const SplitLine& line) { s.TakeLine(line); });
  s.Flush();
}

BlockState Unwrapper::StateAt() const noexcept {
  return state_->stateAt.value_or(state_->tracker.State());
}

UnwrapStats Unwrapper::Stats() const noexcept {
  UnwrapStats stats = state_->stats;
  const auto& breaks = state_->breaks;
  stats.lineEnding = LineEndingOf(breaks[static_cast<std::size_t>(LineBreak::kLf)],
                                  breaks[static_cast<std::size_t>(LineBreak::kCrLf)],
                                  breaks[static_cast<std::size_t>(LineBreak::kCr)]);
  return stats;
}

}  // namespace linejoin
