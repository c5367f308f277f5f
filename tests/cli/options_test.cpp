// Tests of the option table and the checks of what a command line combines to.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace linejoin::cli {
namespace {

// Feeds lists of arguments to the parser and checks either the CommandLine that results or the
// exact text of the UsageError. Those tests go through Parse, which puts a program name in front
// and ends the array with a null pointer, as main would receive it. The pointers are collected
// only after the insertion, which may move the strings, and are good for the length of the call. A
// table covers the refusals, one test a row; BaseName, HelpText and VersionText are called
// directly.
CommandLine Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "linejoin-cli");
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(args.size()), argv.data());
}

TEST(OptionsTest, AutomaticModeTakesEveryOverride) {
  // The operands stand before and after the options and must still come out in order. Values are
  // given in both forms, as the next argument and after an equals sign.
  const CommandLine line =
      Parse({"in.txt", "--auto", "-w", "72", "--layout", "blank", "--count=chars", "--eol=crlf",
             "--dehyphenate", "--explain", "out.txt"});
  EXPECT_TRUE(line.mode.automatic);
  EXPECT_EQ(line.mode.unwrap.width, 72U);
  EXPECT_EQ(line.mode.unwrap.layout, Layout::kBlank);
  EXPECT_EQ(line.mode.unwrap.unit, CountingUnit::kChars);
  EXPECT_EQ(line.mode.unwrap.eol, EolChoice::kCrLf);
  EXPECT_TRUE(line.mode.unwrap.dehyphenate);
  EXPECT_TRUE(line.explain);
  EXPECT_EQ(line.files, (std::vector<std::string>{"in.txt", "out.txt"}));
}

TEST(OptionsTest, AutomaticModeByDefaultWithTheOperandsAsGiven) {
  // After -- everything is an operand, so -out is a file name here and not the option -o with the
  // value ut.
  const CommandLine line = Parse({"--", "-", "-out"});
  EXPECT_TRUE(line.mode.automatic);
  EXPECT_FALSE(line.mode.unwrap.width.has_value());
  EXPECT_EQ(line.files, (std::vector<std::string>{"-", "-out"}));
  // 0 says that no number of jobs was asked for; it cannot be typed, as the row JobsZero shows.
  EXPECT_EQ(line.jobs, 0U);
  // A short option also takes its value joined to it.
  EXPECT_EQ(Parse({"-w72", "a"}).mode.unwrap.width, 72U);
}

TEST(OptionsTest, FixedRuleOnlyWhenAskedFor) {
  EXPECT_FALSE(Parse({"--fixed", "a", "b"}).mode.automatic);
  // --fixed counts wherever it stands, and it does not rule out options such as -j that have
  // nothing to do with the automatic mode.
  EXPECT_FALSE(Parse({"a", "--fixed", "-j", "2"}).mode.automatic);
}

TEST(OptionsTest, NoInputIsAFilterFromStandardInputToStandardOutput) {
  // Only the input is filled in; the list keeps one entry, with no second - for the output.
  EXPECT_EQ(Parse({}).files, (std::vector<std::string>{"-"}));
  EXPECT_EQ(Parse({"--fixed"}).files, (std::vector<std::string>{"-"}));
  EXPECT_EQ(Parse({"--explain", "-w", "60"}).files, (std::vector<std::string>{"-"}));
}

TEST(OptionsTest, ManyFilesForms) {
  // Three names are accepted only because of -i; without it or -o they are too many operands, as
  // in the row ThreeOperands.
  const CommandLine inPlace = Parse({"-i", "-j", "3", "a.txt", "b.txt", "c.txt"});
  EXPECT_TRUE(inPlace.inPlace);
  EXPECT_EQ(inPlace.jobs, 3U);
  EXPECT_EQ(inPlace.files.size(), 3U);
  // The folder is kept apart from the files, and an option after the operands is still read as
  // one.
  const CommandLine toFolder = Parse({"-o", "out", "x/a.txt", "y/b.txt", "--jobs=2"});
  EXPECT_EQ(toFolder.outputDir, "out");
  EXPECT_EQ(toFolder.jobs, 2U);
  EXPECT_EQ(toFolder.files, (std::vector<std::string>{"x/a.txt", "y/b.txt"}));
}

