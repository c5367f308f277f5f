// Option table, getopt_long over it, and the checks of what the options and operands combine to.
#include "cli/options.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "cli/messages.h"

namespace linejoin::cli {

namespace {

// Long-only options take values past any character, so they never clash with a short one.
enum OptionId : int {
  // An option with a short form uses its letter as its id, so ParseCommandLine can put the id
  // straight into getopt's short option string.
  kAuto = 'a',
  kWidth = 'w',
  kInPlace = 'i',
  kOutputDir = 'o',
  kJobs = 'j',
  kHelp = 'h',
  // HasShortName tests against this 256, and the ids after it count up from it, so a new long-only
  // option belongs below this line and a lettered one above.
  kFixed = 256,
  kLayout,
  kCount,
  kEol,
  kDehyphenate,
  kMarkup,
  kExplain,
  kVersion,
};

// One row serves three readers: ParseCommandLine builds getopt's tables from it, HelpText prints
// it, and the usage errors quote it. An option with a `value` also needs a `takes`, because the
// messages for a missing or bad value append it without a null test.
struct OptionEntry {
  OptionId id;
  const char* name;
  const char* value;  // shown after '=' in the help; nullptr for an option without a value
  const char* help;   // lines after the first are indented under it
  bool automaticOnly;
  const char* takes;  // the values, as usage errors name them
};

// Limits that keep a mistyped number from meaning something absurd.
constexpr std::size_t kMaxJobs = 1024;

// The row order is the order of --help and of the candidates listed for an ambiguous prefix. Keep
// the array size equal to the number of rows: a size too large leaves a row with a null name,
// which Long would read. The ranges spelled out in `takes` are plain text, so a changed limit must
// be changed there too. A new row also needs a case in ParseCommandLine's switch.
constexpr std::array<OptionEntry, 14> kOptions{{
    {kAuto, "auto", nullptr, "the automatic mode (the default)", false, nullptr},
    {kFixed, "fixed", nullptr,
     "the window's fixed rule instead, byte for byte as\n"
     "the window converts (see the table above)",
     false, nullptr},
    {kWidth, "width", "N", "(automatic mode) the wrap width, in the counting unit", true,
     "a whole number from 1 to 100000"},
    {kLayout, "layout", "indent|blank|flush", "(automatic mode) how paragraphs are marked", true,
     "indent, blank or flush"},
    {kCount, "count", "chars|bytes", "(automatic mode) count characters (UTF-8) or bytes", true,
     "chars or bytes"},
    {kEol, "eol", "keep|lf|crlf", "(automatic mode) how kept line breaks are written", true,
     "keep, lf or crlf"},
    {kDehyphenate, "dehyphenate", nullptr,
     "(automatic mode) remove the hyphen of a word split across lines", true, nullptr},
    {kMarkup, "markup", "markdown|none",
     "(automatic mode) read the text as Markdown, or\n"
     "read no markup nor quoting: change white space only",
     true, "markdown or none"},
    {kExplain, "explain", nullptr,
     "(automatic mode) print what was found and done to standard error", true, nullptr},
    {kInPlace, "in-place", nullptr, "replace each FILE by its converted text, safely", false,
     nullptr},
    {kOutputDir, "output-dir", "DIR",
     "write each FILE's converted text into DIR under its base name", false,
     "the name of an existing folder"},
    {kJobs, "jobs", "N", "convert N files at a time (default: the cores it may run on)", false,
     "a whole number from 1 to 1024"},
    {kHelp, "help", nullptr, "show this help and exit", false, nullptr},
    {kVersion, "version", nullptr, "show the version and the licence, and exit", false, nullptr},
}};

constexpr std::size_t kHelpColumn = 28;

bool HasShortName(const OptionEntry& entry) {
  return entry.id < 256;
}

// Returns nullptr for an id outside the table, which is how ParseCommandLine tells an unknown
// short option from a known one that was misused. The pointer refers to the constant table, so it
// stays valid for the whole run.
const OptionEntry* FindOption(int id) {
  for (const OptionEntry& entry : kOptions) {
    if (entry.id == id) {
      return &entry;
    }
  }
  return nullptr;
}

// A value in a message: always in quotes, so an empty or odd value is seen for what it is.
std::string QuoteValue(std::string_view value) {
  // QuoteName leaves a plain word as it is and quotes the rest itself, so quotes are added only
  // when nothing changed: abc becomes 'abc', while a value with a space comes back quoted once,
  // not twice.
  const std::string quoted = QuoteName(value);
  return quoted == value ? "'" + quoted + "'" : quoted;
}

std::string Long(const OptionEntry& entry) {
  return std::string("--") + entry.name;
}

// Reads a whole decimal number from 1 to `max`; anything else raises UsageError naming the option
// and what it takes.
std::size_t ParseNumber(const OptionEntry& entry, std::string_view value, std::size_t max) {
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // from_chars stops at the first character that is not a digit, so the test on `end` is what
  // rejects "12x", which would otherwise pass as 12. A sign or a leading space is an error since
  // the type is unsigned and nothing is skipped, and a number too big for size_t comes back as a
  // range error.
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || number < 1 ||
      number > max) {
    throw UsageError(Long(entry) + " takes " + entry.takes + ", not " + QuoteValue(value));
  }
  return number;
}

// One of the words the help shows after '=' for `entry`.
template <typename T>
T ParseChoice(const OptionEntry& entry, std::string_view value,
              std::initializer_list<std::pair<std::string_view, T>> choices) {
  // The match is exact, case included: --eol=LF is refused where --eol=lf is taken.
  for (const auto& [word, choice] : choices) {
    if (word == value) {
      return choice;
    }
  }
  throw UsageError(Long(entry) + " takes " + entry.takes + ", not " + QuoteValue(value));
}

// The long options a prefix given as "--pre" or "--pre=value" could stand for.
std::vector<std::string> MatchingOptions(std::string_view arg) {
  // The argument must begin with "--", as substr raises on anything shorter than two characters.
  std::string_view prefix = arg.substr(2);
  // Without a '=' find gives npos and the whole rest is kept, so "--e" and "--e=lf" both look for
  // "e" and match --eol and --explain.
  prefix = prefix.substr(0, prefix.find('='));
  std::vector<std::string> matches;
  for (const OptionEntry& entry : kOptions) {
    if (std::string_view(entry.name).starts_with(prefix)) {
      matches.push_back(Long(entry));
    }
  }
  return matches;
}

// `arg` is "--name" or "--name=value" as given.
[[noreturn]] void RaiseUnknownLong(std::string_view arg) {
  const std::vector<std::string> matches = MatchingOptions(arg);
  const std::string given = QuoteValue(arg.substr(0, arg.find('=')));
  // getopt_long accepts a prefix that fits a single option, so what arrives here fits several or
  // none. "--e" gives: ambiguous option '--e': --eol, --explain.
  if (matches.size() > 1) {
    std::string list;
    for (const std::string& match : matches) {
      list += (list.empty() ? "" : ", ") + match;
    }
    throw UsageError("ambiguous option " + given + ": " + list);
  }
  throw UsageError("unknown option " + given);
}

// Checks the operands against the form the options chose, and fills in "-" when a plain conversion
// names no INPUT. It runs after all options are read, since --in-place or --output-dir may follow
// the files.
void CheckOperands(CommandLine& line) {
  for (const std::string& file : line.files) {
    if (file.empty()) {
      // The first operand is recognised by its address, not its text, so an empty second name is
      // still reported as OUTPUT.
      throw UsageError(line.inPlace || !line.outputDir.empty() ? "an empty FILE name"
                       : &file == &line.files.front()
                           ? "an empty INPUT name (use '-' for standard input)"
                           : "an empty OUTPUT name (use '-' for standard output)");
    }
  }
  // An empty outputDir means that --output-dir was not given, so this is the INPUT [OUTPUT] form,
  // with two operands at most.
  if (!line.inPlace && line.outputDir.empty()) {
    if (line.files.size() > 2) {
      throw UsageError("too many operands (many files take --in-place or --output-dir=DIR)");
    }
    if (line.files.empty()) {
      line.files.push_back("-");  // a filter, as cat and fmt are
    }
    return;
  }
  const std::string form = line.inPlace ? "--in-place" : "--output-dir";
  if (line.inPlace && !line.outputDir.empty()) {
    throw UsageError("--in-place and --output-dir cannot be used together");
  }
  if (line.files.empty()) {
    throw UsageError("missing FILE: " + form + " converts the FILEs it is given");
  }
  // Maps each base name to the first FILE that has it. The pointers refer to elements of
  // line.files, so that vector must not grow or shrink while the map is in use.
  std::map<std::string, const std::string*> outputs;
  for (const std::string& file : line.files) {
    if (file == "-") {
      throw UsageError("'-' (standard input) cannot be converted with " + form);
    }
    // In place, a FILE is its own output, so the base name and clash checks below concern
    // --output-dir alone.
    if (line.inPlace) {
      continue;
    }
    const std::string base = BaseName(file);
    if (base.empty()) {
      throw UsageError(QuoteValue(file) + " has no base name to write under " + form);
    }
    // emplace keeps the entry already there, so on a clash `earlier` points to the first FILE:
    // with a/x.txt and b/x.txt both give x.txt, and the message can name the two.
    const auto [earlier, added] = outputs.emplace(base, &file);
    if (!added) {
      throw UsageError(QuoteValue(*earlier->second) + " and " + QuoteValue(file) +
                       " would both be written to " + QuoteValue(line.outputDir + "/" + base));
    }
  }
}

std::string UsageText() {
  return "Usage: linejoin-cli [OPTION]... [INPUT [OUTPUT]]\n"
         "       linejoin-cli [OPTION]... -i FILE...\n"
         "       linejoin-cli [OPTION]... -o DIR FILE...\n";
}

}  // namespace

