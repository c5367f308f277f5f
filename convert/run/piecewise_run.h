// A conversion through one reused buffer: read a piece, convert it, write it, carry the state on.
#pragma once

#include <cstddef>
#include <functional>

#include "convert/io/input_reader.h"
#include "convert/io/output_file.h"
#include "convert/run/file_conversion.h"

namespace linejoin {

// The size of a piece read at a time.
inline constexpr std::size_t kPieceSize = Buffering::kLargest;
// How much of an input that cannot be read twice the automatic mode analyses before it converts.
inline constexpr std::size_t kLeadSize = 6 * 1024 * 1024;

// Converts `input` into `output` by `mode`, in pieces of at most `pieceSize` bytes, in memory that
// does not grow with the input; a regular file is read ahead on a thread of its own where
// `mode.buffering` says so and the system gives one. The automatic mode first analyses the input as
// far as its statistics go (where it cannot be read twice, in a lead of at most `leadSize` bytes)
// and counts the line endings while it converts. `openOutput` is called just before the first byte
// could be written, after the analysis, so that an input the automatic mode refuses (or fails to
// read while analysing) leaves the output as it was. Failures of the input (EReadError) and of the
// output pass through; the output keeps what it was given and stays open.
ConversionReport RunPiecewise(
    InputReader& input, OutputFile& output, const ConversionMode& mode,
    std::size_t pieceSize = kPieceSize, std::size_t leadSize = kLeadSize,
    const std::function<void()>& openOutput = [] {});

}  // namespace linejoin
