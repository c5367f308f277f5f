// The command line's conversions of whole files: either rule, into another file or in place.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

#include "convert/text/text_conventions.h"

namespace linejoin {

// How a conversion reads and writes its files: in pieces and blocks of `size` bytes, read ahead
// and written behind on threads of their own while it converts (`overlap`), or all on its own
// thread. Neither changes a byte of the output.
struct Buffering {
  static constexpr std::size_t kLargest = 1024 * 1024;
  std::size_t size = kLargest;
  bool overlap = true;
};

// What the conversions of one batch share while it runs.
struct BatchShared {
  explicit BatchShared(std::size_t analysesAtOnce)
      : analyses(static_cast<std::ptrdiff_t>(std::max<std::size_t>(analysesAtOnce, 1))) {}
  // Each byte as it is read for converting, so that progress shows how far a long file has come.
  std::atomic<std::uint64_t> bytesRead{0};
  // Turns to analyse a text in the automatic mode: the analysis is all computation, and each
  // holds its statistics (a fifth of a MiB) until it is done, so a batch runs only so many.
  std::counting_semaphore<> analyses;
};

// Which rule converts: the window's fixed rule, or the automatic mode with its overrides; and how.
struct ConversionMode {
  bool automatic = false;
  UnwrapOptions unwrap;
  std::size_t threads = 1;  // the automatic mode may unwrap one text on this many threads
  Buffering buffering{};
  BatchShared* shared = nullptr;  // the batch this conversion is one of, if any
};

// What one conversion read, wrote, found and did.
struct ConversionReport {
  std::uint64_t bytesRead = 0;
  std::uint64_t bytesWritten = 0;
  std::optional<TextConventions> conventions;  // the automatic mode only
  UnwrapStats stats;                           // the automatic mode only
  // The automatic mode only: the parts found, in order; `conventions` are the first's.
  std::vector<TextPart> parts;
};

// Converts `input` ("-" for standard input) into `output` ("-" for standard output). Raises the
// failures of the conversion run.
ConversionReport ConvertFile(const std::string& input, const std::string& output,
                             const ConversionMode& mode);

// Replaces `file` by its converted text; the original stays whole whatever fails.
ConversionReport ConvertInPlace(const std::string& file, const ConversionMode& mode);

// Closes standard output after a conversion wrote to it, so that a failure the system reports
// only then (a file system that notices at close) is not lost: raises EInOutError naming "-".
// Standard output already closed is no failure.
void CloseStandardOutput();

}  // namespace linejoin
