// make_wrapped_text BYTES FILE: writes wrapped test text for the whole-process benchmarks.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "wrapped_text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_wrapped_text BYTES FILE\n", stderr);
    return 2;
  }
  const std::string text = linejoin::bench::WrappedText(std::strtoull(argv[1], nullptr, 10));
  std::ofstream out(argv[2], std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out.good() ? 0 : 1;
}
