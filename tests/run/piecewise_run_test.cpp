// RunPiecewise and the streamed ConvertFile against the whole-buffer run, and their failures.
#include "convert/run/piecewise_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "../../bench/wrapped_text.h"
#include "convert/failures/failures.h"
#include "convert/fixed/line_joiner.h"
#include "convert/run/conversion_run.h"
#include "convert/run/file_conversion.h"
#include "convert/unwrap/text_analysis.h"
#include "convert/unwrap/unwrap.h"
#include "convert/unwrap/unwrapper.h"
#include "support/random_text.h"
#include "support/test_support.h"
#include "unwrap/text_parts.h"

namespace linejoin {
namespace {

using testing::RandomText;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr std::size_t kPieceSizes[] = {1, 2, 3, 7, 4096};

// Streams the file `in` into `out` in pieces of `pieceSize`, through blocks of `blockSize`.
ConversionReport Stream(const std::string& in, const std::string& out, std::size_t pieceSize,
                        const ConversionMode& mode = {}, std::size_t blockSize = 5) {
  InputReader reader = InputReader::Open(in);
  OutputFile output(out, blockSize, WriteStyle::kCommandLine);
  output.Rewrite();
  const ConversionReport report = RunPiecewise(reader, output, mode, pieceSize);
  output.Close();
  return report;
}

TEST(RunPiecewise, WritesTheWholeBufferRunsBytesForEveryPieceSize) {
  TempDir dir;
  const std::string in = dir.File("in.txt");
  std::mt19937 random(20261224);
  for (int i = 0; i < 60; ++i) {
    std::string text = RandomText(random, 200);
    if (i % 2 == 0) {
      text += "\xc3\xa9\xe2\x80\x94";  // UTF-8 characters of two and three bytes
    }
    WriteFile(in, text);
    ConvertTextFile(in, dir.File("whole.txt"));
    const std::string whole = ReadFile(dir.File("whole.txt"));
    for (const std::size_t size : kPieceSizes) {
      const ConversionReport report = Stream(in, dir.File("streamed.txt"), size);
      ASSERT_EQ(ReadFile(dir.File("streamed.txt")), whole)
          << "input #" << i << ", pieces of " << size;
      ASSERT_EQ(report.bytesRead, text.size());
      ASSERT_EQ(report.bytesWritten, whole.size());
    }
  }
}

// What the automatic mode's whole-text form makes of `text`.
UnwrapReport UnwrapWhole(const std::string& text, const UnwrapOptions& options,
                         std::string& output) {
  StringSink sink;
  const UnwrapReport report = Unwrap(text, options, sink);
  output = sink.Text();
  return report;
}

// Texts for the automatic mode: random bytes that matter, and wrapped paragraphs it can read.
std::vector<std::string> AutomaticTexts() {
  std::mt19937 random(20261225);
  std::vector<std::string> texts;
  for (int i = 0; i < 10; ++i) {
    texts.push_back(RandomText(random, 200));
  }
  texts.push_back(bench::WrappedText(20000));
  std::string unix = bench::WrappedText(20000);
  std::erase(unix, '\r');
  texts.push_back(unix);
  // Two parts wrapped at different widths, each read by its own.
  texts.push_back(testing::TwoPartText(testing::FlushProse(testing::EnglishWords(), 40, 1, 60),
                                       testing::FlushProse(testing::EnglishWords(), 40, 2, 80))
                      .wrapped);
  return texts;
}

TEST(RunPiecewise, AutomaticModeFromAFileMatchesTheWholeTextForm) {
  TempDir dir;
  const std::string in = dir.File("in.txt");
  ConversionMode widthGiven{true, {}};
  widthGiven.unwrap.width = 72;
  ConversionMode onThreads{true, {}};
  onThreads.threads = 4;
  for (const ConversionMode& mode : {ConversionMode{true, {}}, widthGiven, onThreads}) {
    for (const std::string& text : AutomaticTexts()) {
      WriteFile(in, text);
      std::string expected;
      const UnwrapReport whole = UnwrapWhole(text, mode.unwrap, expected);
      for (const std::size_t size : kPieceSizes) {
        const ConversionReport report = Stream(in, dir.File("out.txt"), size, mode);
        ASSERT_EQ(ReadFile(dir.File("out.txt")), expected) << "pieces of " << size;
        ASSERT_TRUE(report.conventions.has_value());
        EXPECT_EQ(*report.conventions, whole.conventions);
        EXPECT_EQ(report.parts, whole.parts);
        EXPECT_EQ(report.stats.breaksJoined, whole.stats.breaksJoined);
        EXPECT_EQ(report.stats.breaksKept, whole.stats.breaksKept);
      }
    }
  }
}

// Writes `text` into a pipe from a thread of its own; the read end is Reader().
class PipeFeeder {
 public:
  explicit PipeFeeder(std::string text) : text_(std::move(text)) {
    EXPECT_EQ(::pipe(ends_), 0);
    thread_ = std::thread([this] {
      for (std::size_t at = 0; at < text_.size();) {
        const ssize_t n = ::write(ends_[1], text_.data() + at, text_.size() - at);
        if (n <= 0) {
          break;
        }
        at += static_cast<std::size_t>(n);
      }
      ::close(ends_[1]);
    });
  }
  ~PipeFeeder() {
    thread_.join();
    ::close(ends_[0]);
  }
  int Reader() const { return ends_[0]; }

