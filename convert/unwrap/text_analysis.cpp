// TextAnalyzer: one pass that counts line breaks, checks UTF-8, and keeps histograms of line
// lengths and of how lines end before a continuing line; Result() reads the conventions off them.
#include "convert/unwrap/text_analysis.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "convert/text/line_splitter.h"
#include "convert/text/utf8.h"
#include "convert/unwrap/box_drawn_lines.h"
#include "convert/unwrap/code_page_sample.h"
#include "convert/unwrap/code_words.h"
#include "convert/unwrap/line_features.h"
#include "convert/unwrap/line_scan.h"
#include "convert/unwrap/line_utf8_check.h"
#include "convert/unwrap/mark_spacing.h"
#include "convert/unwrap/option_dashes.h"
#include "convert/unwrap/part_boundaries.h"
#include "convert/unwrap/plain_lines.h"
#include "convert/unwrap/space_runs.h"
#include "convert/unwrap/starred_items.h"

namespace linejoin {

namespace {

constexpr std::size_t kLongestCounted = 1023;  // longer lines share the last bin
constexpr std::size_t kPairLengths = 512;
constexpr std::size_t kPairWords = 32;
// Single-byte texts: the code page is guessed from this many bytes of letters.
constexpr std::uint64_t kCodePageSample = 1 << 20;

constexpr std::uint64_t kSentenceSample = 5000;
// How the marks are set shows in fewer: their spacing is counted in the first of those lines.
constexpr std::uint64_t kMarkSample = 2000;
// A block shows where its lines wrap in this many lines that a line of it goes on from: a
// quoted passage of a mail, or a short page, may have no more than a few.
constexpr std::uint64_t kFewestEdges = 3;
// How much of a text, in whole lines, its statistics are read from.
constexpr std::uint64_t kStatisticsLead = 1 << 19;
// A text in UTF-16 or UTF-32 without a byte-order mark shows in this many of its first bytes.
constexpr std::size_t kEncodingSample = 4096;
struct SlashesInLine {
  std::size_t beforeSpaces = 0;  // words that end in a slash: "/usr/share/ holds"
  std::size_t alone = 0;         // slashes between spaces: "the / directory"
};

// The slashes before a space inside a line.
SlashesInLine SlashesBeforeSpaces(std::string_view content) {
  SlashesInLine count;
  for (std::size_t at = content.find("/ "); at != std::string_view::npos;
       at = content.find("/ ", at + 2)) {
    if (at > 0) {
      ++(content[at - 1] != ' ' ? count.beforeSpaces : count.alone);
    }
  }
  return count;
}

// A link in Markdown's own form: "](" after its text. A browser's dump numbers its links in
// brackets before their text, which may open with a bracket of its own ("[4](dir)"): a number
// alone in the brackets is the browser's.
bool HoldsMarkdownLink(std::string_view content) {
  for (std::size_t at = content.find("]("); at != std::string_view::npos;
       at = content.find("](", at + 2)) {
    std::size_t open = at;
    while (open > 0 && content[open - 1] >= '0' && content[open - 1] <= '9') {
      --open;
    }
    if (open == at || open == 0 || content[open - 1] != '[') {
      return true;
    }
  }
  return false;
}

std::size_t Bin(std::size_t value, std::size_t last) {
  return std::min(value, last);
}

}  // namespace

struct TextAnalyzer::State {
  // After the lines the statistics take: only the line breaks are counted, a piece at a time.
  bool counting = false;
  bool crPending = false;  // the last piece counted ended with a CR
  char lastByte = 0;
  LineSplitter splitter;
  // Of the piece being split, reading its lines as `linesValid` says: the lines of prose it finds
  // plain are described without DescribeLine.
  LineScanner scanner{true, true};
  std::string head;  // the first bytes, for a byte-order mark and the NUL bytes of UTF-16
  bool firstLine = true;
  std::uint64_t described = 0;            // bytes of the lines that the statistics have taken
  bool linesValid = true;                 // every line the statistics took is valid UTF-8
  std::array<std::uint64_t, 4> breaks{};  // by LineBreak

  // Single-byte Cyrillic: which half of the upper bytes holds the common (lowercase) letters.
  std::uint64_t sampled = 0;
  UpperHalves halves;

  std::array<std::uint64_t, kLongestCounted + 1> lengths{};      // non-blank lines, in units
  std::array<std::uint64_t, kLongestCounted + 1> byteLengths{};  // the same in bytes
  // Lines followed by a line that begins with a lowercase letter, by (length, next first word):
  // those breaks wrap a sentence, so they show how full the wrapper left its lines.
  std::array<std::array<std::uint32_t, kPairWords>, kPairLengths> continuing{};
  // How many of those breaks there are, and how many between lines of one margin.
  std::uint64_t flushContinuations = 0;
  std::uint64_t marginContinuations = 0;
  // Lines of a margin whose last word fills most of the line, by length, that the margin goes on
  // from: where they stop at the width, the wrapper cut those words; where they run past it, it
  // left them whole.
  std::array<std::uint32_t, kLongestCounted + 1> longWordEnds{};
  // Lines before a shorter line at the margin, by length: past the width, a wrapper
  // that cuts the lines it cannot wrap piles them up at the column where it cuts.
  std::array<std::uint32_t, kLongestCounted + 1> cutEnds{};
  // The same with a program's lines counted too, which are cut as often as any but may also end
  // together where their author wrapped them: read only where the others show no cut.
  std::array<std::uint32_t, kLongestCounted + 1> cutEndsWithPrograms{};
  std::uint64_t hyphenBreaks = 0;
  // Every pair of lines that may be one paragraph, and those where a sentence ends at the break.
  std::array<std::array<std::uint32_t, kPairWords>, kPairLengths> pairs{};
  std::array<std::array<std::uint32_t, kPairWords>, kPairLengths> sentencePairs{};
  // Sentence ends inside the first lines: how often a word gap ends a sentence at all.
  std::uint64_t sampledLines = 0;
  std::uint64_t gaps = 0;
  std::uint64_t sentenceGaps = 0;
  MarkSpacing marks;  // in the same lines

  std::uint64_t nonBlank = 0;
  std::uint64_t blankRuns = 0;
  std::uint64_t sentenceBlankRuns = 0;  // those after a line that ends a sentence
  std::uint64_t indentedStarts = 0;

