// A progress line on standard error for runs that take a while, drawn only on a terminal.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "convert/run/batch_run.h"

namespace linejoin::cli {

// One line redrawn in place with '\r', shown once a run has lasted `delay`, and only when
// `wanted` and the file descriptor is a terminal; a pipe or a file gets nothing of it.
class ProgressLine {
 public:
  explicit ProgressLine(int fd, bool wanted = true,
                        std::chrono::milliseconds delay = std::chrono::seconds(1));
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Redraws the line with `progress`, once the delay has passed.
  void Update(const BatchProgress& progress);

  // Writes `line` and a newline to the descriptor, lifting the progress line off and putting it
  // back after, so neither garbles the other.
  void Print(std::string_view line);

  // Clears the progress line for good.
  void Finish();

 private:
  void Write(std::string_view text);

  int fd_;
  bool terminal_;
  std::chrono::milliseconds delay_;
  bool shown_ = false;
  std::string current_;
};

// "3 of 2000 files, 12.4 MiB, 48.0 MiB/s": what the progress line shows for `progress`.
std::string ProgressText(const BatchProgress& progress);

}  // namespace linejoin::cli
