// linejoin-cli: the command-line front end over the conversion core.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion_run.h"
#include "convert/failures.h"
#include "convert/io_codes.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: linejoin-cli [--] INPUT [OUTPUT]\n"
    "Joins hard-wrapped lines: a line break after a line of more than 60 bytes becomes one\n"
    "space, unless the next line begins with a space; other bytes are copied unchanged.\n"
    "INPUT '-' reads standard input; OUTPUT '-', or no OUTPUT, writes standard output.\n"
    "INPUT and OUTPUT may name the same file.\n"
    "\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n";

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int UsageError(std::string_view problem) {
  std::fprintf(stderr, "linejoin-cli: %.*s\n%.*s", static_cast<int>(problem.size()), problem.data(),
               static_cast<int>(kUsage.size()), kUsage.data());
  return kExitUsage;
}

int Fail(const char* message) {
  // Shown as the window's error box shows it: the message and a full stop.
  std::fprintf(stderr, "linejoin-cli: %s.\n", message);
  return kExitFailure;
}

// Prints help or version text; a failure to print is reported, not passed over.
int PrintInformation(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "linejoin-cli: write error: %s\n", std::strerror(errno));
    return kExitFailure;
  }
  return 0;
}

void Convert(const std::string& input, const std::string& output) {
  const std::size_t block = linejoin::OutputFile::kCommandLineBlockSize;
  const std::string target = output == "-" ? std::string() : output;
  if (input == "-") {
    linejoin::ConvertStandardInput(input, target, block);
  } else {
    linejoin::ConvertTextFile(input, target, block);
  }
  // Standard output was written with unbuffered writes; closing it reports a late failure
  // (a file system that only notices at close).
  if (target.empty() && ::close(STDOUT_FILENO) != 0 && errno != EBADF) {
    throw linejoin::EInOutError(linejoin::InOutCodeFromErrno(errno));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      operands.emplace_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      return PrintInformation(kUsage);
    } else if (arg == "--version") {
      return PrintInformation("linejoin-cli " LINEJOIN_VERSION "\n");
    } else {
      return UsageError("unknown option '" + std::string(arg) + "'");
    }
  }
  if (operands.empty() || operands.size() > 2) {
    return UsageError(operands.empty() ? "missing INPUT" : "too many operands");
  }
  try {
    Convert(operands[0], operands.size() == 2 ? operands[1] : std::string());
  } catch (const std::exception& failure) {
    return Fail(failure.what());
  }
  return 0;
}