  // The lengths of lines that the next line of their block goes on from in lowercase, by level
  // of quoting: they show where the wrapper ended its lines, whatever the code, tables and
  // addresses beside them run to.
  std::array<std::array<std::uint32_t, kLongestCounted + 1>, kQuoteWidthLevels + 1> edges{};
  // The same of unquoted lines by their indent, 1 to kMarginWidthLevels columns.
  std::array<std::array<std::uint32_t, kLongestCounted + 1>, kMarginWidthLevels> marginEdges{};
  // Lines of a block that end a sentence before a capital at the same indent, by length: where
  // many are short, the block holds paragraphs that nothing but their short last lines part.
  std::array<std::uint32_t, kLongestCounted + 1> sentenceEndsInBlocks{};
  // The same before any line that opens a sentence (a quotation, dialogue's dash, a number too).
  std::array<std::uint32_t, kLongestCounted + 1> paragraphEndsInBlocks{};
  // Lines whose gaps run to two spaces and more, by length: a justifying wrapper's full lines.
  std::array<std::uint32_t, kLongestCounted + 1> gapped{};
  std::uint64_t softBreaks = 0;   // lines that end in a space and that their block goes on from
  std::uint64_t spaceEnds = 0;    // lines that end in a space
  std::uint64_t slashBreaks = 0;  // lines ending in a slash that a word goes on from
  std::uint64_t slashesBeforeSpaces = 0;  // "/usr/share/ holds": a path ends in a slash in a line
  std::uint64_t loneSlashBreaks = 0;      // lines ending in " /" that a word goes on from
  std::uint64_t slashesAlone = 0;         // "the / directory": a slash alone inside a line
  std::uint64_t optionBreaks = 0;   // lines ending in " --" that a lowercase word goes on from
  DashCounts dashes;                // options and spaced dashes inside the sampled lines
  std::uint64_t spacesInLines = 0;  // the gaps those slashes are counted among
  std::uint64_t wordBreaks = 0;     // lines that a word goes on from, the slash breaks among
  // Marks of Markdown: fences, headings, and links in its own form.
  std::uint64_t fences = 0;
  char openFence = '\0';  // while the lines read are inside fenced code
  std::uint8_t openFenceLength = 0;
  std::uint64_t headings = 0;
  std::uint64_t links = 0;

  // Where the parts of a text begin, read off the lines the statistics take.
  PartBoundaryFinder parts;

  bool havePrevious = false;
  LineFeatures previous;
  bool previousIndentedAfterFlat = false;
  bool indentedStartPending = false;  // the last pair looked like one, if a third line follows

  // The splitter's breaks: scanned, with the facts of each line, while the statistics take lines;
  // after them, where no line is described, found as the splitter finds them itself.
  struct LeadBreaks {
    const State& state;
    ScannedBreaks scanned;
    std::optional<BreakFinder> rest;
    const char* Next(const char* from) noexcept {
      if (state.described < kStatisticsLead) {
        return scanned.Next(from);
      }
      if (!rest) {
        rest.emplace(from, scanned.piece + scanned.size);
      }
      return rest->Next(from);
    }
  };

  LineUtf8Check utf8Check;  // of the piece being split

  void Split(std::string_view piece) {
    utf8Check.Reset(piece);
    scanner.Reset(piece);
    LeadBreaks breaks{*this, {scanner, piece.data(), piece.size()}, std::nullopt};
    splitter.Feed(
        piece, [this](const SplitLine& line) { TakeLine(line); }, breaks);
  }

  void CountBreaks(std::string_view piece) {
    const char* at = piece.data();
    const char* const end = at + piece.size();
    if (crPending) {
      crPending = false;
      ++breaks[static_cast<std::size_t>(*at == '\n' ? LineBreak::kCrLf : LineBreak::kCr)];
      at += *at == '\n' ? 1 : 0;
    }
    std::uint64_t crlf = 0;
    const auto lf = static_cast<std::uint64_t>(std::count(at, end, '\n'));
    for (const char* cr = at; (cr = static_cast<const char*>(std::memchr(cr, '\r', end - cr)));) {
      if (cr + 1 == end) {
        crPending = true;
        break;
      }
      if (cr[1] == '\n') {
        ++crlf;
      } else {
        ++breaks[static_cast<std::size_t>(LineBreak::kCr)];
      }
      ++cr;
    }
    breaks[static_cast<std::size_t>(LineBreak::kCrLf)] += crlf;
    breaks[static_cast<std::size_t>(LineBreak::kLf)] += lf - crlf;
  }

  Script ScriptOf(bool utf8) const {
    if (utf8) {
      return Script::kUtf8;
    }
    return halves.lower > halves.upper ? Script::kKoi8R : Script::kWindows1251;
  }

  // Out of line: most texts are UTF-8, whose lines it is not asked of.
  [[gnu::noinline]] void SampleCodePage(std::string_view text) {
    if (sampled >= kCodePageSample) {
      return;
    }
    sampled += text.size();
    CountUpperHalves(text, halves);
  }

  void TakeLine(const SplitLine& line) {
    // The lines before this one decide how it is read, so a line reads the same wherever the
    // pieces were cut, also when it is too long to be held whole.
    ++breaks[static_cast<std::size_t>(line.end)];
    // The text's conventions show in its first lines; the rest is only checked for UTF-8 and
    // line breaks, so that a large text is analysed at the speed of a plain scan.
    if (described >= kStatisticsLead) {
      return;
    }
    std::string_view text = line.text;
    const std::uint64_t start = described;
    described += text.size() + BreakBytes(line.end).size();
    const bool chars = linesValid;
    const Script script = ScriptOf(linesValid);
    // No UTF-8 sequence runs across a line break, so each line is checked on its own.
    linesValid = linesValid && utf8Check.Valid(line);
    if (linesValid != chars) {
      scanner.ReadAs(false, false);  // the lines after this one are read as bytes
    }
    const bool first = firstLine;
    if (firstLine && text.starts_with("\xEF\xBB\xBF")) {
      text.remove_prefix(3);
    }
    firstLine = false;
    if (line.continued) {
      return;  // the rest of a line too long to matter
    }
    const bool tooLong = line.fragment || text.size() > LineSplitter::kLongestHeldLine;
    text = text.substr(0, LineSplitter::kLongestHeldLine);
    if (!chars) {
      SampleCodePage(text);
    }
    LineFeatures features;
    // The scanner read this line as `chars` says, since linesValid changes only after a line.
    const bool scanned = !first && line.inPiece && scanner.Last().begin == line.offset;
    const LineReading reading{script, chars, '>'};
    const bool fast = scanned && (DescribePlainLine(text, scanner.Last(), reading, features) ||
                                  DescribeIfStarredItem(text, scanner.Last(), reading, features) ||
                                  DescribeBoxDrawnLine(text, scanner.Last(), reading, features));
    if (!fast) {
      features = DescribeLine(text, script, chars);
    }
    if (tooLong) {
      features.length = std::numeric_limits<std::uint32_t>::max();
    }
    if (!features.blank && sampledLines < kSentenceSample) {
      ++sampledLines;
      const SentenceGaps counts = CountSentenceGaps(text, script);
      gaps += counts.gaps;
      sentenceGaps += counts.sentenceEnds;
      if (sampledLines <= kMarkSample) {
        std::string_view content = text.substr(features.contentStart);
        content = content.substr(0, content.find_last_not_of(" \t") + 1);
        CountMarkSpacing(content, script, marks);
        CountDashes(content, dashes);
      }
    }
    bool opensInCode = false;
    if (!features.blank) {
      const std::string_view content = text.substr(features.contentStart);
      // Only the breaks before a lowercase line at the margin are read for the wrapper's habits.
      opensInCode = features.opening == Opening::kLowercase && features.indent == 0 &&
                    FirstWordLooksLikeCode(content);
      // Markdown's own blocks stand at most three spaces in; deeper, they are examples of it.
      headings += features.markdownBlock && content.starts_with('#') && features.indent <= 3;
      links += HoldsMarkdownLink(content);
      const SlashesInLine slashes = SlashesBeforeSpaces(content);
      slashesBeforeSpaces += slashes.beforeSpaces;
      slashesAlone += slashes.alone;
      spacesInLines += CountSpaces(content);
    }
    // The lines of fenced code, which look like anything, tell nothing of the wrapper: they
    // count as blank.
    if (openFence != '\0' || (features.fenceMark == '`' && features.indent <= 3)) {
      fences += features.fenceMark == '`' && features.indent <= 3;
      const bool closes = openFence != '\0' && features.fenceMark == openFence &&
                          features.fenceLength >= openFenceLength;
      if (openFence == '\0') {
        openFence = features.fenceMark;
        openFenceLength = features.fenceLength;
      } else if (closes) {
        openFence = '\0';
      }
      features = LineFeatures{};
    }
    Count(features, opensInCode, tooLong ? kLongestCounted : text.size(), start);
  }

