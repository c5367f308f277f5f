// linejoin-cli: the command-line front end over the conversion core.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "cli/explain.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "convert/failures/failures.h"
#include "convert/run/batch_plan.h"
#include "convert/run/batch_run.h"
#include "convert/run/file_conversion.h"

namespace {

using namespace linejoin;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintError(const std::string& line) {
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// As GNU tools do: the problem, then where to read more; the usage itself only in --help.
int UsageError(const std::string& problem) {
  PrintError("linejoin-cli: " + problem + "\nTry 'linejoin-cli --help' for more information.");
  return kExitUsage;
}

// Prints help or version text; a failure to print is reported, not passed over.
int PrintInformation(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    PrintError("linejoin-cli: write error: " + std::string(std::strerror(errno)));
    return kExitFailure;
  }
  return 0;
}

// One file of the run: where it is read and where its text goes (the same name in place).
struct Conversion {
  std::string input;
  std::string output;
};

// The conversions of the run, in the order the files were given. Raises UsageError when -i names
// one file twice, and EInOutError when the folder of -o is none.
std::vector<Conversion> PlanConversions(const cli::CommandLine& line) {
  std::vector<Conversion> plan;
  if (!line.outputDir.empty()) {
    RequireFolder(line.outputDir);
    for (const std::string& file : line.files) {
      plan.push_back({file, line.outputDir + "/" + cli::BaseName(file)});
    }
  } else if (line.inPlace) {
    // Converting one file twice at once would race, and the fixed rule joins more a second time.
    if (const auto same = FindSameFile(line.files)) {
      throw cli::UsageError(cli::QuoteName(line.files[same->first]) + " and " +
                            cli::QuoteName(line.files[same->second]) + " are the same file");
    }
    for (const std::string& file : line.files) {
      plan.push_back({file, file});
    }
  } else {
    plan.push_back({line.files[0], line.files.size() == 2 ? line.files[1] : "-"});
  }
  return plan;
}

int Run(const cli::CommandLine& line) {
  std::vector<Conversion> plan;
  try {
    plan = PlanConversions(line);
  } catch (const cli::UsageError& problem) {
    return UsageError(problem.what());
  } catch (const std::exception& failure) {
    PrintError(cli::FailureLine(failure, "", line.outputDir));
    return kExitFailure;
  }
  // One file's run shows no progress: its standard output may be the same terminal.
  const bool manyFiles = line.inPlace || !line.outputDir.empty();
  cli::ProgressLine progress(STDERR_FILENO, manyFiles);
  BatchCallbacks callbacks;
  callbacks.onResult = [&](std::size_t index, const BatchResult& result) {
    const Conversion& file = plan[index];
    if (!result.failure) {
      if (line.explain) {
        progress.Print(cli::ExplainLine(file.input, result.report));
      } else if (cli::FoundNoWidth(result.report)) {
        progress.Print(cli::NoWidthLine(file.input));
      }
      return;
    }
    try {
      std::rethrow_exception(result.failure);
    } catch (const std::exception& failure) {
      progress.Print(cli::FailureLine(failure, file.input, file.output));
    } catch (...) {
      progress.Print("linejoin-cli: " + cli::MessageName(file.input, false) + ": failed.");
    }
  };
  callbacks.onProgress = [&](const BatchProgress& state) { progress.Update(state); };
  const std::size_t jobs = line.jobs != 0 ? line.jobs : DefaultBatchJobs();
  const BatchPlan batch = PlanBatch(jobs, plan.size());
  BatchShared shared(batch.analysesAtOnce);
  callbacks.bytesRead = &shared.bytesRead;
  ConversionMode mode = line.mode;
  mode.threads = batch.unwrapThreads;
  mode.buffering = batch.buffering;
  mode.shared = &shared;
  const std::size_t failures = RunBatch(
      plan.size(), batch.filesAtOnce,
      [&](std::size_t index) {
        return line.inPlace ? ConvertInPlace(plan[index].input, mode)
                            : ConvertFile(plan[index].input, plan[index].output, mode);
      },
      callbacks);
  progress.Finish();
  // Standard output was written with unbuffered writes; closing it reports a late failure (a
  // file system that only notices at close).
  if (failures == 0 && plan.size() == 1 && plan[0].output == "-") {
    try {
      CloseStandardOutput();
    } catch (const std::exception& failure) {
      PrintError(cli::FailureLine(failure, plan[0].input, "-"));
      return kExitFailure;
    }
  }
  return failures == 0 ? 0 : kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  cli::CommandLine line;
  try {
    line = cli::ParseCommandLine(argc, argv);
  } catch (const cli::UsageError& problem) {
    return UsageError(problem.what());
  }
  switch (line.action) {
    case cli::CommandLine::Action::kHelp:
      return PrintInformation(cli::HelpText());
    case cli::CommandLine::Action::kVersion:
      return PrintInformation(cli::VersionText(LINEJOIN_VERSION));
    case cli::CommandLine::Action::kConvert:
      break;
  }
  return Run(line);
}
