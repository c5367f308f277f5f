// libFuzzer target: JoinLines must give the byte-at-a-time model's bytes for every input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../core/reference_joiner.h"
#include "convert/line_joiner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  linejoin::StringSink sink;
  linejoin::JoinLines(text, sink);
  if (sink.Text() != linejoin::testing::ReferenceJoin(text)) {
    std::abort();
  }
  return 0;
}