  // `opensInCode`: the line's first word is a program's (FirstWordLooksLikeCode).
  void Count(const LineFeatures& line, bool opensInCode, std::size_t bytes, std::uint64_t start) {
    parts.Line(start, line.blank,
               !line.blank && !line.listItem && !line.tableRow && LaidOutByHand(line));
    if (!line.blank) {
      ++nonBlank;
      ++lengths[Bin(line.length, kLongestCounted)];
      ++byteLengths[Bin(bytes, kLongestCounted)];
      // The gap after a list marker, or between a table's cells, is no justifying wrapper's.
      gapped[Bin(line.length, kLongestCounted)] +=
          line.widestGap >= 2 && !line.listItem && !line.tableRow;
      spaceEnds += line.trailingSpace;
    }
    if (indentedStartPending) {
      indentedStarts += !line.blank && line.indent == previous.indent;
      indentedStartPending = false;
    }
    if (havePrevious) {
      CountPair(previous, line, opensInCode);
    }
    previousIndentedAfterFlat =
        !line.blank && line.indent > 0 && (!havePrevious || previous.indent == 0);
    previous = line;
    havePrevious = true;
  }

  // The pairs of lines of one block of prose: where its wrapper ended lines, and how.
  void CountBlockPair(const LineFeatures& a, const LineFeatures& b) {
    if (a.quoteDepth != b.quoteDepth || a.separator || a.tableRow || a.programText || b.tableRow ||
        (b.indent != a.indent && b.indent != a.hangIndent)) {
      return;
    }
    softBreaks += a.trailingSpace;
    if (a.closing == Closing::kSentenceEnd && OpensSentence(b.opening) && a.indent == b.indent) {
      sentenceEndsInBlocks[Bin(a.length, kLongestCounted)] += b.opening == Opening::kUppercase;
      ++paragraphEndsInBlocks[Bin(a.length, kLongestCounted)];
    }
    const bool goesOn = b.opening == Opening::kLowercase || b.opening == Opening::kOther;
    slashBreaks += a.closing == Closing::kSlash && !a.trailingSpace && goesOn;
    loneSlashBreaks += a.closing == Closing::kLoneSlash && !a.trailingSpace && goesOn;
    optionBreaks +=
        a.closing == Closing::kSpacedDashes && !a.trailingSpace && b.opening == Opening::kLowercase;
    wordBreaks += !a.trailingSpace && goesOn;
    // A word no wrapper could break runs as far past the edge as it is long.
    if (b.opening == Opening::kLowercase && a.closing != Closing::kSentenceEnd && a.widestGap < 3 &&
        !a.oneWord) {
      const std::size_t length = Bin(a.length, kLongestCounted);
      ++edges[std::min<std::size_t>(a.quoteDepth, kQuoteWidthLevels)][length];
      // Where a part begins is read off the same edges, but for those of lines too long to count
      // and those before a line too long to hold: a part begins no later than its first edge, and
      // the two lines after where it begins are held whole.
      if (a.quoteDepth == 0 && a.length < kLongestCounted && b.length < kLongestCounted) {
        parts.Edge(a.length, a.indent);
      }
      if (a.quoteDepth == 0 && a.indent >= 1 && a.indent <= kMarginWidthLevels) {
        ++marginEdges[a.indent - 1][length];
      }
    }
  }

  // A sentence that goes on at the same margin, as a browser sets its prose in one; a long word
  // at the end of a line of the margin, before a line that is no item of a list.
  void CountMarginPair(const LineFeatures& a, const LineFeatures& b) {
    if (b.indent != a.indent || a.quoteDepth != 0 || b.quoteDepth != 0 || LaidOutByHand(a) ||
        LaidOutByHand(b)) {
      return;
    }
    if (b.opening == Opening::kLowercase && a.closing != Closing::kSentenceEnd) {
      ++marginContinuations;
    }
    if (a.lastWord >= kLongWord && a.lastWord * 2 > a.length - a.indent && !a.trailingSpace &&
        !b.listItem && b.opening != Opening::kDigit) {
      ++longWordEnds[Bin(a.length, kLongestCounted)];
    }
  }

  static bool LaidOutByHand(const LineFeatures& line) {
    return line.widestGap >= 3 || line.tableRow || line.programText;
  }

