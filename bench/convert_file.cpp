// convert_file [--auto] INPUT OUTPUT: one ConvertFile call, to time the core's streamed run (either
// mode) as a whole process, as linejoin-cli makes it.
#include <cstdio>
#include <exception>
#include <string_view>

#include "convert/file_conversion.h"

int main(int argc, char** argv) {
  linejoin::ConversionMode mode;
  int first = 1;
  if (argc == 4 && std::string_view(argv[1]) == "--auto") {
    mode.automatic = true;
    first = 2;
  }
  if (argc - first != 2) {
    std::fputs("usage: convert_file [--auto] INPUT OUTPUT\n", stderr);
    return 2;
  }
  try {
    linejoin::ConvertFile(argv[first], argv[first + 1], mode);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "convert_file: %s\n", failure.what());
    return 1;
  }
  return 0;
}
