// make_wrapped_text BYTES FILE [prose|document|russian]: writes wrapped test text for the
// whole-process benchmarks: e-book prose (the default), a manual dumped to text with code, lists
// and tables, or the Russian prose of the automatic mode's benchmarks in memory.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

#include "cyrillic_text.h"
#include "document_text.h"
#include "wrapped_text.h"

int main(int argc, char** argv) {
  const std::string_view kind = argc == 4 ? argv[3] : "prose";
  if ((argc != 3 && argc != 4) || (kind != "prose" && kind != "document" && kind != "russian")) {
    std::fputs("usage: make_wrapped_text BYTES FILE [prose|document|russian]\n", stderr);
    return 2;
  }
  const std::size_t size = std::strtoull(argv[1], nullptr, 10);
  const std::string text = kind == "document"  ? linejoin::bench::DocumentText(size)
                           : kind == "russian" ? linejoin::bench::CyrillicWrappedText(size)
                                               : linejoin::bench::WrappedText(size);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out.good() ? 0 : 1;
}