  // `code`: `b` opens with a program's word.
  void CountPair(const LineFeatures& a, const LineFeatures& b, bool code) {
    if (!a.blank && b.blank) {
      ++blankRuns;
      sentenceBlankRuns += a.closing == Closing::kSentenceEnd;
    }
    if (a.blank || b.blank) {
      return;
    }
    CountBlockPair(a, b);
    if (a.quoteDepth == 0 && b.quoteDepth == 0 && b.length < a.length && b.indent == 0 &&
        !b.listItem && !a.trailingSpace && !a.separator && a.widestGap < 3 && !a.tableRow) {
      // A program's line its author elided ("...") at one length is no cut.
      cutEndsWithPrograms[Bin(a.length, kLongestCounted)] +=
          a.programText && a.closing == Closing::kSentenceEnd ? 0 : 1;
      cutEnds[Bin(a.length, kLongestCounted)] += a.programText ? 0 : 1;
    }
    // An indented line that begins a paragraph: lines that follow it are not indented, and go on
    // with its sentence, and at least one more does. A line of a margin between lines that stand
    // apart from it is none.
    const bool goesOn = b.opening == Opening::kLowercase || a.closing != Closing::kSentenceEnd;
    indentedStartPending = previousIndentedAfterFlat && b.indent < a.indent && goesOn;
    if (b.indent != 0) {
      CountMarginPair(a, b);
      return;
    }
    const std::size_t length = Bin(a.length, kPairLengths - 1);
    const std::size_t word = Bin(b.firstWord, kPairWords - 1);
    ++pairs[length][word];
    if (a.closing == Closing::kSentenceEnd && OpensSentence(b.opening)) {
      ++sentencePairs[length][word];
    }
    // Rows of columns and program text were laid out by hand, not by the wrapper; so was the line
    // before a program's word (`find_package(Qt5Core`), in an example that no table or prompt
    // marks.
    const bool byHand = LaidOutByHand(a) || LaidOutByHand(b);
    if (b.opening == Opening::kLowercase && a.closing != Closing::kSentenceEnd && !byHand &&
        !code) {
      ++continuing[length][word];
      ++flushContinuations;
    }
    // "well-" + "known", "Top-" + "Sections": a compound broken after its hyphen.
    const bool letterGoesOn = b.opening == Opening::kLowercase || b.opening == Opening::kUppercase;
    hyphenBreaks +=
        letterGoesOn && a.closing == Closing::kHyphenAfterLetter && !a.trailingSpace && !byHand;
  }
};

TextAnalyzer::TextAnalyzer() : TextAnalyzer(true) {}
TextAnalyzer::TextAnalyzer(bool findsParts)
    : state_(std::make_unique<State>()), findsParts_(findsParts) {}
TextAnalyzer::~TextAnalyzer() = default;

bool TextAnalyzer::HasStatistics() const noexcept {
  return state_->described >= kStatisticsLead && (!lastPart_ || lastPart_->HasStatistics());
}

void TextAnalyzer::Feed(std::string_view piece) {
  // While parts may still be found the text is held, taken a step at a time so that no more than
  // a step past the lines the statistics are read from is.
  constexpr std::size_t kHeldStep = 64 * 1024;
  while (findsParts_ && !settled_ && !piece.empty()) {
    const std::string_view step = piece.substr(0, kHeldStep);
    piece.remove_prefix(step.size());
    if (held_.empty()) {
      held_.reserve(kStatisticsLead + kHeldStep);
    }
    held_.append(step);
    FeedWhole(step);
    if (state_->described >= kStatisticsLead) {
      Settle();
    }
  }
  if (lastPart_ && !lastPart_->HasStatistics()) {
    lastPart_->Feed(piece);
  }
  FeedWhole(piece);
}

void TextAnalyzer::Settle() {
  settled_ = true;
  starts_ = state_->parts.Starts();
  if (starts_.empty()) {
    std::string().swap(held_);
    return;
  }
  // The last part is read on from where it begins; the lines of those before it are all held.
  lastPart_ = std::unique_ptr<TextAnalyzer>(new TextAnalyzer(false));
  lastPart_->Feed(std::string_view(held_).substr(starts_.back().offset));
  held_.resize(starts_.back().offset);
  held_.shrink_to_fit();
}

void TextAnalyzer::FeedWhole(std::string_view piece) {
  if (state_->head.size() < kEncodingSample) {
    state_->head.append(piece.substr(0, kEncodingSample - state_->head.size()));
  }
  State& s = *state_;
  if (piece.empty()) {
    return;
  }
  // Once the statistics are read, lines need not be cut: the breaks are counted instead. The
  // switch waits for a piece that does not begin inside a CR LF.
  if (!s.counting && s.described >= kStatisticsLead && s.lastByte != '\r') {
    s.counting = true;
  }
  s.lastByte = piece.back();
  if (s.counting) {
    s.CountBreaks(piece);
  } else {
    s.Split(piece);
  }
}

namespace {

// UTF-16 or UTF-32 by the byte-order mark that `head`, the text's first bytes, begins with, else
// by the NUL bytes that the text's ASCII characters (spaces and line breaks at least) leave at
// the same places of their units while the other bytes are seldom NUL. Empty for a text of bytes.
std::optional<Encoding> WideEncodingOf(std::string_view head, bool& byteOrderMark) {
  using namespace std::string_view_literals;
  byteOrderMark = true;
  for (const auto& [mark, encoding] : {std::pair{"\xFF\xFE\0\0"sv, Encoding::kUtf32Le},
                                       {"\0\0\xFE\xFF"sv, Encoding::kUtf32Be},
                                       {"\xFF\xFE"sv, Encoding::kUtf16Le},
                                       {"\xFE\xFF"sv, Encoding::kUtf16Be}}) {
    if (head.starts_with(mark)) {
      return encoding;
    }
  }
  byteOrderMark = false;
  std::array<std::size_t, 4> nuls{};  // by the byte's place in a unit of four
  const std::size_t size = head.size() & ~std::size_t{3};
  for (std::size_t i = 0; i < size; ++i) {
    nuls[i % 4] += head[i] == '\0';
  }
  // A few characters prove nothing: a text of bytes may hold a NUL byte or two anywhere.
  constexpr std::size_t kFewestUnits = 4;
  constexpr std::size_t kFewestNuls = 8;
  const std::size_t units = size / 4;
  // UTF-32: no code point fills the top byte, few fill the third; few low bytes are NUL.
  if (units >= kFewestUnits) {
    if (nuls[3] == units && 2 * nuls[2] > units && 2 * nuls[0] < units) {
      return Encoding::kUtf32Le;
    }
    if (nuls[0] == units && 2 * nuls[1] > units && 2 * nuls[3] < units) {
      return Encoding::kUtf32Be;
    }
  }
  // UTF-16: at least one character in eight is ASCII, and few others hold a NUL byte.
  const std::size_t pairs = 2 * units;
  const std::size_t odd = nuls[1] + nuls[3];
  const std::size_t even = nuls[0] + nuls[2];
  if (odd >= kFewestNuls && 8 * odd >= pairs && 16 * even <= odd) {
    return Encoding::kUtf16Le;
  }
  if (even >= kFewestNuls && 8 * even >= pairs && 16 * odd <= even) {
    return Encoding::kUtf16Be;
  }
  return std::nullopt;
}

LineEnding EndingOf(const std::array<std::uint64_t, 4>& breaks) {
  return LineEndingOf(breaks[static_cast<std::size_t>(LineBreak::kLf)],
                      breaks[static_cast<std::size_t>(LineBreak::kCrLf)],
                      breaks[static_cast<std::size_t>(LineBreak::kCr)]);
}

// The wrap width: the longest length that many lines reach. A few longer lines (a long word, a
// paragraph that was never wrapped) stand alone above it and are passed over.
std::size_t WidthOf(const std::array<std::uint64_t, kLongestCounted + 1>& lengths,
                    std::uint64_t lines) {
  const std::uint64_t needed = std::max<std::uint64_t>(3, (lines * 4 + 999) / 1000);
  std::size_t width = 0;
  for (std::size_t length = kLongestCounted - 1; length >= 1 && width == 0; --length) {
    std::uint64_t band = 0;
    for (std::size_t below = length; below + 4 > length && below >= 1; --below) {
      band += lengths[below];
    }
    if (lengths[length] > 0 && band >= needed) {
      width = length;
    }
  }
  if (width == 0) {
    return 0;
  }
  // Wrapped prose fills the band just below the width; verse or a list of short lines does not.
  const std::size_t low = width - std::min(width, std::max<std::size_t>(6, width / 5));
  std::uint64_t near = 0;
  for (std::size_t length = low; length <= width; ++length) {
    near += lengths[length];
  }
  return near * 100 >= lines * 15 && width > 1 ? width : 0;
}

// The lines of each length that a line of their block goes on from.
using EdgeCounts = std::array<std::uint32_t, kLongestCounted + 1>;

// Among many lines, the edge is where they pile up and hardly any run past: the longest length
// whose band of four holds a quarter as many lines as the fullest band and ten times as many as
// the eight lengths above it. Lines of code, or of words no wrapper could break, run past the
// edge a few at a time.
class EdgeFinder {
 public:
  EdgeFinder(const EdgeCounts& edges, std::uint64_t total) : edges_(edges) {
    std::uint64_t fullest = 0;
    for (std::size_t length = 4; length <= kLongestCounted; ++length) {
      fullest = std::max(fullest, Band(length - 3, length));
    }
    needed_ = std::max<std::uint64_t>({2, (total * 4 + 999) / 1000, fullest / 4});
  }

