// ConvertFile and ConvertInPlace: the command line's file conversions, with every failure naming
// its file.
#include "convert/library/analysis_value.h"
#include "convert/library/library_options.h"
#include "convert/library/thread_share.h"
#include "linejoin/linejoin.h"

namespace linejoin {

namespace {

// The runs take "-" for a standard stream; to the library it is a file's name like any other.
std::string FileName(const std::string& name) {
  return name == "-" ? "./-" : name;
}

Report ToReport(const ConversionReport& converted) {
  Report report;
  report.bytesRead = converted.bytesRead;
  report.bytesWritten = converted.bytesWritten;
  if (converted.conventions) {
    report.analysis = ToAnalysis(*converted.conventions, converted.stats);
  }
  return report;
}

// Runs `convert` with the threads and buffers this conversion may have, and names the file of a
// failure that does not name one: the output for a failure of writing, else the input.
template <typename Convert>
Report RunConversion(const Options& options, const std::string& input, const std::string& output,
                     Convert convert) {
  CheckOptions(options);
  const ConversionShare share;
  ConversionMode mode = ToConversionMode(options);
  mode.threads = share.UnwrapThreads();
  mode.buffering = share.FileBuffering();
  try {
    return ToReport(convert(mode));
  } catch (Exception& failure) {
    if (failure.FileName().empty()) {
      const bool writing = dynamic_cast<const EInOutError*>(&failure) != nullptr;
      failure.SetContext(writing ? output : input, failure.SystemError());
    }
    throw;
  }
}

}  // namespace

Report ConvertFile(const std::string& input, const std::string& output, const Options& options) {
  return RunConversion(options, input, output, [&](const ConversionMode& mode) {
    return ConvertFile(FileName(input), FileName(output), mode);
  });
}

Report ConvertInPlace(const std::string& file, const Options& options) {
  return RunConversion(options, file, file, [&](const ConversionMode& mode) {
    return ConvertInPlace(FileName(file), mode);
  });
}

}  // namespace linejoin