// Finds the last character that is not a slash, then the slash before it. For "a/b//" `end` is 2
// and `slash` is 1, so one character is taken from index 2: "b". A name of slashes alone, or an
// empty one, has no such character and gives an empty result.
std::string BaseName(const std::string& file) {
  const std::size_t end = file.find_last_not_of('/');
  if (end == std::string::npos) {
    return {};
  }
  const std::size_t slash = file.rfind('/', end);
  const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
  const std::string base = file.substr(begin, end + 1 - begin);
  // These two name folders, not a file to create; CheckOperands turns the empty result into a
  // usage error.
  return base == "." || base == ".." ? std::string() : base;
}

// Works in three steps: build getopt's tables from kOptions, take the options one by one, then
// check how they combine. Conflicts wait until the loop is over so that the order of options does
// not matter; a bad option or value raises at once.
CommandLine ParseCommandLine(int argc, char* const argv[]) {
  std::string shortOptions = ":";  // ':' first: a missing value is told apart from an unknown one
  std::vector<option> longOptions;
  for (const OptionEntry& entry : kOptions) {
    const int hasArg = entry.value != nullptr ? required_argument : no_argument;
    if (HasShortName(entry)) {
      // A ':' after a letter tells getopt that it takes a value; the table yields ":aw:io:j:h".
      shortOptions += static_cast<char>(entry.id);
      if (hasArg == required_argument) {
        shortOptions += ':';
      }
    }
    // With a null flag pointer getopt_long returns the id itself, so long and short forms reach
    // the same case.
    longOptions.push_back({entry.name, hasArg, nullptr, entry.id});
  }
  // getopt_long finds the end of the array by this entry of zeros.
  longOptions.push_back({nullptr, 0, nullptr, 0});

  CommandLine line;
  line.mode.automatic = true;
  bool autoGiven = false;
  // Kept for the check after the loop, so that the error for --width=80 --eol=lf --fixed names
  // --width, the first one given.
  const OptionEntry* firstAutomaticOnly = nullptr;
  optind = 0;  // start afresh: getopt keeps its place in globals
  // Stops getopt from printing its own messages; each failure is raised as UsageError instead.
  opterr = 0;
  for (;;) {
    const int id = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
    if (id == -1) {
      break;
    }
    // The argument getopt has just passed, needed because for an unknown long option it reports no
    // id, only the text as typed can be quoted.
    const std::string_view arg = argv[optind - 1] != nullptr ? argv[optind - 1] : "";
    if (id == '?') {
      // optopt is 0 for a long option getopt does not know, the option's id for a known one
      // given a value it does not take, and the character for an unknown short option.
      if (optopt == 0) {
        RaiseUnknownLong(arg);
      }
      if (const OptionEntry* entry = FindOption(optopt)) {
        throw UsageError("option " + Long(*entry) + " takes no value");
      }
      throw UsageError("unknown option " +
                       QuoteValue("-" + std::string(1, static_cast<char>(optopt))));
    }
    if (id == ':') {
      const OptionEntry* entry = FindOption(optopt);
      // Only an option with a `value` can lack one, so the entry is found and its `takes` is set.
      throw UsageError("option " + Long(*entry) + " needs a value: " + entry->takes);
    }
    // Every other id getopt returns came from kOptions, so the lookup finds an entry.
    const OptionEntry& entry = *FindOption(id);
    if (entry.automaticOnly && firstAutomaticOnly == nullptr) {
      firstAutomaticOnly = &entry;
    }
    // optarg is null for an option without a value; those cases do not read `value`.
    const std::string_view value = optarg != nullptr ? optarg : "";
    UnwrapOptions& unwrap = line.mode.unwrap;
    // An option given twice simply assigns again, so the last value holds: --width=60 --width=80
    // wraps at 80.
    switch (entry.id) {
      case kAuto:
        autoGiven = true;
        break;
      case kFixed:
        line.mode.automatic = false;
        break;
      case kWidth:
        unwrap.width = ParseNumber(entry, value, kMaxWrapWidth);
        break;
      case kLayout:
        unwrap.layout = ParseChoice<Layout>(
            entry, value,
            {{"indent", Layout::kIndent}, {"blank", Layout::kBlank}, {"flush", Layout::kFlush}});
        break;
      case kCount:
        unwrap.unit = ParseChoice<CountingUnit>(
            entry, value, {{"chars", CountingUnit::kChars}, {"bytes", CountingUnit::kBytes}});
        break;
      case kEol:
        unwrap.eol = ParseChoice<EolChoice>(
            entry, value,
            {{"keep", EolChoice::kKeep}, {"lf", EolChoice::kLf}, {"crlf", EolChoice::kCrLf}});
        break;
      case kDehyphenate:
        unwrap.dehyphenate = true;
        break;
      case kMarkup:
        unwrap.markup = ParseChoice<Markup>(
            entry, value, {{"markdown", Markup::kMarkdown}, {"none", Markup::kNone}});
        break;
      case kExplain:
        line.explain = true;
        break;
      case kInPlace:
        line.inPlace = true;
        break;
      case kOutputDir:
        // An empty outputDir stands for no --output-dir at all, so an empty value let through here
        // would silently select the INPUT [OUTPUT] form.
        if (value.empty()) {
          throw UsageError(Long(entry) + " takes " + entry.takes + ", not an empty name");
        }
        line.outputDir = value;
        break;
      case kJobs:
        // ParseNumber refuses 0, which keeps jobs == 0 free to mean that no number was given.
        line.jobs = ParseNumber(entry, value, kMaxJobs);
        break;
      case kHelp:
        line.action = CommandLine::Action::kHelp;
        // Returns before the combination and operand checks, so --help works beside conflicting
        // options; an error in an option standing before it is still raised first.
        return line;
      case kVersion:
        line.action = CommandLine::Action::kVersion;
        return line;
    }
  }
  // The automatic mode is on by default, so the mode alone cannot show that --auto was typed;
  // autoGiven records it.
  if (!line.mode.automatic && autoGiven) {
    throw UsageError("--auto and --fixed cannot be used together");
  }
  if (!line.mode.automatic && firstAutomaticOnly != nullptr) {
    throw UsageError(Long(*firstAutomaticOnly) + " cannot be used with --fixed");
  }
  // GNU getopt_long moves operands behind the options as it goes, so what remains from optind on
  // is the files, in the order given.
  line.files.assign(argv + optind, argv + argc);
  CheckOperands(line);
  return line;
}

