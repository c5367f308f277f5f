// Throughput of JoinLines into memory, and of the window's 128-byte writes against their floor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../tests/fixed/reference_joiner.h"
#include "convert/fixed/line_joiner.h"
#include "convert/run/conversion_run.h"
#include "wrapped_text.h"

namespace {

using linejoin::bench::WrappedText;

// Times the joiner in memory beside a simple reference model, then whole-file conversion beside
// bare writes of the same block size. The memory benchmarks share one text, built on the first
// call and kept for the process; the file benchmarks share an input on disk and overwrite one
// output file. Rates count input bytes, so runs over texts of different lengths can be compared.
const std::string& Text64MiB() {
  static const std::string text = WrappedText(64 << 20);
  return text;
}

// The joiner alone, into a sink that keeps every byte in memory.
void BM_JoinLines(benchmark::State& state) {
  const std::string& text = Text64MiB();
  linejoin::StringSink sink;
  // Room for the whole input is taken before the loop, so growing the string up to that size is
  // not timed.
  sink.Text().reserve(text.size());
  for (auto _ : state) {
    // Without this each pass would append to the last, and output_bytes would no longer be the
    // size of one result.
    sink.Text().clear();
    linejoin::JoinLines(text, sink);
    benchmark::DoNotOptimize(sink.Text().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["output_bytes"] = static_cast<double>(sink.Text().size());
}
BENCHMARK(BM_JoinLines)->Unit(benchmark::kMillisecond)->MinTime(2);

// The plain byte-at-a-time model, for scale.
void BM_ByteAtATimeModel(benchmark::State& state) {
  // An eighth of the shared text is enough for the slower model, since the rate is per byte.
  const std::string text = Text64MiB().substr(0, 8 << 20);
  std::size_t out = 0;
  for (auto _ : state) {
    out = linejoin::testing::ReferenceJoin(text).size();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["output_bytes"] = static_cast<double>(out);
}
BENCHMARK(BM_ByteAtATimeModel)->Unit(benchmark::kMillisecond);

// A 512 MiB wrapped text on disk, made once.
class FileFixture : public benchmark::Fixture {
 public:
  static const std::string& Input() {
    static const std::string name = [] {
      const char* dir = std::getenv("LINEJOIN_BENCH_DIR");
      const std::filesystem::path path =
          std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().c_str()) /
          "linejoin-bench-512m.txt";
      // A file of exactly 536870912 bytes is reused by later runs. Its content is not compared, so
      // delete it after changing WrappedText.
      if (!std::filesystem::exists(path) || std::filesystem::file_size(path) != (512u << 20)) {
        const std::string text = WrappedText(512u << 20);
        std::ofstream(path, std::ios::binary).write(text.data(), static_cast<long>(text.size()));
      }
      return path.string();
    }();
    return name;
  }
  static std::string Output() { return Input() + ".out"; }
};

// What the Start button does: ConvertTextFile with 128-byte blocks.
BENCHMARK_DEFINE_F(FileFixture, WindowConversion)(benchmark::State& state) {
  for (auto _ : state) {
    linejoin::ConvertTextFile(Input(), Output(), linejoin::OutputFile::kWindowBlockSize);
  }
  state.SetBytesProcessed(state.iterations() * (512 << 20));
  state.counters["output_bytes"] = static_cast<double>(std::filesystem::file_size(Output()));
}
// The count is fixed because a pass is long: three repetitions of three passes read 4.5 GiB in
// all, and only their aggregates are printed.
BENCHMARK_REGISTER_F(FileFixture, WindowConversion)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

// The floor those blocks set: the same number of bytes in plain 128-byte writes.
BENCHMARK_DEFINE_F(FileFixture, Plain128ByteWrites)(benchmark::State& state) {
  const std::size_t total = std::filesystem::file_size(Input());
  char block[128] = {};
  for (auto _ : state) {
    const int fd = ::open(Output().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // For 512 MiB this makes 4194304 calls; std::min shortens the last one when total is not a
    // multiple of 128.
    for (std::size_t done = 0; done < total; done += sizeof block) {
      benchmark::DoNotOptimize(::write(fd, block, std::min(sizeof block, total - done)));
    }
    ::close(fd);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(total));
}
// Keep these settings equal to those of WindowConversion, so that the two results stay comparable.
BENCHMARK_REGISTER_F(FileFixture, Plain128ByteWrites)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
