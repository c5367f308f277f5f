// ConvertTextFile: load, create, join, close.
#include "convert/conversion_run.h"

#include <unistd.h>

#include "convert/input_file.h"
#include "convert/line_joiner.h"
#include "convert/memory_stream.h"

namespace linejoin {

namespace {

// The input is loaded whole before the output is opened, so both may be one file.
void WriteJoined(TMemoryStream& input, const std::string& outputName, std::size_t blockSize) {
  OutputFile output(outputName, blockSize);
  output.Rewrite();
  input.SetPosition(0);
  JoinLines(input, output);
  input.Clear();
  output.Close();
}

}  // namespace

void ConvertTextFile(const std::string& inputName, const std::string& outputName,
                     std::size_t blockSize) {
  TMemoryStream input;
  LoadInputFile(inputName, input);
  WriteJoined(input, outputName, blockSize);
}

void ConvertStandardInput(const std::string& inputLabel, const std::string& outputName,
                          std::size_t blockSize) {
  TMemoryStream input;
  LoadInputDescriptor(STDIN_FILENO, inputLabel, input);
  WriteJoined(input, outputName, blockSize);
}

}  // namespace linejoin
