// LineJoiner: finds each CR with memchr and hands over unchanged stretches whole.
#include "convert/fixed/line_joiner.h"

#include <cstring>

namespace linejoin {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kSpace = ' ';
constexpr char kCRLF[] = {kCR, kLF};

}  // namespace

void LineJoiner::DecideHeldBreak(char first, ByteSink& sink) {
  // The held break's bytes were in an earlier piece, so they are handed over from here.
  if (first != kSpace && lineCount_ > kJoinThreshold) {
    sink.Put({&kSpace, 1});
  } else {
    sink.Put({kCRLF, open_ == Open::kAfterCRLF ? 2u : 1u});
  }
  open_ = Open::kLine;
  lineCount_ = 0;
}

void LineJoiner::Feed(std::string_view piece, ByteSink& sink) {
  const char* scan = piece.data();
  const char* end = scan + piece.size();
  if (scan == end) {
    return;
  }
  if (open_ == Open::kAfterCR && *scan == kLF) {
    open_ = Open::kAfterCRLF;
    if (++scan == end) {
      return;
    }
  }
  // The output equals the input except at joined breaks and at a break left open at the end of
  // the piece, so bytes are handed over only where the two part: from `pending` up to such a
  // break.
  const char* pending = scan;
  if (open_ != Open::kLine) {
    // `scan` is the next line's first byte: it is decided on here and never counted.
    DecideHeldBreak(*scan, sink);
    ++scan;
  }
  while (scan < end) {
    const auto* cr = static_cast<const char*>(std::memchr(scan, kCR, end - scan));
    if (cr == nullptr) {
      lineCount_ += static_cast<std::size_t>(end - scan);
      break;
    }
    lineCount_ += static_cast<std::size_t>(cr - scan) + 1;
    const char* next = cr + 1;
    // LF is the break's second byte; any other byte after a CR belongs to the next line, so a
    // bare CR never swallows text.
    if (next != end && *next == kLF) {
      ++next;
    }
    if (next == end) {
      // The break waits for the next piece, or for Finish, which drops it.
      open_ = next - cr == 2 ? Open::kAfterCRLF : Open::kAfterCR;
      end = cr;
      break;
    }
    if (*next != kSpace && lineCount_ > kJoinThreshold) {
      sink.Put({pending, static_cast<std::size_t>(cr - pending)});
      sink.Put({&kSpace, 1});
      pending = next;
    }
    lineCount_ = 0;
    scan = next + 1;
  }
  if (pending < end) {
    sink.Put({pending, static_cast<std::size_t>(end - pending)});
  }
}

void LineJoiner::Finish(ByteSink&) {
  open_ = Open::kLine;
  lineCount_ = 0;
}

void JoinLines(std::string_view text, ByteSink& sink) {
  LineJoiner joiner;
  joiner.Feed(text, sink);
  joiner.Finish(sink);
}

}  // namespace linejoin
