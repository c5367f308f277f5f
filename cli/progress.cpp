// Drawing and clearing the progress line.
#include "cli/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace linejoin::cli {

namespace {

// Carriage return, then erase to the end of the line.
constexpr std::string_view kClear = "\r\033[K";

std::string Bytes(double bytes) {
  static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  std::size_t unit = 0;
  while (bytes >= 1024 && unit + 1 < std::size(kUnits)) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
  return text;
}

}  // namespace

std::string ProgressText(const BatchProgress& progress) {
  const double seconds = std::chrono::duration<double>(progress.elapsed).count();
  const double rate = seconds > 0 ? static_cast<double>(progress.bytesDone) / seconds : 0;
  return std::to_string(progress.filesDone) + " of " + std::to_string(progress.filesTotal) +
         " files, " + Bytes(static_cast<double>(progress.bytesDone)) + ", " + Bytes(rate) + "/s";
}

ProgressLine::ProgressLine(int fd, bool wanted, std::chrono::milliseconds delay)
    : fd_(fd), terminal_(wanted && ::isatty(fd) == 1), delay_(delay) {}

ProgressLine::~ProgressLine() {
  Finish();
}

void ProgressLine::Update(const BatchProgress& progress) {
  if (!terminal_ || progress.elapsed < delay_) {
    return;
  }
  current_ = ProgressText(progress);
  // A line wider than the terminal would wrap, and '\r' would then redraw only its last part.
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 && current_.size() >= size.ws_col) {
    current_.resize(size.ws_col - 1U);
  }
  Write(std::string(kClear) + current_);
  shown_ = true;
}

void ProgressLine::Print(std::string_view line) {
  std::string text = shown_ ? std::string(kClear) : std::string();
  text.append(line);
  text += '\n';
  if (shown_) {
    text += current_;
  }
  Write(text);
}

void ProgressLine::Finish() {
  if (shown_) {
    Write(kClear);
    shown_ = false;
  }
}

// Progress and messages share the descriptor unbuffered, so their order on the screen is the
// order they were written in.
void ProgressLine::Write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;  // standard error is gone: there is nowhere left to say anything
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace linejoin::cli