  // Preformatted lines cut at the full width, a few columns past where the prose wraps short of
  // it, pile up at that one length with a gap below: they are passed over where the prose's
  // lines spread below its edge, as no justifying wrapper leaves them.
  std::size_t Find() const {
    std::size_t edge = 0;
    for (std::size_t length = kLongestCounted; length >= 4 && edge == 0; --length) {
      if (IsEdge(length, CutPileAbove(length))) {
        edge = length;
      }
    }
    if (edge != 0 && IsCutPile(edge)) {
      // Below the gap that sets the pile apart.
      for (std::size_t length = edge - 3; length + 8 >= edge && length >= 4; --length) {
        if (Spread(length) && IsEdge(length, edges_[edge])) {
          return length;
        }
      }
    }
    return edge;
  }

 private:
  static constexpr std::uint32_t kFewestCutLines = 3;
  // A wrapper ends many lines at its edge: a stray line or two a little past it is none.
  static constexpr std::uint64_t kEdgeShare = 16;

  std::uint64_t Band(std::size_t from, std::size_t to) const {
    std::uint64_t count = 0;
    for (std::size_t length = from; length <= std::min(to, kLongestCounted); ++length) {
      count += edges_[length];
    }
    return count;
  }

  bool IsEdge(std::size_t length, std::uint64_t passedOver) const {
    const std::uint64_t below = Band(length - 3, length);
    return edges_[length] * kEdgeShare >= below && edges_[length] > 0 && below >= needed_ &&
           (Band(length + 1, length + 8) - passedOver) * 10 <= below;
  }

  bool Spread(std::size_t length) const { return edges_[length] * 2 < Band(length - 3, length); }

  bool IsCutPile(std::size_t length) const {
    return edges_[length] >= kFewestCutLines &&
           (edges_[length - 1] + edges_[length - 2]) * 2 <= edges_[length];
  }

  // The lines of a cut pile a few columns past `length`, where the lines spread below it. Where
  // they outnumber four times over the lines between the two, the lines a column short of the pile
  // (cut where the last column was a space) and those beside it up to the band's end are cut
  // lines too: a browser cuts at its last column and the one before it, and the longest lines of
  // a listing end beside them.
  std::uint64_t CutPileAbove(std::size_t length) const {
    if (!Spread(length)) {
      return 0;
    }
    const std::size_t bandEnd = std::min(length + 8, kLongestCounted);
    for (std::size_t longer = length + 3; longer <= bandEnd; ++longer) {
      if (IsCutPile(longer)) {
        const std::uint64_t cut = Band(longer - 1, bandEnd);
        return Band(length + 1, longer - 2) * 4 <= cut ? cut : edges_[longer];
      }
    }
    return 0;
  }

