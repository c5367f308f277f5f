// Throughput of the automatic mode in memory over 64 MiB of wrapped Russian text, in UTF-8 and in
// Windows-1251: the whole run, the analysis alone, and the unwrapping alone; the whole run also
// over a document with code, lists and tables between its paragraphs, and on one thread over every
// shape of text in bench/text_shapes.h.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/unwrap/wrapped_texts.h"
#include "convert/unwrap/parallel_unwrapper.h"
#include "convert/unwrap/text_analysis.h"
#include "convert/unwrap/unwrap.h"
#include "convert/unwrap/unwrapper.h"
#include "cyrillic_text.h"
#include "document_text.h"
#include "text_shapes.h"

namespace {

// Range 0: UTF-8; 1: the same text in Windows-1251; 2: the document, in UTF-8.
const std::string& Text64MiB(std::int64_t kind) {
  static const std::string utf8 = linejoin::bench::CyrillicWrappedText(64 << 20);
  static const std::string windows1251 = linejoin::testing::ToCodePage(utf8, false);
  if (kind == 2) {
    static const std::string document = linejoin::bench::DocumentText(64 << 20);
    return document;
  }
  return kind == 0 ? utf8 : windows1251;
}

void Describe(benchmark::State& state, const std::string& text) {
  static constexpr const char* kLabels[] = {"UTF-8", "Windows-1251", "document, UTF-8"};
  state.SetLabel(kLabels[state.range(0)]);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Unwrap: the analysis, then the unwrapping on as many threads as help, into a sink that keeps
// every byte in memory. Measured by the wall clock, since the work is not on this thread alone.
void BM_Unwrap(benchmark::State& state) {
  const std::string& text = Text64MiB(state.range(0));
  linejoin::StringSink sink;
  sink.Text().reserve(text.size());
  linejoin::UnwrapReport report;
  for (auto _ : state) {
    sink.Text().clear();
    report = linejoin::Unwrap(text, {}, sink);
    benchmark::DoNotOptimize(sink.Text().data());
  }
  Describe(state, text);
  state.counters["output_bytes"] = static_cast<double>(sink.Text().size());
  state.counters["joined"] = static_cast<double>(report.stats.breaksJoined);
  state.counters["kept"] = static_cast<double>(report.stats.breaksKept);
  state.counters["width"] = static_cast<double>(report.conventions.width);
}
BENCHMARK(BM_Unwrap)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime();

// The analysis alone.
void BM_AnalyzeText(benchmark::State& state) {
  const std::string& text = Text64MiB(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(linejoin::AnalyzeText(text));
  }
  Describe(state, text);
}
BENCHMARK(BM_AnalyzeText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

// The Unwrapper alone, with the conventions found beforehand.
void BM_UnwrapperOnly(benchmark::State& state) {
  const std::string& text = Text64MiB(state.range(0));
  const linejoin::TextConventions conventions = linejoin::AnalyzeText(text);
  linejoin::StringSink sink;
  sink.Text().reserve(text.size());
  for (auto _ : state) {
    sink.Text().clear();
    linejoin::Unwrapper unwrapper(conventions, {});
    unwrapper.Feed(text, sink);
    unwrapper.Finish(sink);
    benchmark::DoNotOptimize(sink.Text().data());
  }
  Describe(state, text);
  state.counters["output_bytes"] = static_cast<double>(sink.Text().size());
}
BENCHMARK(BM_UnwrapperOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

// The unwrapping alone on 1 to 8 threads, over the UTF-8 text: how it scales.
void BM_ParallelUnwrapper(benchmark::State& state) {
  const std::string& text = Text64MiB(0);
  const linejoin::TextConventions conventions = linejoin::AnalyzeText(text);
  linejoin::StringSink sink;
  sink.Text().reserve(text.size());
  for (auto _ : state) {
    sink.Text().clear();
    linejoin::ParallelUnwrapper unwrapper(conventions, {},
                                          static_cast<std::size_t>(state.range(0)));
    unwrapper.Feed(text, sink);
    unwrapper.Finish(sink);
    benchmark::DoNotOptimize(sink.Text().data());
  }
  state.SetLabel(std::to_string(state.range(0)) + " threads");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParallelUnwrapper)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime();

// Keeps every byte in memory it lends as room, as the command line's output file lends its block:
// a Put is a copy without a call. Made once, of room for any output of a 64 MiB text.
class MemorySink final : public linejoin::ByteSink {
 public:
  explicit MemorySink(std::size_t size) : memory_(size) { Clear(); }
  void Clear() { LendRoom(memory_.data(), memory_.data() + memory_.size()); }
  std::size_t Size() const { return static_cast<std::size_t>(RoomStart() - memory_.data()); }

 private:
  void Overflow(std::string_view) override { std::abort(); }  // never: the room is large enough
  std::vector<char> memory_;
};

// Unwrap on one thread, the analysis included, over each shape of text, into memory lent as room.
void BM_UnwrapShape(benchmark::State& state) {
  const auto shape = static_cast<linejoin::bench::Shape>(state.range(0));
  const std::string& text = linejoin::bench::ShapeText(shape);
  MemorySink sink(2 * text.size() + 4096);
  linejoin::UnwrapReport report;
  for (auto _ : state) {
    sink.Clear();
    report = linejoin::Unwrap(text, {}, sink, 1);
    benchmark::DoNotOptimize(sink.Size());
  }
  state.SetLabel(linejoin::bench::kShapeNames[state.range(0)]);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["output_bytes"] = static_cast<double>(sink.Size());
  state.counters["joined"] = static_cast<double>(report.stats.breaksJoined);
  state.counters["kept"] = static_cast<double>(report.stats.breaksKept);
}
BENCHMARK(BM_UnwrapShape)
    ->DenseRange(0, static_cast<std::int64_t>(linejoin::bench::Shape::kCount) - 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);

// The same on one thread into a StringSink, which appends every Put: the sink of the earlier
// figures, beside the sink above.
void BM_UnwrapShapeStringSink(benchmark::State& state) {
  const auto shape = static_cast<linejoin::bench::Shape>(state.range(0));
  const std::string& text = linejoin::bench::ShapeText(shape);
  linejoin::StringSink sink;
  sink.Text().reserve(2 * text.size());
  for (auto _ : state) {
    sink.Text().clear();
    linejoin::Unwrap(text, {}, sink, 1);
    benchmark::DoNotOptimize(sink.Text().data());
  }
  state.SetLabel(linejoin::bench::kShapeNames[state.range(0)]);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["output_bytes"] = static_cast<double>(sink.Text().size());
}
BENCHMARK(BM_UnwrapShapeStringSink)
    ->DenseRange(0, static_cast<std::int64_t>(linejoin::bench::Shape::kCount) - 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);

}  // namespace

BENCHMARK_MAIN();
