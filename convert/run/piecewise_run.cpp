// RunPiecewise: the fixed rule and the automatic mode over pieces of one buffer.
#include "convert/run/piecewise_run.h"

#include <algorithm>
#include <memory>
#include <string>

#include "convert/fixed/line_joiner.h"
#include "convert/io/io_buffer.h"
#include "convert/io/read_ahead.h"
#include "convert/unwrap/parallel_unwrapper.h"
#include "convert/unwrap/text_analysis.h"
#include "convert/unwrap/unwrapper.h"

namespace linejoin {

namespace {

// Feeds the rest of `input` to `transform`; returns the bytes read. A regular file is read ahead
// on a thread of its own, so that reading it overlaps the converting; anything else may block in
// a read for as long as its writer likes, and is read here.
std::uint64_t FeedRest(InputReader& input, char* buffer, std::size_t size, TextTransform& transform,
                       ByteSink& sink) {
  std::uint64_t total = 0;
  if (input.CanRewind()) {
    ReadAhead ahead(input, size);
    for (std::string_view piece = ahead.Next(); !piece.empty(); piece = ahead.Next()) {
      transform.Feed(piece, sink);
      total += piece.size();
    }
    return total;
  }
  while (const std::size_t got = input.Read(buffer, size)) {
    transform.Feed({buffer, got}, sink);
    total += got;
  }
  return total;
}

// Opens the output, converts the lead already read and the rest of `input` into it, and counts
// the bytes read and written.
void ConvertRest(InputReader& input, OutputFile& output, std::string& lead, char* buffer,
                 std::size_t pieceSize, const std::function<void()>& openOutput,
                 TextTransform& transform, ConversionReport& report) {
  openOutput();
  const std::uint64_t writtenBefore = output.BytesPut();
  transform.Feed(lead, output);
  report.bytesRead = lead.size();
  std::string().swap(lead);
  report.bytesRead += FeedRest(input, buffer, pieceSize, transform, output);
  transform.Finish(output);
  report.bytesWritten = output.BytesPut() - writtenBefore;
}

}  // namespace

ConversionReport RunPiecewise(InputReader& input, OutputFile& output, const ConversionMode& mode,
                              std::size_t pieceSize, std::size_t leadSize,
                              const std::function<void()>& openOutput) {
  pieceSize = std::max<std::size_t>(pieceSize, 1);
  const IoBuffer buffer(pieceSize);
  ConversionReport report;

  std::string lead;
  if (!mode.automatic) {
    LineJoiner joiner;
    ConvertRest(input, output, lead, buffer.Data(), pieceSize, openOutput, joiner, report);
    return report;
  }

  TextAnalyzer analyzer;
  // The analysis reads only as far as its statistics go; the line endings of the rest are
  // counted by the Unwrapper as it converts.
  if (input.CanRewind()) {
    while (!analyzer.HasStatistics()) {
      const std::size_t got = input.Read(buffer.Data(), pieceSize);
      if (got == 0) {
        break;
      }
      analyzer.Feed({buffer.Data(), got});
    }
    input.Rewind();
  } else {
    // Read straight into the lead, which never grows past leadSize.
    lead.reserve(leadSize);
    while (lead.size() < leadSize && !analyzer.HasStatistics()) {
      const std::size_t before = lead.size();
      lead.resize(std::min(leadSize, before + pieceSize));
      const std::size_t got = input.Read(lead.data() + before, lead.size() - before);
      lead.resize(before + got);
      if (got == 0) {
        break;
      }
      analyzer.Feed(std::string_view(lead).substr(before));
    }
  }
  report.conventions = analyzer.Result(mode.unwrap);
  if (mode.threads > 1) {
    ParallelUnwrapper unwrapper(*report.conventions, mode.unwrap, mode.threads);
    ConvertRest(input, output, lead, buffer.Data(), pieceSize, openOutput, unwrapper, report);
    report.stats = unwrapper.Stats();
  } else {
    Unwrapper unwrapper(*report.conventions, mode.unwrap);
    ConvertRest(input, output, lead, buffer.Data(), pieceSize, openOutput, unwrapper, report);
    report.stats = unwrapper.Stats();
  }
  report.conventions->lineEnding = report.stats.lineEnding;
  return report;
}

}  // namespace linejoin
