// unwrap_file FILE [THREADS]: the automatic mode over FILE held in memory, the analysis included,
// on one thread unless told, into memory; prints the output's size. A driver for profilers
// (`valgrind --tool=callgrind`, `perf record`) that leaves out the reading and writing threads.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "convert/text/byte_sink.h"
#include "convert/unwrap/unwrap.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fputs("usage: unwrap_file FILE [THREADS]\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream read;
  if (!(read << in.rdbuf())) {
    std::fprintf(stderr, "unwrap_file: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text = std::move(read).str();
  const std::size_t threads = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1;
  linejoin::StringSink sink;
  sink.Text().reserve(text.size() + text.size() / 8);
  linejoin::Unwrap(text, {}, sink, threads);
  std::printf("%zu\n", sink.Text().size());
  return 0;
}
