// Cuts a text handed over in pieces into lines, each with the line break that ends it, so that
// the automatic mode sees whole lines wherever the pieces were cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace linejoin {

enum class LineBreak : std::uint8_t { kNone, kLf, kCrLf, kCr };

inline std::string_view BreakBytes(LineBreak kind) noexcept {
  switch (kind) {
    case LineBreak::kLf:
      return "\n";
    case LineBreak::kCrLf:
      return "\r\n";
    case LineBreak::kCr:
      return "\r";
    case LineBreak::kNone:
      break;
  }
  return {};
}

// One line as the splitter hands it on. `inPiece` tells that `text` and its break lie in the
// piece being fed, at `offset`; otherwise the line was gathered from several pieces and `text`
// points into the splitter's own buffer, valid until the next call.
struct SplitLine {
  std::string_view text;
  LineBreak end = LineBreak::kNone;
  bool inPiece = false;
  std::size_t offset = 0;    // where `text` begins in the piece, when `inPiece`
  std::size_t breakEnd = 0;  // where the break ends in the piece, when `inPiece`
  bool fragment = false;     // a part of a line too long to hold whole; more of it follows
  bool continued = false;    // earlier parts of this line were handed on as fragments
};

class LineSplitter {
 public:
  // A line longer than this is handed on in fragments instead of being held whole.
  static constexpr std::size_t kLongestHeldLine = 1 << 16;

  // Calls `onLine(const SplitLine&)` for every line that ends within `piece`. `onLine` may
  // return how many bytes of the piece after the line it has taken itself (whole lines), which
  // are then passed over.
  template <class OnLine>
  void Feed(std::string_view piece, OnLine&& onLine);
  // The same, with the breaks found by `finder.Next(const char* from)`: the first CR or LF of the
  // piece at or after `from`, null where there is none.
  template <class OnLine, class Finder>
  void Feed(std::string_view piece, OnLine&& onLine, Finder& finder);
  // Hands on the last line, which no break ends.
  template <class OnLine>
  void Finish(OnLine&& onLine);

 private:
  std::string held_;        // the start of a line that began in an earlier piece
  bool crPending_ = false;  // `held_` ends with a CR whose follower is not yet known
  bool continued_ = false;  // fragments of the line being gathered were handed on
};

// Where the next CR or LF is, scanning each of the two with memchr at most once per byte.
class BreakFinder {
 public:
  BreakFinder(const char* begin, const char* end)
      : end_(end), cr_(Find(begin, '\r')), lf_(Find(begin, '\n')) {}

  const char* Next(const char* from) noexcept {
    if (cr_ != nullptr && cr_ < from) {
      cr_ = Find(from, '\r');
    }
    if (lf_ != nullptr && lf_ < from) {
      lf_ = Find(from, '\n');
    }
    if (cr_ == nullptr) {
      return lf_;
    }
    return lf_ == nullptr || cr_ < lf_ ? cr_ : lf_;
  }

 private:
  const char* Find(const char* from, char byte) const noexcept {
    if (from == end_) {
      return nullptr;  // also an empty piece, which may have no bytes at all
    }
    return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(end_ - from)));
  }
  const char* end_;
  const char* cr_;
  const char* lf_;
};

namespace split {

// What `onLine` returned: the bytes it took after the line, none where it returns nothing.
template <class OnLine>
std::size_t Taken(OnLine& onLine, const SplitLine& line) {
  if constexpr (std::is_void_v<std::invoke_result_t<OnLine&, const SplitLine&>>) {
    onLine(line);
    return 0;
  } else {
    return onLine(line);
  }
}

}  // namespace split

template <class OnLine>
void LineSplitter::Feed(std::string_view piece, OnLine&& onLine) {
  BreakFinder finder(piece.data(), piece.data() + piece.size());
  Feed(piece, onLine, finder);
}

template <class OnLine, class Finder>
void LineSplitter::Feed(std::string_view piece, OnLine&& onLine, Finder& finder) {
  const char* const begin = piece.data();
  const char* const end = begin + piece.size();
  const char* at = begin;
  if (crPending_ && at != end) {
    // The CR that ended the held line was the last byte of the previous piece.
    crPending_ = false;
    const bool lf = *at == '\n';
    at += lf ? 1 : 0;
    held_.pop_back();
    SplitLine line{held_, lf ? LineBreak::kCrLf : LineBreak::kCr, false, 0, 0, false, continued_};
    continued_ = false;
    at += split::Taken(onLine, line);
    held_.clear();
  }
  // Whether the next line lies whole in the piece, with no part of it held or handed on before:
  // all lines but the first, which is known here once rather than asked of the members each line.
  bool whole = held_.empty() && !continued_;
  while (at != end) {
    const char* brk = finder.Next(at);
    if (brk == nullptr) {
      break;
    }
    if (*brk == '\r' && brk + 1 == end) {
      held_.append(at, end);
      crPending_ = true;
      return;
    }
    const LineBreak kind = *brk == '\n'     ? LineBreak::kLf
                           : brk[1] == '\n' ? LineBreak::kCrLf
                                            : LineBreak::kCr;
    const char* next = brk + (kind == LineBreak::kCrLf ? 2 : 1);
    if (whole || held_.empty()) {
      SplitLine line{{at, static_cast<std::size_t>(brk - at)},
                     kind,
                     true,
                     static_cast<std::size_t>(at - begin),
                     static_cast<std::size_t>(next - begin),
                     false,
                     !whole && continued_};
      if (!whole) {
        continued_ = false;
        whole = true;
      }
      next += split::Taken(onLine, line);
    } else {
      held_.append(at, brk);
      SplitLine line{held_, kind, false, 0, 0, false, continued_};
      continued_ = false;
      next += split::Taken(onLine, line);
      held_.clear();
      whole = true;
    }
    at = next;
  }
  if (held_.empty() && static_cast<std::size_t>(end - at) > kLongestHeldLine) {
    // Handed on from the piece as the held copy would be: a line longer than a large piece is
    // then read at the speed of the piece, with no copy made of it.
    SplitLine line{
        {at, static_cast<std::size_t>(end - at)}, LineBreak::kNone, false, 0, 0, true, continued_};
    continued_ = true;
    onLine(line);
    return;
  }
  held_.append(at, end);
  if (held_.size() > kLongestHeldLine) {
    SplitLine line{held_, LineBreak::kNone, false, 0, 0, true, continued_};
    continued_ = true;
    onLine(line);
    held_.clear();
  }
}

template <class OnLine>
void LineSplitter::Finish(OnLine&& onLine) {
  if (crPending_) {
    crPending_ = false;
    held_.pop_back();
    SplitLine line{held_, LineBreak::kCr, false, 0, 0, false, continued_};
    onLine(line);
  } else if (!held_.empty() || continued_) {
    SplitLine line{held_, LineBreak::kNone, false, 0, 0, false, continued_};
    onLine(line);
  }
  held_.clear();
  continued_ = false;
}

}  // namespace linejoin
