// Line bounds by memchr and memrchr over windows of the text, so that a text without CR (or
// without LF) costs no more than the distance to the next line break.
#include "convert/text/line_bounds.h"

#include <algorithm>
#include <cstring>

namespace linejoin {

namespace {

constexpr std::size_t kWindow = 4096;

// The first CR or LF in [from, size), or npos.
std::size_t FindBreakByte(std::string_view text, std::size_t from) noexcept {
  for (std::size_t begin = from; begin < text.size(); begin += kWindow) {
    const std::size_t size = std::min(kWindow, text.size() - begin);
    const char* const window = text.data() + begin;
    const auto* lf = static_cast<const char*>(std::memchr(window, '\n', size));
    const auto* cr = static_cast<const char*>(std::memchr(window, '\r', size));
    if (lf != nullptr || cr != nullptr) {
      const char* found = lf == nullptr ? cr : cr == nullptr ? lf : std::min(lf, cr);
      return static_cast<std::size_t>(found - text.data());
    }
  }
  return std::string_view::npos;
}

// The last CR or LF in [0, end), or npos.
std::size_t FindLastBreakByte(std::string_view text, std::size_t end) noexcept {
  while (end > 0) {
    const std::size_t begin = end > kWindow ? end - kWindow : 0;
    const char* const window = text.data() + begin;
    const auto* lf = static_cast<const char*>(::memrchr(window, '\n', end - begin));
    const auto* cr = static_cast<const char*>(::memrchr(window, '\r', end - begin));
    if (lf != nullptr || cr != nullptr) {
      const char* found = lf == nullptr ? cr : cr == nullptr ? lf : std::max(lf, cr);
      return static_cast<std::size_t>(found - text.data());
    }
    end = begin;
  }
  return std::string_view::npos;
}

}  // namespace

std::size_t NextLineStart(std::string_view text, std::size_t from) noexcept {
  const std::size_t at = FindBreakByte(text, from);
  if (at == std::string_view::npos) {
    return text.size();
  }
  const bool crLf = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
  return at + (crLf ? 2 : 1);
}

std::size_t PreviousLineStart(std::string_view text, std::size_t lineStart) noexcept {
  if (lineStart == 0) {
    return 0;
  }
  std::size_t breakStart = lineStart - 1;
  if (text[breakStart] == '\n' && breakStart > 0 && text[breakStart - 1] == '\r') {
    --breakStart;
  }
  const std::size_t at = FindLastBreakByte(text, breakStart);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::size_t LinesBack(std::string_view text, std::size_t lineStart, int count) noexcept {
  for (; count > 0 && lineStart > 0; --count) {
    lineStart = PreviousLineStart(text, lineStart);
  }
  return lineStart;
}

std::size_t LinesForward(std::string_view text, std::size_t lineStart, int count) noexcept {
  for (; count > 0 && lineStart < text.size(); --count) {
    lineStart = NextLineStart(text, lineStart);
  }
  return lineStart;
}

std::size_t LastBreakEnd(std::string_view text) noexcept {
  std::size_t end = text.size();
  if (end > 0 && text[end - 1] == '\r') {
    --end;  // an LF may follow it
  }
  const std::size_t at = FindLastBreakByte(text, end);
  return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace linejoin
