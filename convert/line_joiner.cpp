// JoinLines: finds each CR with memchr and hands over unchanged stretches whole.
#include "convert/line_joiner.h"

#include <cstring>

namespace linejoin {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kSpace = ' ';

}  // namespace

void JoinLines(std::string_view text, ByteSink& sink) {
  const char* scan = text.data();
  const char* end = scan + text.size();
  // The output equals the input except at joined breaks and at a break that ends the text, so
  // bytes are handed over only where the two part: from `pending` up to such a break.
  const char* pending = scan;
  // Counts the bytes of a line up to and including its CR, but not the line's first byte when
  // that was read together with the break before it.
  std::size_t lineCount = 0;

  while (scan != end) {
    const auto* cr = static_cast<const char*>(std::memchr(scan, kCR, end - scan));
    if (cr == nullptr) {
      break;
    }
    lineCount += static_cast<std::size_t>(cr - scan) + 1;
    const char* next = cr + 1;
    // LF is the break's second byte; any other byte after a CR belongs to the next line, so a
    // bare CR never swallows text.
    if (next != end && *next == kLF) {
      ++next;
    }
    if (next == end) {
      end = cr;  // a break that ends the text is dropped
      break;
    }
    // `next` is the next line's first byte: it is decided on here and never counted.
    if (*next != kSpace && lineCount > kJoinThreshold) {
      sink.Put({pending, static_cast<std::size_t>(cr - pending)});
      sink.Put({&kSpace, 1});
      pending = next;
    }
    lineCount = 0;
    scan = next + 1;
  }
  if (pending != end) {
    sink.Put({pending, static_cast<std::size_t>(end - pending)});
  }
}

void JoinLines(TMemoryStream& source, ByteSink& sink) {
  JoinLines(source.Remaining(), sink);
  source.SetPosition(source.Size());
}

}  // namespace linejoin
