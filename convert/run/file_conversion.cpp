// File conversions: streamed from one file to another, or safely in place.
#include "convert/run/file_conversion.h"

#include <unistd.h>

#include <cerrno>

#include "convert/failures/failures.h"
#include "convert/io/input_reader.h"
#include "convert/io/io_codes.h"
#include "convert/io/output_file.h"
#include "convert/io/removal_on_signal.h"
#include "convert/io/replacement_file.h"
#include "convert/io/same_file.h"
#include "convert/run/piecewise_run.h"

namespace linejoin {

namespace {

constexpr const char* kStandardStream = "-";

// The command line's writer of `name`, as `mode` buffers it.
OutputFile Writer(const std::string& name, const ConversionMode& mode) {
  return OutputFile(
      name, mode.buffering.size,
      mode.buffering.overlap ? WriteStyle::kCommandLine : WriteStyle::kCommandLineInline);
}

// Writes the converted text of `input` into a new file beside `target`, then puts it in its place.
ConversionReport ReplaceWithConverted(InputReader& input, const std::string& target,
                                      const ConversionMode& mode) {
  ReplacementFile replacement(target, input.Status());
  OutputFile output = Writer(target, mode);
  output.Attach(replacement.Descriptor());
  const ConversionReport report = RunPiecewise(input, output, mode, mode.buffering.size);
  output.Close();
  replacement.Commit();
  return report;
}

InputReader OpenInput(const std::string& input) {
  return input == kStandardStream ? InputReader::Borrow(STDIN_FILENO, input)
                                  : InputReader::Open(input);
}

}  // namespace

ConversionReport ConvertFile(const std::string& input, const std::string& output,
                             const ConversionMode& mode) {
  RemoveTemporaryFilesOnSignal();
  InputReader reader = OpenInput(input);
  if (output.empty()) {
    // No name is no file; standard output is asked for by "-".
    EInOutError failure(InOutCodeFromErrno(ENOENT));
    failure.SetContext(output, ENOENT);
    throw failure;
  }
  if (output == kStandardStream) {
    // Standard output sent into the input file would change what is read: refused, as cat does.
    // (An input opened on descriptor 1 means that standard output was closed.)
    if (reader.Descriptor() != STDOUT_FILENO) {
      RequireOutputIsNotInput(STDOUT_FILENO, reader.Status(), reader.Name());
    }
  } else if (NamesSameFile(reader.Status(), output)) {
    return ReplaceWithConverted(reader, output, mode);
  }
  OutputFile writer = Writer(output == kStandardStream ? std::string() : output, mode);
  try {
    // The output is emptied only once the input has been read as far as the analysis needs.
    const ConversionReport report = RunPiecewise(reader, writer, mode, mode.buffering.size,
                                                 kLeadSize, [&writer] { writer.Rewrite(); });
    writer.Close();
    return report;
  } catch (EInOutError& failure) {
    if (failure.FileName().empty()) {
      failure.SetContext(output, failure.SystemError());
    }
    throw;
  }
}

void CloseStandardOutput() {
  if (::close(STDOUT_FILENO) != 0 && errno != EBADF) {
    const int err = errno;
    EInOutError failure(InOutCodeFromErrno(err));
    failure.SetContext(kStandardStream, err);
    throw failure;
  }
}

ConversionReport ConvertInPlace(const std::string& file, const ConversionMode& mode) {
  RemoveTemporaryFilesOnSignal();
  // A FIFO opens at once without its writer, to be refused as no file to replace.
  InputReader reader = InputReader::Open(file, InputReader::Wait::kNever);
  return ReplaceWithConverted(reader, file, mode);
}

}  // namespace linejoin