 private:
  std::string text_;
  int ends_[2] = {-1, -1};
  std::thread thread_;
};

TEST(RunPiecewise, AutomaticModeFromAPipeAnalysesALeadAndConvertsTheRest) {
  TempDir dir;
  const ConversionMode mode{true, {}};
  const std::string text = bench::WrappedText(200000);
  for (const std::size_t lead : {std::size_t{4096}, kLeadSize}) {
    SCOPED_TRACE(lead);
    // What the conventions of the lead alone make of the whole text.
    const TextConventions conventions = AnalyzeText(text.substr(0, lead), mode.unwrap);
    StringSink expected;
    Unwrapper unwrapper(conventions, mode.unwrap);
    unwrapper.Feed(text, expected);
    unwrapper.Finish(expected);

    PipeFeeder feeder(text);
    InputReader reader = InputReader::Borrow(feeder.Reader(), "-");
    EXPECT_FALSE(reader.CanRewind());
    OutputFile output(dir.File("out.txt"), 4096, WriteStyle::kCommandLine);
    output.Rewrite();
    const ConversionReport report = RunPiecewise(reader, output, mode, 777, lead);
    output.Close();
    EXPECT_EQ(ReadFile(dir.File("out.txt")), expected.Text());
    EXPECT_EQ(report.conventions, conventions);
    EXPECT_EQ(report.bytesRead, text.size());
  }
}

// The parts of a text read from a pipe are found in its lead, as in the whole text.
TEST(RunPiecewise, AutomaticModeFromAPipeReadsATextOfTwoPartsAsTheWholeTextForm) {
  TempDir dir;
  const std::string text =
      testing::TwoPartText(testing::FlushProse(testing::EnglishWords(), 40, 1, 80),
                           testing::FlushProse(testing::EnglishWords(), 40, 2, 60))
          .wrapped;
  ConversionMode onThreads{true, {}};
  onThreads.threads = 3;
  for (const ConversionMode& mode : {ConversionMode{true, {}}, onThreads}) {
    std::string expected;
    const UnwrapReport whole = UnwrapWhole(text, mode.unwrap, expected);
    ASSERT_EQ(whole.parts.size(), 2u);
    PipeFeeder feeder(text);
    InputReader reader = InputReader::Borrow(feeder.Reader(), "-");
    OutputFile output(dir.File("out.txt"), 4096, WriteStyle::kCommandLine);
    output.Rewrite();
    const ConversionReport report = RunPiecewise(reader, output, mode, 777);
    output.Close();
    EXPECT_EQ(ReadFile(dir.File("out.txt")), expected);
    EXPECT_EQ(report.parts, whole.parts);
  }
}

// The modes a batch's buffering is tried with: both rules, the automatic mode on one thread and
// on several.
std::vector<ConversionMode> BatchModes() {
  ConversionMode automatic{true, {}};
  ConversionMode parallel{true, {}};
  parallel.threads = 4;
  return {ConversionMode{}, automatic, parallel};
}

TEST(ConvertFile, ABatchsBufferingChangesNoByteAndCountsWhatItReads) {
  TempDir dir;
  const std::string in = dir.File("in.txt");
  const std::string text = bench::WrappedText(3 << 20);
  WriteFile(in, text);
  const Buffering buffers[] = {{Buffering::kLargest, false}, {16 << 10, false}, {4096, true}};
  for (const ConversionMode& base : BatchModes()) {
    SCOPED_TRACE(base.automatic ? base.threads : 0);
    ConvertFile(in, dir.File("alone.txt"), base);
    for (const Buffering& buffering : buffers) {
      SCOPED_TRACE(buffering.size);
      BatchShared shared(2);
      ConversionMode mode = base;
      mode.buffering = buffering;
      mode.shared = &shared;
      const ConversionReport report = ConvertFile(in, dir.File("batch.txt"), mode);
      ASSERT_EQ(ReadFile(dir.File("batch.txt")), ReadFile(dir.File("alone.txt")));
      EXPECT_EQ(shared.bytesRead.load(), text.size());
      EXPECT_EQ(report.bytesRead, text.size());
    }
  }
}

// Where the system gives no thread, reading ahead, writing behind and unwrapping on several
// threads all fall back to the converting thread, with the same output.
[[noreturn]] void ConvertWithoutNewThreads(const std::string& in, const std::string& out,
                                           const std::vector<std::string>& expected) {
  if (!testing::ForbidNewThreads()) {
    std::_Exit(77);
  }
  const std::vector<ConversionMode> modes = BatchModes();
  for (std::size_t i = 0; i < modes.size(); ++i) {
    ConvertFile(in, out, modes[i]);
    if (ReadFile(out) != expected[i]) {
      std::_Exit(static_cast<int>(i) + 1);
    }
  }
  std::_Exit(0);
}

TEST(ConvertFile, ConvertsTheSameWithoutAThreadToBeHad) {
  TempDir dir;
  ::chmod(dir.Path().c_str(), 0777);  // the child may run as another user
  const std::string in = dir.File("in.txt");
  WriteFile(in, bench::WrappedText(3 << 20));
  std::vector<std::string> expected;
  for (const ConversionMode& mode : BatchModes()) {
    ConvertFile(in, dir.File("expected.txt"), mode);
    expected.push_back(ReadFile(dir.File("expected.txt")));
  }
  EXPECT_EXIT(ConvertWithoutNewThreads(in, dir.File("out.txt"), expected),
              ::testing::ExitedWithCode(0), "");
}

// Reads a FIFO, cuts `input` short after the first bytes arrive, then reads on to the end.
TEST(ConvertFile, AnInputCutShortPartWayStopsTheRunAndKeepsWhatWasWritten) {
  TempDir dir;
  const std::string in = dir.File("in.txt");
  const std::string fifo = dir.File("out.fifo");
  std::string text;
  while (text.size() < (32u << 20)) {
    text += std::string(70, 'w') + "\r\n";
  }
  WriteFile(in, text);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char block[65536];
    ssize_t n = ::read(fd, block, sizeof block);
    // More than the blocks and the piece in flight can hold are still unread now.
    EXPECT_EQ(::truncate(in.c_str(), 16 << 20), 0);
    while (n > 0) {
      received.append(block, static_cast<std::size_t>(n));
      n = ::read(fd, block, sizeof block);
    }
    ::close(fd);
  });
  try {
    ConvertFile(in, fifo, {});
    ADD_FAILURE() << "the short input was not noticed";
  } catch (const EReadError& failure) {
    EXPECT_STREQ(failure.what(), "Stream read error");
    EXPECT_EQ(failure.FileName(), in);
  }
  reader.join();  // ends only once the output is closed
  StringSink whole;
  JoinLines(text, whole);
  EXPECT_GT(received.size(), 0u);
  EXPECT_EQ(received, whole.Text().substr(0, received.size()));
}

