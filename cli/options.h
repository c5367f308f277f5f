// The command line's options: one table that drives getopt_long and prints --help.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "convert/run/file_conversion.h"

namespace linejoin::cli {

// A command line that cannot run; what() says which option or operand and what it takes.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a command line asks for, checked: every combination here can run.
struct CommandLine {
  enum class Action { kConvert, kHelp, kVersion };
  Action action = Action::kConvert;
  ConversionMode mode;
  bool explain = false;
  bool inPlace = false;
  std::string outputDir;           // empty unless -o
  std::size_t jobs = 0;            // 0: the cores the process may run on
  std::vector<std::string> files;  // INPUT [OUTPUT], or every FILE of -i and -o
};

// Parses argv (options may stand before, between and after operands; "--" ends them). The
// automatic mode unless --fixed; no INPUT stands for "-", standard input. Raises UsageError for
// an unknown option, a bad or missing value, --fixed with --auto or an automatic-mode option,
// operands that do not fit the form, empty names, and two FILEs that -o would write to one
// output.
CommandLine ParseCommandLine(int argc, char* const argv[]);

// The --help text: the three forms of the command, when to use which mode, every option with one
// line each.
std::string HelpText();

// The --version text, in the form of GNU tools: the program and `version`, the copyright, the
// licence.
std::string VersionText(std::string_view version);

// The base name -o writes a FILE under: the last part of its path, trailing slashes ignored;
// empty when there is none ("/", ".", "..").
std::string BaseName(const std::string& file);

}  // namespace linejoin::cli