  const EdgeCounts& edges_;
  std::uint64_t needed_ = 0;
};

// Where a wrapper ended the lines of its blocks: the longest length that enough of the lines a
// block goes on from reach. Beside `lengthsWidth`, the width the lengths of all lines show, it
// holds where that is none, or runs past the edge by more than a column: the long lines were
// code, tables or addresses, not prose.
// `fewest` lines in all show an edge; a quoted passage of a mail may have no more than a few.
std::size_t EdgeWidth(std::size_t lengthsWidth, const EdgeCounts& edges, std::uint64_t fewest = 8) {
  std::uint64_t total = 0;
  for (const std::uint32_t count : edges) {
    total += count;
  }
  if (total < fewest) {
    return lengthsWidth;
  }
  if (total < 3 * fewest) {
    // Among a few lines the longest is the edge.
    std::size_t longest = kLongestCounted;
    while (edges[longest] == 0) {
      --longest;
    }
    return lengthsWidth != 0 && lengthsWidth <= longest + 1 ? lengthsWidth : longest;
  }
  const std::size_t edge = EdgeFinder(edges, total).Find();
  if (edge == 0 || (lengthsWidth != 0 && lengthsWidth <= edge + 1)) {
    return lengthsWidth;
  }
  return edge;
}

// Whether the short lines inside blocks that end a sentence before a capital, paragraphs' last
// lines, are more than half as many as the runs of blank lines: a blank line then parts
// sections, not paragraphs (as some browsers dump a page), where a text that blank lines part
// into paragraphs shows a few such lines in a hundred blocks.
bool ParagraphsRunOnInBlocks(const std::array<std::uint32_t, kLongestCounted + 1>& sentenceEnds,
                             std::uint64_t blankRuns, std::size_t width) {
  // A few such lines are verse or a list item's end, not paragraphs.
  constexpr std::uint64_t kFewestRunOnEnds = 4;
  std::uint64_t shortEnds = 0;
  for (std::size_t length = 1; length + kLongWord + 1 < width; ++length) {
    shortEnds += sentenceEnds[length];
  }
  return shortEnds >= kFewestRunOnEnds && shortEnds * 2 >= blankRuns;
}

// Where a wrapper cut the lines it could not wrap, past `width`: the one length `nearest` columns
// past it or more (a browser cuts at its full width, its prose wraps short of it) that more such
// lines end at than at all the lengths around it, and at least `fewest`; 0 where none is.
std::size_t CutWidth(const std::array<std::uint32_t, kLongestCounted + 1>& cutEnds,
                     std::size_t width, std::size_t nearest, std::uint32_t fewest) {
  const std::size_t farthest = width + width / 8 + 1;
  // Lines of prose that wrap at a width of their own end over a few columns below it, each
  // length about as often; cut lines pile up at one. Those past the width, where it was read
  // short of its edge, are weighed against it too.
  constexpr std::size_t kBelow = 4;
  constexpr std::size_t kAbove = 8;
  if (width == 0 || width + nearest > farthest || farthest + kAbove >= kLongestCounted) {
    return 0;
  }
  std::size_t peak = width + nearest;
  for (std::size_t length = peak; length <= farthest; ++length) {
    peak = cutEnds[length] > cutEnds[peak] ? length : peak;
  }
  std::uint64_t around = 0;
  for (std::size_t length = std::max(peak - kBelow, width + 1); length <= peak + kAbove; ++length) {
    around += length == peak ? 0 : cutEnds[length];
  }
  return cutEnds[peak] >= fewest && cutEnds[peak] > around ? peak : 0;
}

// Lynx sets the prose of its margins this many columns short of its flush lines, and cuts its
// preformatted lines as many columns past the flush lines' edge.
constexpr std::size_t kMarginShortOfFlush = 3;
constexpr std::size_t kNearestPastFlushEdge = 2;

// Where a browser cut the lines it could not wrap: past the width of its prose, or, where its
// margins wrap a few columns short of the flush lines (lynx's), past the flush lines' edge.
std::size_t CutWidthOf(const std::array<std::uint32_t, kLongestCounted + 1>& cutEnds,
                       const TextConventions& found, bool proseInMargin) {
  // A few columns past the width lines may still be the wrapper's own, where the width was read
  // short of its edge; a browser's margins on both sides put its cuts further out, but not far.
  constexpr std::size_t kNearest = 5;
  // Where the prose is set in a margin, as a browser sets it, two lines cut at one column show
  // the edge; elsewhere lines end together past the width by chance more often.
  constexpr std::uint32_t kFewestCuts = 5;
  constexpr std::uint32_t kFewestCutsBesideMargin = 2;
  const std::uint32_t fewest = proseInMargin ? kFewestCutsBesideMargin : kFewestCuts;
  std::size_t proseWidth = found.width;
  for (const std::uint16_t margin : found.marginWidths) {
    proseWidth =
        proseInMargin && margin > 0 ? std::min<std::size_t>(proseWidth, margin) : proseWidth;
  }
  const std::size_t marginCut = CutWidth(cutEnds, proseWidth, kNearest, fewest);
  if (marginCut > found.width) {
    return marginCut;
  }
  // A browser that sets its margins' prose a few columns short of its flush lines cuts its
  // preformatted lines as far past the flush lines' edge, which the width is then read at: the
  // cut lies a few columns out, and the many lines it cut show it.
  const std::size_t width = found.width;
  const bool flushEdge = std::any_of(found.marginWidths.begin(), found.marginWidths.end(),
                                     [width](std::uint16_t margin) {
                                       return margin > 0 && margin + kMarginShortOfFlush <= width;
                                     });
  const std::size_t nearCut =
      flushEdge ? CutWidth(cutEnds, width, kNearestPastFlushEdge, kFewestCuts) : 0;
  return nearCut != 0 ? nearCut : CutWidth(cutEnds, width, kNearest, fewest);
}

// The slack that all but 3 % of the early breaks of these pairs stay within, up to `widest`.
std::size_t SlackOf(const std::array<std::array<std::uint32_t, kPairWords>, kPairLengths>& pairs,
                    std::size_t width, std::size_t widest) {
  std::array<std::uint64_t, kPairLengths> bySlack{};
  std::uint64_t plausible = 0;
  for (std::size_t length = 1; length <= width; ++length) {
    for (std::size_t word = 1; word < kPairWords; ++word) {
      if (length + 1 + word <= width && width - length <= widest) {
        bySlack[width - length] += pairs[length][word];
        plausible += pairs[length][word];
      }
    }
  }
  std::uint64_t seen = 0;
  for (std::size_t slack = 0; slack <= widest; ++slack) {
    seen += bySlack[slack];
    if (seen * 100 >= plausible * 97) {
      return slack;
    }
  }
  return 0;
}

}  // namespace

// How the wrapper chose its breaks, read off the breaks inside sentences (the next line begins
// with a lowercase letter) and those at a sentence's end.
void TextAnalyzer::ReadWrapStyle(const State& s, TextConventions& found) {
  const std::size_t width = found.width;
  if (width == 0 || width >= kPairLengths) {
    return;
  }
  std::uint64_t continuations = 0;
  std::uint64_t early = 0;
  std::array<std::uint64_t, kPairLengths> bySlack{};  // every break inside a sentence
  std::uint64_t fullSentencePairs = 0;  // full lines that end a sentence before a capital
  for (std::size_t length = 1; length <= width; ++length) {
    for (std::size_t word = 1; word < kPairWords; ++word) {
      const std::uint32_t count = s.continuing[length][word];
      continuations += count;
      bySlack[width - length] += count;
      if (length + 1 + word <= width) {
        // Verse, which a lowercase line may follow too, is shorter than two thirds of the width.
        early += length * 3 >= width * 2 ? count : 0;
      } else {
        fullSentencePairs += s.sentencePairs[length][word];
      }
    }
  }
  // A greedy wrapper never ends a line where the next word would fit: such lines of two thirds of
  // the width and more, one in a hundred of the breaks before a lowercase line, may be the text's
  // own.
  // A short text (a mail) shows few breaks; where many of them are early, its wrapper was not
  // greedy either.
  const bool fewButTelling = early >= 2 && early * 5 >= continuations;
  // Where a text sets its prose in a margin, as a browser's dump does, its flush lines are
  // headings, code and navigation: their breaks tell nothing of the wrapper, which is read as one
  // that shows too few breaks.
  const bool inMargin =
      s.marginContinuations >= 20 && s.marginContinuations >= 4 * s.flushContinuations;
  found.greedy = inMargin || (continuations < 20 && !fewButTelling) || early < 2 ||
                 early * 100 < continuations;
  if (!found.greedy) {
    // Lines shorter than two thirds of the width that a lowercase line follows are verse, not a
    // wrapper's choice, and are passed over.
    found.slack = SlackOf(s.continuing, width, width / 3);
  }

  // Paragraph ends: the lines shorter than any the wrapper ends early, and in proportion as many
  // among the fuller lines, since a paragraph's last line is about as long as it happens to be.
  const std::size_t margin = found.greedy ? kLongWord : found.slack;
  std::uint64_t shortLines = 0;
  std::uint64_t shortSentenceEnds = 0;
  for (std::size_t length = 1; length + margin + 1 < width; ++length) {
    shortLines += s.lengths[length];
    shortSentenceEnds += s.paragraphEndsInBlocks[length];
  }
  const double endsShown = 1.0 - static_cast<double>(margin + 1) / width;
  const double paragraphs = std::max(1.0, shortLines / std::max(endsShown, 0.05));
  // Paragraph ends that look full: at each length, as many as there are among the short lines,
  // which no wrapper made, for each length of the next paragraph's first word.
  double hiddenEnds = 0.0;
  const std::size_t shortLengths = width > margin + 2 ? width - margin - 2 : 0;
  for (std::size_t word = 1; word < kPairWords && shortLengths > 0; ++word) {
    std::uint64_t ends = 0;
    for (std::size_t length = 1; length <= shortLengths; ++length) {
      ends += s.sentencePairs[length][word];
    }
    hiddenEnds += static_cast<double>(ends) / shortLengths * static_cast<double>(word + 1);
  }
  // A full line that ends a sentence before a capital is a paragraph's end where such ends are
  // more than a quarter of those breaks: joining one loses two paragraphs, keeping a wrapped one
  // at most one, and none where its paragraph is split already.
  found.sentenceEndsParagraph = 4.0 * hiddenEnds > static_cast<double>(fullSentencePairs);
  // Where paragraphs run to three lines and more, few end on their second line.
  found.secondLinesGoOn = s.nonBlank >= 3.0 * paragraphs;
  // The same of the prose alone: its paragraphs' ends are the short lines that end a sentence
  // before another that opens one in their block, in proportion as many among the fuller lines, and
  // those before a blank line; the other short lines (headings, labels, a program's lines) are
  // neither paragraphs nor in them. Only where such lines are half the short lines or more, as in a
  // document, not in prose whose paragraphs may end without a sentence's mark; and not where a
  // browser sets its prose in a margin: its blocks of short entries would read as long
  // paragraphs.
  const double proseParagraphs = std::max(1.0, shortSentenceEnds / std::max(endsShown, 0.05) +
                                                   static_cast<double>(s.sentenceBlankRuns));
  const double proseLines =
      static_cast<double>(s.nonBlank - (shortLines - std::min(shortLines, shortSentenceEnds)));
  const bool mostShortLinesEndNoSentence = shortSentenceEnds * 2 <= shortLines;
  found.proseSecondLinesGoOn =
      !inMargin && mostShortLinesEndNoSentence && proseLines >= 3.0 * proseParagraphs;
  if (found.greedy || found.sentenceEndsParagraph) {
    return;
  }
  // An early break at a sentence's end is wrapped when wrapped lines with that much room are
  // likelier than a paragraph's last line, whose length is about even over the width.
  const double inLines = s.gaps > 0 ? static_cast<double>(s.sentenceGaps) / s.gaps : 0.0;
  const double wrappedPerParagraph = std::max(0.0, s.nonBlank / paragraphs - 1.0);
  for (std::size_t slack = 0; slack < width; ++slack) {
    const double share =
        static_cast<double>(bySlack[slack]) / std::max<std::uint64_t>(1, continuations);
    if (wrappedPerParagraph * inLines * share * width <= 1.0) {
      found.sentenceSlack = slack;
      break;
    }
  }
}

void TextAnalyzer::TakeLastLine(State& s) {
  if (s.counting) {
    if (s.crPending) {
      ++s.breaks[static_cast<std::size_t>(LineBreak::kCr)];
    }
  } else {
    s.splitter.Finish([&s](const SplitLine& line) { s.TakeLine(line); });
  }
}

std::unique_ptr<TextAnalyzer::State> TextAnalyzer::Finished() const {
  // The last line, which no break ends, is counted in a copy: more text may still be fed. The
  // copy is a fifth of a MiB: on the stack it would stay with every thread that ever analysed.
  auto copy = std::make_unique<State>(*state_);
  TakeLastLine(*copy);
  return copy;
}

const TextAnalyzer::State& TextAnalyzer::FinishedOnce() {
  TakeLastLine(*state_);
  return *state_;
}

TextConventions TextAnalyzer::Result(const UnwrapOptions& overrides) const {
  return ConventionsOf(*Finished(), overrides);
}

namespace {

// The options a part is read with: the whole text's counting unit.
UnwrapOptions PartOptions(UnwrapOptions overrides, const TextConventions& whole) {
  overrides.unit = whole.unit;
  return overrides;
}

// The conventions of a part, `found` from its own lines: its own width, layout and style, the
// whole text's line endings, encoding and counting unit.
TextConventions PartConventions(TextConventions found, const TextConventions& whole) {
  found.lineEnding = whole.lineEnding;
  found.encoding = whole.encoding;
  found.byteOrderMark = whole.byteOrderMark;
  found.unit = whole.unit;
  found.script = whole.script;
  return found;
}

}  // namespace

TextConventions TextAnalyzer::ReadPart(std::string_view text, const TextConventions& whole,
                                       const UnwrapOptions& overrides) {
  TextAnalyzer part(false);
  part.Feed(text);
  return PartConventions(ConventionsOf(part.FinishedOnce(), PartOptions(overrides, whole)), whole);
}

std::array<TextConventions, 2> TextAnalyzer::ReadPart(std::string_view text,
                                                      const TextConventions& whole,
                                                      const UnwrapOptions& overrides,
                                                      const UnwrapOptions& otherOverrides) {
  TextAnalyzer part(false);
  part.Feed(text);
  const State& state = part.FinishedOnce();
  return {PartConventions(ConventionsOf(state, PartOptions(overrides, whole)), whole),
          PartConventions(ConventionsOf(state, PartOptions(otherOverrides, whole)), whole)};
}

std::optional<PartStart> TextAnalyzer::FirstStartIn(std::string_view text, std::uint32_t partWidth,
                                                    bool justified) {
  TextAnalyzer stretch(false);
  State& s = *stretch.state_;
  s.parts.AssumeWidth(partWidth, justified);
  // Only the finder reads the lines: the sampled statistics are not taken, and the lines are read
  // a step at a time, no further than the first start, which the lines after it never move.
  s.sampledLines = kSentenceSample;
  constexpr std::size_t kStep = 16 * 1024;
  for (std::size_t at = 0; at < text.size() && s.parts.Starts().empty(); at += kStep) {
    stretch.Feed(text.substr(at, kStep));
  }
  const std::vector<PartStart>& starts = stretch.FinishedOnce().parts.Starts();
  return starts.empty() ? std::nullopt : std::optional(starts.front());
}

std::vector<TextPart> TextAnalyzer::Parts(const UnwrapOptions& overrides) const {
  const auto finished = Finished();
  const TextConventions whole = ConventionsOf(*finished, overrides);
  const std::vector<PartStart>& starts = settled_ ? starts_ : finished->parts.Starts();
  if (starts.empty() || !findsParts_) {
    return {TextPart{PartStart{}, whole}};
  }
  // Each part read from its own lines, the last from where it begins on. Where its lines showed
  // no wrapped prose (a listing, code) nothing in it is joined, unless the user gives a width.
  const std::string_view held = held_;
  const auto read = [&](std::size_t i, const UnwrapOptions& options) {
    const std::uint64_t from = i == 0 ? 0 : starts[i - 1].offset;
    TextConventions found =
        i < starts.size() ? ReadPart(held.substr(from, starts[i].offset - from), whole, options)
        : lastPart_       ? PartConventions(lastPart_->Result(PartOptions(options, whole)), whole)
                          : ReadPart(held.substr(from), whole, options);
    if (i > 0 && starts[i - 1].shownWidth == 0 && !options.width) {
      found.width = 0;
      found.reach = 0;
      found.marginWidths = {};
      found.quotedWidths = {};
    }
    return found;
  };
  // A part goes on with the one before it where its own lines show no width plainly apart from
  // that one's, or not the width they showed where it was found: what set it apart was local.
  // The widths compared are those found, whatever width the user gives every part.
  UnwrapOptions widthFound = overrides;
  widthFound.width.reset();
  std::vector<std::size_t> kept{0};
  std::vector<TextPart> parts{{PartStart{}, read(0, widthFound)}};
  for (std::size_t i = 1; i <= starts.size(); ++i) {
    TextConventions found = read(i, widthFound);
    if (WidthsDiffer(found.width, parts.back().conventions.width) &&
        !WidthsDiffer(found.width, starts[i - 1].shownWidth)) {
      kept.push_back(i);
      parts.push_back({starts[i - 1], std::move(found)});
    }
  }
  if (parts.size() == 1) {
    return {TextPart{PartStart{}, whole}};
  }
  for (std::size_t k = 0; k < parts.size() && overrides.width; ++k) {
    parts[k].conventions = read(kept[k], overrides);
  }
  return parts;
}

TextConventions TextAnalyzer::ConventionsOf(const State& s, const UnwrapOptions& overrides) {
  TextConventions found;
  found.lineEnding = EndingOf(s.breaks);
  const std::string_view head = s.head;
  if (const auto wide = WideEncodingOf(head, found.byteOrderMark)) {
    found.encoding = *wide;
  } else if (s.linesValid) {
    found.encoding = Encoding::kUtf8;
    found.byteOrderMark = head.starts_with("\xEF\xBB\xBF");
  }
  found.script = s.ScriptOf(s.linesValid);
  found.unit = found.encoding == Encoding::kUtf8 ? CountingUnit::kChars : CountingUnit::kBytes;
  found.unit = overrides.unit.value_or(found.unit);
  const bool byteWidths = found.unit == CountingUnit::kBytes && s.linesValid;
  found.width = WidthOf(byteWidths ? s.byteLengths : s.lengths, s.nonBlank);
  if (!byteWidths) {
    const std::size_t lengthsWidth = found.width;
    found.width = EdgeWidth(found.width, s.edges[0], kFewestEdges);
    found.reach = lengthsWidth > found.width ? lengthsWidth : 0;
    // A level gets a width of its own only where its lines run past the text's: the prefix was
    // put before lines already wrapped.
    for (std::size_t level = 1; level <= kQuoteWidthLevels; ++level) {
      const std::size_t edge = EdgeWidth(0, s.edges[level], kFewestEdges);
      if (edge > found.width + 1) {
        found.quotedWidths[level - 1] = static_cast<std::uint32_t>(edge);
      }
    }
    // A margin gets a width of its own only where its prose wraps short of the text's, as a
    // margin would make it, not as verse or code ends lines far shorter.
    for (std::size_t indent = 1; indent <= kMarginWidthLevels && found.width > 0; ++indent) {
      const std::size_t edge = EdgeWidth(0, s.marginEdges[indent - 1], kFewestEdges);
      if (edge < found.width && edge * 4 >= found.width * 3) {
        found.marginWidths[indent - 1] = static_cast<std::uint16_t>(edge);
      }
    }
  }
  if (overrides.width) {
    found.width = *overrides.width;
    found.reach = 0;
  }

  // Blank lines that set apart sections, between which paragraphs run on, part no paragraphs.
  const bool blank = s.blankRuns * 100 >= s.nonBlank * 3 && s.blankRuns >= 2 &&
                     !ParagraphsRunOnInBlocks(s.sentenceEndsInBlocks, s.blankRuns, found.width);
  const bool indent = s.indentedStarts * 100 >= s.nonBlank * 3 && s.indentedStarts >= 2;
  found.layout = blank && indent ? Layout::kMixed
                 : blank         ? Layout::kBlank
                 : indent        ? Layout::kIndent
                                 : Layout::kFlush;
  found.layout = overrides.layout.value_or(found.layout);

  ReadWrapStyle(s, found);
  found.hyphenBreaks = s.hyphenBreaks > 0 && s.hyphenBreaks * 500 >= s.nonBlank;
  ReadDocumentStyle(s, found, overrides);
  return found;
}

// What documents show beside prose: justified lines, addresses broken after slashes, format=flowed,
// Markdown.
void TextAnalyzer::ReadDocumentStyle(const State& s, TextConventions& found,
                                     const UnwrapOptions& overrides) {
  // Justified: the lines that run to the width, the text's or a margin's, have gaps widened.
  std::uint64_t full = 0;
  std::uint64_t widened = 0;
  std::array<bool, kLongestCounted + 1> widths{};
  widths[std::min<std::size_t>(found.width, kLongestCounted)] = found.width > 0;
  for (const std::uint16_t margin : found.marginWidths) {
    widths[std::min<std::size_t>(margin, kLongestCounted)] = margin > 0;
  }
  for (std::size_t length = 1; length <= kLongestCounted; ++length) {
    full += widths[length] ? s.lengths[length] : 0;
    widened += widths[length] ? s.gapped[length] : 0;
  }
  found.justified = widened >= 5 && widened * 3 >= full;
  // Prose ends a line with a path now and then; a wrapper that breaks paths does so often.
  // A wrapper that breaks only at spaces ends a line with a word that ends in a slash as seldom
  // as it ends a line at any other space; one that breaks paths after their slashes, far oftener.
  const double slashesExpected = static_cast<double>(s.wordBreaks) *
                                 static_cast<double>(s.slashesBeforeSpaces) /
                                 static_cast<double>(std::max<std::uint64_t>(1, s.spacesInLines));
  found.gluedOpenings = GluesOpenings(s.marks);
  found.gluedClosings = GluesClosings(s.marks);
  // A text of options ("--diff-filter", "-v") whose lines end in their dashes broke them there;
  // one that spaces its dashes (" -- ", " - ") ends lines in those as prose does.
  constexpr std::uint64_t kOptionsPerSpacedDash = 4;
  found.optionBreaks =
      s.optionBreaks >= 2 && s.dashes.options >= kOptionsPerSpacedDash * (s.dashes.spaced + 1);
  found.slashBreaks =
      (s.slashBreaks >= 3 && s.slashBreaks * 100 >= s.nonBlank) ||
      (s.slashBreaks >= 3 && s.slashBreaks > 2 * s.slashesBeforeSpaces) ||
      (s.slashBreaks >= 2 && static_cast<double>(s.slashBreaks) > 10.0 * slashesExpected);
  // A slash alone ends a line as seldom as any other word where the wrapper breaks at spaces.
  const double aloneExpected = static_cast<double>(s.wordBreaks) *
                               static_cast<double>(s.slashesAlone) /
                               static_cast<double>(std::max<std::uint64_t>(1, s.spacesInLines));
  found.loneSlashBreaks = found.slashBreaks && s.loneSlashBreaks >= 2 &&
                          static_cast<double>(s.loneSlashBreaks) > 10.0 * aloneExpected;
  // Long words cut at the width: more of them end there than left past it, and twice as many as
  // end, on average, at each of the few lengths below it, where words that happen to end near the
  // width end as often.
  constexpr std::size_t kLengthsBelow = 4;
  if (found.width > kLengthsBelow && found.width < kLongestCounted) {
    std::uint64_t past = 0;
    for (std::size_t length = found.width + 2; length <= kLongestCounted; ++length) {
      past += s.longWordEnds[length];
    }
    std::uint64_t below = 0;
    for (std::size_t length = found.width - kLengthsBelow; length < found.width; ++length) {
      below += s.longWordEnds[length];
    }
    const std::uint64_t cut = s.longWordEnds[found.width];
    found.cutsLongWords = cut >= 2 && cut > past && cut * kLengthsBelow > 2 * below;
  }
  // Where the prose is set in a margin that wraps short of the text's width, a browser's cuts lie
  // a few columns past the margin's edge, and past the text's width, where its flush lines wrap.
  const bool proseInMargin = s.marginContinuations > s.flushContinuations;
  found.cutWidth = CutWidthOf(s.cutEnds, found, proseInMargin);
  if (found.cutWidth == 0) {
    found.cutWidth = CutWidthOf(s.cutEndsWithPrograms, found, proseInMargin);
  }
  // Soft breaks mark most lines, and few lines end in a space where their block ends.
  found.flowed = s.softBreaks >= 5 && s.softBreaks * 10 >= s.nonBlank * 3 &&
                 (s.spaceEnds - s.softBreaks) * 4 <= s.softBreaks;
  // Links of Markdown's own form in a text that shows it, not in one that speaks of it; and never
  // in a justified one, which a typesetter made.
  const bool links = s.links >= 8 && s.links * 50 >= s.nonBlank;
  const bool markdown =
      !found.justified && (s.fences >= 2 || (s.headings >= 2 && s.links >= 2) || links);
  found.markup = markdown ? Markup::kMarkdown : Markup::kPlain;
  found.markup = overrides.markup.value_or(found.markup);
  if (found.markup == Markup::kNone) {
    found.flowed = false;
    found.quotedWidths = {};
  }
  // Markdown parts its paragraphs by blank lines; its indents are those of list items and code.
  if (found.markup == Markup::kMarkdown && !overrides.layout) {
    found.layout = Layout::kBlank;
  }
}

TextConventions AnalyzeText(std::string_view text, const UnwrapOptions& overrides) {
  TextAnalyzer analyzer;
  analyzer.Feed(text);
  return analyzer.Result(overrides);
}

}  // namespace linejoin