TEST(OptionsTest, HelpAndVersionStopTheParse) {
  // The unknown option after -h raises nothing, because parsing ends at the request for help.
  EXPECT_EQ(Parse({"in.txt", "-h", "--frobnicate"}).action, CommandLine::Action::kHelp);
  EXPECT_EQ(Parse({"--version"}).action, CommandLine::Action::kVersion);
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  // Compared as a whole with what(), so it holds neither the program's name nor a line break.
  std::string message;
};

// Keeps GoogleTest's report of a failing row down to its name.
void PrintTo(const UsageCase& row, std::ostream* out) {
  *out << row.name;
}

class OptionsUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(OptionsUsageTest, NamesTheOptionAndWhatItTakes) {
  try {
    Parse(GetParam().args);
    // Reached only when Parse accepts the line; without it such a row would pass unnoticed. An
    // exception of another type is not caught here, and GoogleTest counts it as a failure.
    ADD_FAILURE() << "no usage error";
  } catch (const UsageError& problem) {
    EXPECT_EQ(problem.what(), GetParam().message);
  }
}

// Some rows rest on less obvious rules. Long options may be shortened, so --e fits both --eol and
// --explain and is ambiguous. In the cluster -aq the letter a is accepted and only q is named. A
// conflict with --fixed is found although it comes last, and names the first option given, --eol
// and not --width. 100001 is one above the largest width. In SameBaseName the two clashing files
// have another between them, so comparing neighbours would not be enough, and x/a/ clashes with a
// because the trailing slash is dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsUsageTest,
    ::testing::Values(
        UsageCase{"UnknownLong", {"--frob", "a"}, "unknown option '--frob'"},
        UsageCase{"UnknownShort", {"-x", "a"}, "unknown option '-x'"},
        UsageCase{"UnknownShortInACluster", {"--auto", "-aq", "a"}, "unknown option '-q'"},
        UsageCase{"Ambiguous", {"--e=lf", "a"}, "ambiguous option '--e': --eol, --explain"},
        UsageCase{"ValueOnFlag", {"--dehyphenate=yes", "a"}, "option --dehyphenate takes no value"},
        UsageCase{"MissingValue",
                  {"a", "--width"},
                  "option --width needs a value: a whole number from 1 to 100000"},
        UsageCase{"WidthNotNumber",
                  {"-a", "--width=7x", "a"},
                  "--width takes a whole number from 1 to 100000, not '7x'"},
        UsageCase{"WidthTooLarge",
                  {"-a", "--width=100001", "a"},
                  "--width takes a whole number from 1 to 100000, not '100001'"},
        UsageCase{"WidthNegative",
                  {"-a", "--width=-5", "a"},
                  "--width takes a whole number from 1 to 100000, not '-5'"},
        UsageCase{
            "Layout", {"-a", "--layout=", "a"}, "--layout takes indent, blank or flush, not ''"},
        UsageCase{
            "Count", {"-a", "--count=Chars", "a"}, "--count takes chars or bytes, not 'Chars'"},
        UsageCase{"Eol", {"-a", "--eol=cr", "a"}, "--eol takes keep, lf or crlf, not 'cr'"},
        UsageCase{"JobsZero", {"-j0", "a"}, "--jobs takes a whole number from 1 to 1024, not '0'"},
        UsageCase{"EmptyDir",
                  {"-o", "", "a"},
                  "--output-dir takes the name of an existing folder, not an empty name"},
        UsageCase{"ShortWidthMissingValue",
                  {"a", "-w"},
                  "option --width needs a value: a whole number from 1 to 100000"},
        UsageCase{"AutomaticOnlyFirstNamed",
                  {"--eol=lf", "--width=3", "--fixed", "a"},
                  "--eol cannot be used with --fixed"},
        UsageCase{
            "ExplainWithFixed", {"--fixed", "--explain"}, "--explain cannot be used with --fixed"},
        UsageCase{
            "AutoAndFixed", {"-a", "--fixed", "a"}, "--auto and --fixed cannot be used together"},
        UsageCase{"ThreeOperands",
                  {"a", "b", "c"},
                  "too many operands (many files take --in-place or --output-dir=DIR)"},
        UsageCase{"EmptyInput", {"", "b"}, "an empty INPUT name (use '-' for standard input)"},
        UsageCase{"EmptyOutput", {"a", ""}, "an empty OUTPUT name (use '-' for standard output)"},
        UsageCase{"EmptyFile", {"-i", "a", ""}, "an empty FILE name"},
        UsageCase{"InPlaceAndFolder",
                  {"-i", "-o", "d", "a"},
                  "--in-place and --output-dir cannot be used together"},
        UsageCase{"NoFiles", {"-i"}, "missing FILE: --in-place converts the FILEs it is given"},
        UsageCase{"StandardInputInPlace",
                  {"-i", "a", "-"},
                  "'-' (standard input) cannot be converted with --in-place"},
        UsageCase{"NoBaseName",
                  {"-o", "d", "x/.."},
                  "'x/..' has no base name to write under "
                  "--output-dir"},
        UsageCase{"SameBaseName",
                  {"-o", "d", "x/a.txt", "b", "y/a.txt"},
                  "'x/a.txt' and 'y/a.txt' would both be written to 'd/a.txt'"},
        UsageCase{"SameBaseNameTrailingSlash",
                  {"-o", "d", "a", "x/a/"},
                  "'a' and 'x/a/' would both be written to 'd/a'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionsTest, BaseNames) {
  // Trailing slashes are dropped before the last part is taken, so /abs/dir// gives dir. A path
  // that ends in no usable name, such as / or a/., gives an empty string; the row NoBaseName shows
  // such a path being refused with --output-dir.
  EXPECT_EQ(BaseName("book.txt"), "book.txt");
  EXPECT_EQ(BaseName("a/b/book.txt"), "book.txt");
  EXPECT_EQ(BaseName("/abs/dir//"), "dir");
  EXPECT_EQ(BaseName("/"), "");
  EXPECT_EQ(BaseName("a/."), "");
}

TEST(OptionsTest, HelpListsEveryOptionOnceWithItsValue) {
  const std::string help = HelpText();
  for (const char* option :
       {"  -a, --auto ", "      --fixed ", "  -w, --width=N ", "      --layout=indent|blank|flush ",
        "      --count=chars|bytes ", "      --eol=keep|lf|crlf ", "      --dehyphenate ",
        "      --explain ", "  -i, --in-place ", "  -o, --output-dir=DIR ", "  -j, --jobs=N ",
        "  -h, --help ", "      --version "}) {
    // The newline in front and the space at the end of each entry make sure that the option starts
    // its line and that its value is spelled in full.
    EXPECT_NE(help.find(std::string("\n") + option), std::string::npos) << option;
  }
  // Searching backwards from position 0 can match only at the very start, so this checks a prefix.
  EXPECT_EQ(help.rfind("Usage: linejoin-cli [OPTION]... [INPUT [OUTPUT]]\n", 0), 0U);
  // The descriptions line up in one column, also for the continuation of a long one.
  EXPECT_NE(help.find("\n                            the window converts (see the table above)"),
            std::string::npos);
}

TEST(OptionsTest, VersionNamesTheLicenceAsGnuToolsDo) {
  const std::string version = VersionText("1.2.3");
  EXPECT_EQ(version.rfind("linejoin-cli (linejoin) 1.2.3\nCopyright (C) ", 0), 0U);
  EXPECT_NE(version.find("\nLicense MIT: "), std::string::npos);
  EXPECT_NE(version.find("\nThere is NO WARRANTY, to the extent permitted by law.\n"),
            std::string::npos);
}

}  // namespace
}  // namespace linejoin::cli
