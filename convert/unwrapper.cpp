// Unwrapper: cuts the text into lines, decides each break once the line after it is known, and
// hands unchanged stretches of a piece to the sink whole.
#include "convert/unwrapper.h"

#include <limits>

#include "convert/failures.h"
#include "convert/line_features.h"
#include "convert/line_splitter.h"
#include "convert/text_analysis.h"
#include "convert/unwrap_rules.h"

namespace linejoin {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

}  // namespace

struct Unwrapper::State {
  TextConventions conventions;
  UnwrapOptions options;
  LineSplitter splitter;
  UnwrapStats stats;
  bool firstLine = true;

  // The last whole line, whose break waits for the line after it.
  bool pending = false;
  LineFeatures a;
  LineBreak aBreak = LineBreak::kNone;
  bool aHyphenHeld = false;  // its final hyphen is not written yet: --dehyphenate may drop it
  bool aInPiece = false;     // its bytes lie in the piece being fed, at these offsets
  std::size_t aTextEnd = 0;
  std::size_t aBreakEnd = 0;

  // The stretch of the current piece that is decided but not yet handed to the sink.
  std::string_view piece;
  std::size_t runBegin = 0;
  std::size_t runEnd = 0;
  ByteSink* sink = nullptr;

  void EmitFromPiece(std::size_t begin, std::size_t end) {
    if (begin == end) {
      return;
    }
    if (runEnd != begin) {
      Flush();
      runBegin = begin;
    }
    runEnd = end;
  }
  void Emit(std::string_view bytes) {
    if (!bytes.empty()) {
      Flush();
      sink->Put(bytes);
    }
  }
  void Flush() {
    if (runEnd > runBegin) {
      sink->Put(piece.substr(runBegin, runEnd - runBegin));
    }
    runBegin = runEnd = 0;
  }

  void EmitHeldHyphen() {
    if (aInPiece) {
      EmitFromPiece(aTextEnd - 1, aTextEnd);
    } else {
      Emit("-");
    }
  }

  void EmitKeptBreak() {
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
    if (aInPiece) {
      EmitFromPiece(aTextEnd, aBreakEnd);
    } else {
      Emit(BreakBytes(aBreak));
    }
  }

  void Resolve(BreakDecision decision) {
    pending = false;
    if (decision == BreakDecision::kKeep) {
      ++stats.breaksKept;
    } else {
      ++stats.breaksJoined;
    }
    if (aHyphenHeld && decision != BreakDecision::kDehyphenate) {
      EmitHeldHyphen();
    }
    if (decision == BreakDecision::kKeep) {
      EmitKeptBreak();
    } else if (decision == BreakDecision::kJoinWithSpace && !a.trailingSpace) {
      Emit(" ");
    }
  }

  LineFeatures Describe(std::string_view text) {
    if (firstLine && text.starts_with(kBom)) {
      text.remove_prefix(kBom.size());
    }
    return DescribeLine(text, conventions.script, conventions.unit == CountingUnit::kChars);
  }

  void TakeLine(const SplitLine& line) {
    LineFeatures features;
    if (line.continued) {
      features.blank = false;
      features.length = std::numeric_limits<std::uint32_t>::max();
    } else {
      features = Describe(line.text);
      if (line.fragment) {
        features.length = std::numeric_limits<std::uint32_t>::max();
      }
    }
    firstLine = false;
    if (pending) {
      Resolve(DecideBreak(a, features, conventions, options));
    }
    const bool holdHyphen = options.dehyphenate && line.end != LineBreak::kNone &&
                            features.closing == Closing::kHyphenAfterLetter &&
                            !features.trailingSpace;
    const std::string_view shown = line.text.substr(0, line.text.size() - (holdHyphen ? 1 : 0));
    if (line.inPiece) {
      EmitFromPiece(line.offset, line.offset + shown.size());
    } else {
      Emit(shown);
    }
    if (line.end == LineBreak::kNone) {
      return;
    }
    pending = true;
    a = features;
    aBreak = line.end;
    aHyphenHeld = holdHyphen;
    aInPiece = line.inPiece;
    aTextEnd = line.offset + line.text.size();
    aBreakEnd = line.breakEnd;
  }

  // What lies in the piece is written before it goes: the break still pending needs no bytes
  // of it but its kind, and a held hyphen is a known byte.
  void EndPiece() {
    Flush();
    aInPiece = false;
    piece = {};
  }
};

Unwrapper::Unwrapper(const TextConventions& conventions, const UnwrapOptions& options)
    : state_(std::make_unique<State>()) {
  if (conventions.encoding == Encoding::kUtf16Le || conventions.encoding == Encoding::kUtf16Be) {
    throw EEncodingError("UTF-16 text is not supported: convert it to UTF-8 first");
  }
  state_->conventions = conventions;
  state_->options = options;
}

Unwrapper::~Unwrapper() = default;

void Unwrapper::Feed(std::string_view piece, ByteSink& sink) {
  State& s = *state_;
  s.sink = &sink;
  s.piece = piece;
  s.runBegin = s.runEnd = 0;
  try {
    s.splitter.Feed(piece, [&s](const SplitLine& line) { s.TakeLine(line); });
  } catch (...) {
    s.piece = {};
    throw;
  }
  s.EndPiece();
}

void Unwrapper::Finish(ByteSink& sink) {
  State& s = *state_;
  s.sink = &sink;
  s.splitter.Finish([&s](const SplitLine& line) { s.TakeLine(line); });
  if (s.pending) {
    // The text ends with a line break: it stays.
    s.Resolve(BreakDecision::kKeep);
  }
  s.Flush();
}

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
