// File conversions: placeholder over the whole-buffer run.
#include "convert/file_conversion.h"

#include "convert/conversion_run.h"

namespace linejoin {

ConversionReport ConvertFile(const std::string& input, const std::string& output,
                             const ConversionMode&) {
  const std::size_t block = OutputFile::kCommandLineBlockSize;
  // Standard output is passed on as an empty target, so "-" never reaches the calls below as an
  // output name.
  const std::string target = output == "-" ? std::string() : output;
  if (input == "-") {
    ConvertStandardInput(input, target, block);
  } else {
    ConvertTextFile(input, target, block);
  }
  return {};
}

// With "-" as the file, this reads standard input and passes an empty target.
ConversionReport ConvertInPlace(const std::string& file, const ConversionMode& mode) {
  return ConvertFile(file, file, mode);
}

}  // namespace linejoin
