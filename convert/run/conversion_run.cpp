// ConvertTextFile: load, create, join, close; one file as both input and output is replaced.
#include "convert/run/conversion_run.h"

#include <unistd.h>

#include "convert/fixed/line_joiner.h"
#include "convert/io/input_file.h"
#include "convert/io/memory_stream.h"
#include "convert/io/removal_on_signal.h"
#include "convert/io/replacement_file.h"
#include "convert/io/same_file.h"

namespace linejoin {

namespace {

// The fixed rule over the whole buffer, from its start; leaves its position at the end.
void JoinBuffer(TMemoryStream& input, ByteSink& output) {
  input.SetPosition(0);
  JoinLines(input.Remaining(), output);
  input.SetPosition(input.Size());
}

// The input is loaded whole before the output is opened.
void WriteJoined(TMemoryStream& input, const std::string& outputName, std::size_t blockSize) {
  OutputFile output(outputName, blockSize);
  output.Rewrite();
  JoinBuffer(input, output);
  input.Clear();
  output.Close();
}

// The same blocks into a new file beside the original, which takes its place only once whole:
// emptying the one file first would lose it to a full disk or a kill part way.
void ReplaceJoined(TMemoryStream& input, const struct stat& loaded, const std::string& outputName,
                   std::size_t blockSize) {
  ReplacementFile replacement(outputName, loaded);
  OutputFile output(outputName, blockSize);
  output.Attach(replacement.Descriptor());
  JoinBuffer(input, output);
  input.Clear();
  output.Close();
  replacement.Commit();
}

void Write(TMemoryStream& input, const struct stat& loaded, const std::string& inputName,
           const std::string& outputName, std::size_t blockSize) {
  if (outputName.empty()) {
    // Standard output sent into the input file would change what is read: refused, as cat does.
    RequireOutputIsNotInput(STDOUT_FILENO, loaded, inputName);
  } else if (NamesSameFile(loaded, outputName)) {
    ReplaceJoined(input, loaded, outputName, blockSize);
    return;
  }
  WriteJoined(input, outputName, blockSize);
}

}  // namespace

void ConvertTextFile(const std::string& inputName, const std::string& outputName,
                     std::size_t blockSize) {
  RemoveTemporaryFilesOnSignal();
  TMemoryStream input;
  const struct stat loaded = LoadInputFile(inputName, input);
  Write(input, loaded, inputName, outputName, blockSize);
}

void ConvertStandardInput(const std::string& inputLabel, const std::string& outputName,
                          std::size_t blockSize) {
  RemoveTemporaryFilesOnSignal();
  TMemoryStream input;
  const struct stat loaded = LoadInputDescriptor(STDIN_FILENO, inputLabel, input);
  Write(input, loaded, inputLabel, outputName, blockSize);
}

}  // namespace linejoin
