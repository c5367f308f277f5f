// libFuzzer target: the automatic mode changes only white space, gives the same bytes and analysis
// wherever the text is cut and on however many threads, and agrees with the line-at-a-time model
// on every input of one part.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "../unwrap/reference_unwrapper.h"
#include "convert/failures/failures.h"
#include "convert/unwrap/parted_unwrapper.h"
#include "convert/unwrap/text_analysis.h"
#include "convert/unwrap/unwrap.h"
#include "convert/unwrap/unwrapper.h"

namespace {

// The first byte chooses the options: the line breaks to write, dehyphenation, a width and a
// layout in place of those the analysis finds.
linejoin::UnwrapOptions OptionsFrom(std::uint8_t byte) {
  static constexpr std::size_t kWidths[] = {4, 10, 20, 40, 60, 72, 100};
  linejoin::UnwrapOptions options;
  options.eol = static_cast<linejoin::EolChoice>((byte & 3) % 3);
  options.dehyphenate = (byte & 4) != 0;
  if (const unsigned width = (byte >> 3) & 7; width != 0) {
    options.width = kWidths[width - 1];
  }
  if (const unsigned layout = byte >> 6; layout != 0) {
    options.layout = static_cast<linejoin::Layout>(layout - 1);
  }
  return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) {
    return 0;
  }
  const linejoin::UnwrapOptions options = OptionsFrom(data[0]);
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  // The next two bytes: where the text is cut in two pieces.
  const std::size_t cut = ((std::size_t{data[1]} << 8) | data[2]) % (text.size() + 1);

  const linejoin::TextConventions found = linejoin::AnalyzeText(text, options);
  linejoin::TextAnalyzer analyzer;
  analyzer.Feed(text.substr(0, cut));
  analyzer.Feed(text.substr(cut));
  linejoin::TextAnalyzer wholeAnalyzer;
  wholeAnalyzer.Feed(text);
  const std::vector<linejoin::TextPart> textParts = wholeAnalyzer.Parts(options);
  if (!(analyzer.Result(options) == found) || !(analyzer.Parts(options) == textParts)) {
    std::abort();
  }
  linejoin::StringSink whole;
  try {
    linejoin::Unwrap(text, options, whole);
  } catch (const linejoin::EEncodingError&) {
    if (linejoin::IsWideEncoding(found.encoding)) {
      return 0;
    }
    std::abort();
  }
  if (linejoin::testing::FirstChangeButJoins(text, whole.Text(), options.dehyphenate,
                                             found.script) != std::string_view::npos) {
    std::abort();
  }
  // The model reads a text of one part.
  if (textParts.size() == 1 &&
      whole.Text() != linejoin::testing::ReferenceUnwrap(text, found, options)) {
    std::abort();
  }
  linejoin::StringSink pieces;
  linejoin::PartedUnwrapper unwrapper(textParts, options, 1);
  unwrapper.Feed(text.substr(0, cut), pieces);
  unwrapper.Feed(text.substr(cut), pieces);
  unwrapper.Finish(pieces);
  if (pieces.Text() != whole.Text()) {
    std::abort();
  }
  // On two threads in parts of a few bytes, which puts part bounds everywhere; the cut byte also
  // picks the part size.
  linejoin::StringSink parts;
  linejoin::PartedUnwrapper parallel(textParts, options, 2, 1 + data[2] % 64);
  parallel.Feed(text.substr(0, cut), parts);
  parallel.Feed(text.substr(cut), parts);
  parallel.Finish(parts);
  if (parts.Text() != whole.Text()) {
    std::abort();
  }
  return 0;
}
