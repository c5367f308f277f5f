// RunPiecewise: the fixed rule and the automatic mode over pieces of one buffer.
#include "convert/run/piecewise_run.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "convert/fixed/line_joiner.h"
#include "convert/io/io_buffer.h"
#include "convert/io/pipe_capacity.h"
#include "convert/io/read_ahead.h"
#include "convert/unwrap/parallel_unwrapper.h"
#include "convert/unwrap/parted_unwrapper.h"
#include "convert/unwrap/text_analysis.h"

namespace linejoin {

namespace {

// Where the pieces are read into: made only once a piece is read on this thread.
class PieceBuffer {
 public:
  explicit PieceBuffer(std::size_t size) : size_(size) {}
  char* Data() {
    if (!buffer_) {
      buffer_.emplace(size_);
    }
    return buffer_->Data();
  }
  std::size_t Size() const noexcept { return size_; }

 private:
  std::size_t size_;
  std::optional<IoBuffer> buffer_;
};

// Counts what a conversion has read: into its report, and into the shared counter if any.
struct ReadCount {
  std::uint64_t& total;
  std::atomic<std::uint64_t>* shared;
  void Add(std::size_t bytes) const {
    total += bytes;
    if (shared != nullptr) {
      shared->fetch_add(bytes, std::memory_order_relaxed);
    }
  }
};

// Starts reading `input` ahead into `ahead` on a thread of its own, where there is reason to and
// a thread to be had.
void StartReadAhead(std::optional<ReadAhead>& ahead, InputReader& input, std::size_t size,
                    bool overlap) {
  if (overlap && input.CanRewind()) {
    try {
      ahead.emplace(input, size);
    } catch (const std::system_error&) {
      // No thread to be had: the pieces are read on this one, which comes out the same.
    }
  }
}

// Feeds the rest of `input` to `transform`, counting the bytes read. A regular file is read
// ahead on a thread of its own where `overlap` says so, so that reading it overlaps the
// converting; anything else may block in a read for as long as its writer likes, and is read
// here.
void FeedRest(InputReader& input, PieceBuffer& buffer, bool overlap, TextTransform& transform,
              ByteSink& sink, const ReadCount& count) {
  std::optional<ReadAhead> ahead;
  StartReadAhead(ahead, input, buffer.Size(), overlap);
  if (ahead) {
    for (std::string_view piece = ahead->Next(); !piece.empty(); piece = ahead->Next()) {
      transform.Feed(piece, sink);
      count.Add(piece.size());
    }
    return;
  }
  while (const std::size_t got = input.Read(buffer.Data(), buffer.Size())) {
    transform.Feed({buffer.Data(), got}, sink);
    count.Add(got);
  }
}

// Opens the output, converts the lead already read and the rest of `input` into it, and counts
// the bytes read and written.
void ConvertRest(InputReader& input, OutputFile& output, std::string& lead, PieceBuffer& buffer,
                 const ConversionMode& mode, const std::function<void()>& openOutput,
                 TextTransform& transform, ConversionReport& report) {
  openOutput();
  const std::uint64_t writtenBefore = output.BytesPut();
  const ReadCount count{report.bytesRead, mode.shared ? &mode.shared->bytesRead : nullptr};
  transform.Feed(lead, output);
  count.Add(lead.size());
  std::string().swap(lead);
  FeedRest(input, buffer, mode.buffering.overlap, transform, output, count);
  transform.Finish(output);
  report.bytesWritten = output.BytesPut() - writtenBefore;
}

// One of a batch's turns to analyse a text, held for as long as this lives.
class AnalysisTurn {
 public:
  explicit AnalysisTurn(BatchShared* shared) : shared_(shared) {
    if (shared_ != nullptr) {
      shared_->analyses.acquire();
    }
  }
  ~AnalysisTurn() {
    if (shared_ != nullptr) {
      shared_->analyses.release();
    }
  }
  AnalysisTurn(const AnalysisTurn&) = delete;
  AnalysisTurn& operator=(const AnalysisTurn&) = delete;

 private:
  BatchShared* shared_;
};

// The conventions of `input`, read as far as the analysis's statistics go: from the start again
// where the input can be rewound, else kept in `lead` (at most `leadSize` bytes) to be converted
// first. Its statistics are let go before the text is converted.
std::vector<TextPart> Analyse(InputReader& input, std::string& lead, PieceBuffer& buffer,
                              std::size_t leadSize, const UnwrapOptions& overrides) {
  TextAnalyzer analyzer;
  // The analysis reads only as far as its statistics go; the line endings of the rest are
  // counted by the Unwrapper as it converts.
  if (input.CanRewind()) {
    while (!analyzer.HasStatistics()) {
      const std::size_t got = input.Read(buffer.Data(), buffer.Size());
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
      lead.resize(std::min(leadSize, before + buffer.Size()));
      const std::size_t got = input.Read(lead.data() + before, lead.size() - before);
      lead.resize(before + got);
      if (got == 0) {
        break;
      }
      analyzer.Feed(std::string_view(lead).substr(before));
    }
  }
  return analyzer.Parts(overrides);
}

}  // namespace

ConversionReport RunPiecewise(InputReader& input, OutputFile& output, const ConversionMode& mode,
                              std::size_t pieceSize, std::size_t leadSize,
                              const std::function<void()>& openOutput) {
  PieceBuffer buffer(std::max<std::size_t>(pieceSize, 1));
  ConversionReport report;
  // A pipe's writer fills the next piece while this one is converted.
  MakeRoomInPipe(input.Descriptor(), buffer.Size());

  std::string lead;
  if (!mode.automatic) {
    LineJoiner joiner;
    ConvertRest(input, output, lead, buffer, mode, openOutput, joiner, report);
    return report;
  }

  {
    const AnalysisTurn turn(mode.shared);
    report.parts = Analyse(input, lead, buffer, leadSize, mode.unwrap);
  }
  report.conventions = report.parts.front().conventions;
  const std::size_t threads = std::max<std::size_t>(mode.threads, 1);
  PartedUnwrapper unwrapper(report.parts, mode.unwrap, threads,
                            PartSizeForPieces(buffer.Size(), threads));
  ConvertRest(input, output, lead, buffer, mode, openOutput, unwrapper, report);
  report.stats = unwrapper.Stats();
  report.parts = unwrapper.Parts();
  report.conventions->lineEnding = report.stats.lineEnding;
  for (TextPart& part : report.parts) {
    part.conventions.lineEnding = report.stats.lineEnding;
  }
  return report;
}

}  // namespace linejoin
