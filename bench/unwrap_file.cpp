// unwrap_file FILE [THREADS]: the automatic mode over FILE held in memory, the analysis included,
// on one thread unless told, into memory; prints the output's size. A driver for profilers
// (`valgrind --tool=callgrind`, `perf record`) that leaves out the reading and writing threads.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "convert/text/byte_sink.h"
#include "convert/unwrap/unwrap.h"

namespace {

// Lends all its memory as room, as the command line's output file lends its block.
class MemorySink final : public linejoin::ByteSink {
 public:
  explicit MemorySink(std::size_t size) : memory_(size) {
    LendRoom(memory_.data(), memory_.data() + memory_.size());
  }
  std::size_t Size() const { return static_cast<std::size_t>(RoomStart() - memory_.data()); }

 private:
  void Overflow(std::string_view) override { std::abort(); }  // never: the room is large enough
  std::vector<char> memory_;
};

}  // namespace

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
  MemorySink sink(2 * text.size() + 4096);
  linejoin::Unwrap(text, {}, sink, threads);
  std::printf("%zu\n", sink.Size());
  return 0;
}