// Puts the usage lines first, then the fixed text, then one entry for each row of kOptions, so a
// new row shows up without a change here.
std::string HelpText() {
  std::string text = UsageText();
  text +=
      "Join the hard-wrapped lines of each paragraph of a plain text into one line;\n"
      "nothing but those line breaks changes. With no INPUT, or when INPUT is -, read\n"
      "standard input; with no OUTPUT, or when OUTPUT is -, write standard output.\n"
      "\n"
      "The automatic mode reads each text's line endings, encoding, wrap width and\n"
      "paragraph layout, and joins only the breaks that wrap. Which to use:\n"
      "  mode        use it for\n"
      "  (default)   most texts: LF, CR LF or CR line breaks, UTF-8 or a single-byte\n"
      "              code page, any wrap width, paragraphs marked by an indent, a blank\n"
      "              line or nothing\n"
      "  --fixed     the window's output, byte for byte: CR LF texts wrapped at more\n"
      "              than 60 bytes whose paragraphs begin with a space\n"
      "\n"
      "Options:\n";
  for (const OptionEntry& entry : kOptions) {
    // Long-only options get six spaces, the width of "  -w, ", so all the long names line up.
    std::string left = HasShortName(entry) ? std::string("  -") + static_cast<char>(entry.id) + ", "
                                           : std::string("      ");
    left += Long(entry);
    if (entry.value != nullptr) {
      left += std::string("=") + entry.value;
    }
    // Pads to the help column but leaves at least three spaces after a long left part. "  -w,
    // --width=N" has 15 characters and is padded to 28; the --layout entry has 33, so its help
    // starts at 36.
    left.resize(std::max(kHelpColumn, left.size() + 3), ' ');
    std::string_view help = entry.help;
    // Writes each help line that ends in a newline; after the first, the left part is replaced by
    // blanks, so the following lines start at the help column.
    for (std::size_t newline = help.find('\n'); newline != std::string_view::npos;
         newline = help.find('\n')) {
      text += left;
      text.append(help.substr(0, newline + 1));
      help.remove_prefix(newline + 1);
      left.assign(kHelpColumn, ' ');
    }
    // The last line of the help, or its only one, has no newline of its own in the table.
    text += left;
    text.append(help);
    text += '\n';
  }
  text +=
      "\n"
      "Exit status: 0 when every file was converted, 1 when any failed, 2 for a usage error.\n"
      "Full documentation: man linejoin-cli\n";
  return text;
}

// `version` goes in as given; the text ends with a newline, as HelpText's does.
std::string VersionText(std::string_view version) {
  return "linejoin-cli (linejoin) " + std::string(version) +
         "\n"
         "Copyright (C) 2026 The linejoin authors.\n"
         "License MIT: the MIT licence <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace linejoin::cli
