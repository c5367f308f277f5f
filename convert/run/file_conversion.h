// The command line's conversions of whole files: either rule, into another file or in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "convert/text/text_conventions.h"

namespace linejoin {

// Which rule converts: the window's fixed rule, or the automatic mode with its overrides.
struct ConversionMode {
  bool automatic = false;
  UnwrapOptions unwrap;
  std::size_t threads = 1;  // the automatic mode may unwrap one text on this many threads
};

// What one conversion read, wrote, found and did.
struct ConversionReport {
  std::uint64_t bytesRead = 0;
  std::uint64_t bytesWritten = 0;
  std::optional<TextConventions> conventions;  // the automatic mode only
  UnwrapStats stats;                           // the automatic mode only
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
