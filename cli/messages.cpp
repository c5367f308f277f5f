// The command line's failure lines: the core's, after the program's name.
#include "cli/messages.h"

namespace linejoin::cli {

std::string FailureLine(const std::exception& failure, std::string_view input,
                        std::string_view output) {
  return "linejoin-cli: " + FailureText(failure, input, output);
}

}  // namespace linejoin::cli
