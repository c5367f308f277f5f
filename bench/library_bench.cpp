// The library's Unwrap over the 64 MiB of wrapped Russian text of unwrap_bench, as a caller of
// the library makes it: a new string each time, and into a Sink. The floor the Python module's
// unwrap is measured against (bench/python_speed.py, which hands over the same text in the file
// named by LINEJOIN_BENCH_TEXT, so that it need not be made again for each run).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "cyrillic_text.h"
#include "linejoin/linejoin.h"

namespace {

std::string ReadOrMakeText() {
  if (const char* file = std::getenv("LINEJOIN_BENCH_TEXT")) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  return linejoin::bench::CyrillicWrappedText(64 << 20);
}

const std::string& Text64MiB() {
  static const std::string text = ReadOrMakeText();
  return text;
}

void Describe(benchmark::State& state, std::size_t outputBytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Text64MiB().size()));
  state.counters["input_bytes"] = static_cast<double>(Text64MiB().size());
  state.counters["output_bytes"] = static_cast<double>(outputBytes);
}

// std::string Unwrap(text): the converted text in a string made for it.
void BM_LibraryUnwrap(benchmark::State& state) {
  std::size_t outputBytes = 0;
  for (auto _ : state) {
    const std::string converted = linejoin::Unwrap(Text64MiB());
    outputBytes = converted.size();
    benchmark::DoNotOptimize(converted.data());
  }
  Describe(state, outputBytes);
}
BENCHMARK(BM_LibraryUnwrap)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// Unwrap(text, sink) into a sink that appends to a string made as large as the input, as the
// Python module's sink is.
class ReservedSink final : public linejoin::Sink {
 public:
  explicit ReservedSink(std::size_t size) { text_.reserve(size); }
  void Write(std::string_view bytes) override { text_.append(bytes); }
  const std::string& Text() const noexcept { return text_; }

 private:
  std::string text_;
};

void BM_LibraryUnwrapIntoSink(benchmark::State& state) {
  std::size_t outputBytes = 0;
  for (auto _ : state) {
    ReservedSink sink(Text64MiB().size());
    linejoin::Unwrap(Text64MiB(), sink);
    outputBytes = sink.Text().size();
    benchmark::DoNotOptimize(sink.Text().data());
  }
  Describe(state, outputBytes);
}
BENCHMARK(BM_LibraryUnwrapIntoSink)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
