// make_wrapped_text BYTES FILE [prose|document]: writes wrapped test text for the whole-process
// benchmarks: e-book prose (the default), or a manual dumped to text with code, lists and tables.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "document_text.h"
#include "wrapped_text.h"

int main(int argc, char** argv) {
  const bool document = argc == 4 && std::strcmp(argv[3], "document") == 0;
  if ((argc != 3 && argc != 4) || (argc == 4 && !document && std::strcmp(argv[3], "prose") != 0)) {
    std::fputs("usage: make_wrapped_text BYTES FILE [prose|document]\n", stderr);
    return 2;
  }
  const std::size_t size = std::strtoull(argv[1], nullptr, 10);
  const std::string text =
      document ? linejoin::bench::DocumentText(size) : linejoin::bench::WrappedText(size);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out.good() ? 0 : 1;
}
