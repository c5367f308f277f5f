// The command line's failure lines: the file concerned, the window's message, the system's reason.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "convert/failures/failure_line.h"

namespace linejoin::cli {

using linejoin::MessageName;
using linejoin::QuoteName;

// One line without its newline: "linejoin-cli: out.txt: I/O error 112 (No space left on
// device)." FailureText after the program's name.
std::string FailureLine(const std::exception& failure, std::string_view input,
                        std::string_view output);

}  // namespace linejoin::cli
