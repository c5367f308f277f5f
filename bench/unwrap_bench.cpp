// Throughput of the automatic mode in memory over 64 MiB of wrapped Russian text, in UTF-8 and in
// Windows-1251: the whole run, the analysis alone, and the unwrapping alone; the whole run also
// over a document with code, lists and tables between its paragraphs.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/unwrap/wrapped_texts.h"
#include "convert/unwrap/parallel_unwrapper.h"
#include "convert/unwrap/text_analysis.h"
#include "convert/unwrap/unwrap.h"
#include "convert/unwrap/unwrapper.h"
#include "cyrillic_text.h"
#include "document_text.h"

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

}  // namespace

BENCHMARK_MAIN();
