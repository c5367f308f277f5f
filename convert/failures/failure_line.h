// Failure lines as the command line writes them: the file concerned, the message, the system's
// reason; and file names quoted so that a message stays one line.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace linejoin {

// `name` as GNU tools show a file name in a message: unchanged when the shell would take it as
// it is, otherwise in quotes, with control characters, DEL, C1 controls, line separators and
// bytes that are not UTF-8 written as $'\n' or $'\033'; the result never drives a terminal.
std::string QuoteName(std::string_view name);

// The file name a message shows: "standard input" or "standard output" for "-", else QuoteName.
std::string MessageName(std::string_view name, bool isOutput);

// A failure in one line, without the program's name before it and without newline:
// "out.txt: I/O error 112 (No space left on device)." The file is the one the failure names,
// else `input` for failures of reading and `output` for failures of writing (and `input` for a
// failure not of this system, such as a thread's); "-" stands for the standard streams, an
// empty name for none. The line names the file once: "Cannot open file NAME" is said as
// "NAME: Cannot open file". A reason that says the message again is left out.
std::string FailureText(const std::exception& failure, std::string_view input = {},
                        std::string_view output = {});

}  // namespace linejoin