TEST(ConvertFile, AReadErrorNamesTheInputAndTheSystemsReason) {
  TempDir dir;
  // Reading a process's own memory at address 0 fails with EIO.
  try {
    ConvertFile("/proc/self/mem", dir.File("out.txt"), {});
    ADD_FAILURE() << "no failure";
  } catch (const EReadError& failure) {
    EXPECT_STREQ(failure.what(), "Stream read error");
    EXPECT_EQ(failure.FileName(), "/proc/self/mem");
    EXPECT_EQ(failure.SystemError(), EIO);
  }
  EXPECT_EQ(ReadFile(dir.File("out.txt")), "");
}

TEST(ConvertFile, ConvertsInputsOfTwoGibibytesAndMore) {
  TempDir dir;
  const std::string huge = dir.File("huge.txt");
  const std::string tail = std::string(65, 'w') + "\r\nend\r\n";
  WriteFile(huge, "");
  // Sparse: costs no disk; the text at its end is joined after 2 GiB of NUL bytes.
  ASSERT_EQ(::truncate(huge.c_str(), (std::int64_t{1} << 31) + 5), 0);
  const int fd = ::open(huge.c_str(), O_WRONLY | O_APPEND);
  ASSERT_EQ(::write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
  ::close(fd);
  const ConversionReport report = ConvertFile(huge, "/dev/null", {});
  EXPECT_EQ(report.bytesRead, (std::uint64_t{1} << 31) + 5 + tail.size());
  EXPECT_EQ(report.bytesWritten, report.bytesRead - 3);  // one break joined, one dropped
}

}  // namespace
}  // namespace linejoin
