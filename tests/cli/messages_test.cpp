// Tests of name quoting, failure lines, --explain lines and the progress text.
#include "cli/messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <stdexcept>
#include <string>

#include "cli/explain.h"
#include "cli/progress.h"
#include "convert/failures/failures.h"

namespace linejoin::cli {
namespace {

// Pins down, as whole strings, the texts made for people to read: quoted names, failure lines,
// explain lines and progress. The quoting table runs one test for each row, while the other tests
// build a failure or a report in place and compare the finished line. File names in those lines
// are expected in quoted form, so a change to QuoteName shows up there too. The reasons in
// brackets are the C library's English texts for the errno value given.
struct QuoteCase {
  const char* name;
  std::string file;
  std::string shown;
};

// GoogleTest finds this overload by the type of its argument and prints the row's name instead of
// the raw bytes of the struct.
void PrintTo(const QuoteCase& row, std::ostream* out) {
  *out << row.name;
}

class QuoteNameTest : public ::testing::TestWithParam<QuoteCase> {};

// Expected forms are those GNU cat prints for the same names in its messages.
TEST_P(QuoteNameTest, QuotesAsTheShellWould) {
  EXPECT_EQ(QuoteName(GetParam().file), GetParam().shown);
}

// Printable parts stand in single quotes and other bytes in $'...', as C escapes or in octal, so a
// newline between a and b gives three joined parts. A name that starts with such a byte opens with
// an empty pair of quotes. A single quote turns the outer quotes into double ones, unless a
// character such as $ would keep its meaning there; then it is written as '\''. The literal in
// Delete is split because b is a hex digit and would be read as part of \x7f.
INSTANTIATE_TEST_SUITE_P(
    Table, QuoteNameTest,
    ::testing::Values(QuoteCase{"Plain", "plain.txt", "plain.txt"},
                      QuoteCase{"Cyrillic", "книга.txt", "книга.txt"},
                      QuoteCase{"OtherPunctuation", "a%,@+]}~#.txt", "a%,@+]}~#.txt"},
                      QuoteCase{"Space", "my file.txt", "'my file.txt'"},
                      QuoteCase{"Empty", "", "''"}, QuoteCase{"Colon", "a:b", "'a:b'"},
                      QuoteCase{"Dollar", "a$b", "'a$b'"}, QuoteCase{"LeadingTilde", "~a", "'~a'"},
                      QuoteCase{"LoneBrace", "{", "'{'"},
                      QuoteCase{"SingleQuote", "it's", "\"it's\""},
                      QuoteCase{"SingleQuoteAndDollar", "it's $x", "'it'\\''s $x'"},
                      QuoteCase{"Newline", "a\nb", "'a'$'\\n''b'"},
                      QuoteCase{"LeadingNewline", "\nb", "''$'\\n''b'"},
                      QuoteCase{"TrailingNewline", "a\n", "'a'$'\\n'"},
                      QuoteCase{"Escape", "a\x1b[1mb", "'a'$'\\033''[1mb'"},
                      QuoteCase{"Tab", "a\tb", "'a'$'\\t''b'"},
                      QuoteCase{"Delete",
                                "a\x7f"
                                "b",
                                "'a'$'\\177''b'"},
                      QuoteCase{"QuoteAndNewline", "a'b\nc", "'a'\\''b'$'\\n''c'"},
                      QuoteCase{"InvalidUtf8", "\xff\xfe", "''$'\\377\\376'"},
                      QuoteCase{"TruncatedUtf8", "\xd0", "''$'\\320'"},
                      QuoteCase{"C1Control", "\xc2\x80x", "''$'\\302\\200''x'"},
                      QuoteCase{"LineSeparator", "\xe2\x80\xa8", "''$'\\342\\200\\250'"},
                      QuoteCase{"Overlong", "\xc0\xaf", "''$'\\300\\257'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FailureLineTest, NamesTheFileTheFailureCarries) {
  // The name set in the context wins over both names passed to FailureLine. Code 112 has no
  // wording of its own, so the number is shown, with the system's reason after it.
  EInOutError full(112);
  full.SetContext("out.txt", ENOSPC);
  EXPECT_EQ(FailureLine(full, "in.txt", "other.txt"),
            "linejoin-cli: out.txt: I/O error 112 (No space left on device).");
}

TEST(FailureLineTest, FallsBackToTheInputOrTheOutputByKind) {
  // A failure without a context is put down to the input, except EInOutError, which is put down to
  // the output. Here the name is also part of the exception's own message, and it must not be
  // printed a second time.
  EXPECT_EQ(FailureLine(EFOpenError("my book.txt"), "my book.txt", "out.txt"),
            "linejoin-cli: 'my book.txt': Cannot open file.");
  EXPECT_EQ(FailureLine(EReadError(), "in.txt", "out.txt"),
            "linejoin-cli: in.txt: Stream read error.");
  EXPECT_EQ(FailureLine(EInOutError(5), "in.txt", "out.txt"),
            "linejoin-cli: out.txt: File access denied.");
  // Code 105 is shown as a number, unlike 3 and 5, which have a wording. The name - becomes
  // standard output or standard input, depending on the side blamed.
  EXPECT_EQ(FailureLine(EInOutError(105), "in.txt", "-"),
            "linejoin-cli: standard output: I/O error 105.");
  EXPECT_EQ(FailureLine(EReadError(), "-", "out.txt"),
            "linejoin-cli: standard input: Stream read error.");
  EXPECT_EQ(FailureLine(EInOutError(3), "", ""), "linejoin-cli: Invalid filename.");
  // With no name before it, the message keeps the one it holds.
  EXPECT_EQ(FailureLine(EFOpenError("a\nb"), "", ""), "linejoin-cli: Cannot open file a?b.");
  EXPECT_EQ(FailureLine(std::runtime_error("odd"), "in.txt", "out.txt"),
            "linejoin-cli: in.txt: odd.");
  EXPECT_EQ(FailureLine(std::runtime_error("odd"), "", ""), "linejoin-cli: odd.");
}

TEST(FailureLineTest, GivesTheSystemsReasonOnlyWhenItSaysMore) {
  // The wording of code 4 equals the system's text for EMFILE, so nothing is added. For code 5 the
  // two differ and the reason follows in brackets, and an error number of 0 means there is none to
  // give.
  EInOutError tooMany(4);
  tooMany.SetContext("out.txt", EMFILE);
  EXPECT_EQ(FailureLine(tooMany, "in.txt", "out.txt"),
            "linejoin-cli: out.txt: Too many open files.");
  EInOutError denied(5);
  denied.SetContext("out.txt", EACCES);
  EXPECT_EQ(FailureLine(denied, "in.txt", "out.txt"),
            "linejoin-cli: out.txt: File access denied (Permission denied).");
  EFileChangedError changed;
  changed.SetContext("book.txt", 0);
  EXPECT_EQ(FailureLine(changed, "book.txt", "book.txt"),
            "linejoin-cli: book.txt: File changed during conversion.");
}

TEST(FailureLineTest, NamesTheFileOnceWithTheSystemsReason) {
  // The name reaches the line both through the exception and through its context. Only the quoted
  // one in front may remain, so that neither the newline nor the escape sequence gets to the
  // terminal as it is.
  const std::string name = "new\nline\x1b[2J.txt";
  EFOpenError missing(name);
  missing.SetContext(name, ENOENT);
  EXPECT_EQ(FailureLine(missing, name, "out.txt"),
            "linejoin-cli: 'new'$'\\n''line'$'\\033''[2J.txt': Cannot open file (No such file or "
            "directory).");
}

TEST(ExplainLineTest, SaysWhatWasFoundAndDone) {
  ConversionReport report;
  report.conventions = TextConventions{
      LineEnding::kCrLf, Encoding::kUtf8, false, CountingUnit::kChars, 72, Layout::kIndent};
  // The breaks joined come first, then those kept.
  report.stats = {1234, 456};
  EXPECT_EQ(ExplainLine("book.txt", report),
            "linejoin-cli: book.txt: width 72 characters, layout indent, encoding UTF-8, line "
            "endings CR LF; 1234 breaks joined, 456 kept");
  // A width of 0 means that none was found; the rest of the conventions is still reported.
  report.conventions->width = 0;
  report.conventions->byteOrderMark = true;
  EXPECT_EQ(ExplainLine("-", report),
            "linejoin-cli: standard input: no wrap width, layout indent, encoding UTF-8 with BOM, "
            "line endings CR LF; 1234 breaks joined, 456 kept");
  // A report made by default holds no conventions at all, which is worded differently from a
  // missing width.
  EXPECT_EQ(ExplainLine("a b", ConversionReport{}),
            "linejoin-cli: 'a b': no conventions found; 0 breaks joined, 0 kept");
}

TEST(ProgressTextTest, FilesBytesAndRate) {
  BatchProgress progress;
  progress.filesDone = 3;
  progress.filesTotal = 2000;
  // 3 << 20 bytes are 3 MiB, which over 2 seconds makes 1.5 MiB/s.
  progress.bytesDone = 3 << 20;
  progress.elapsed = std::chrono::seconds(2);
  EXPECT_EQ(ProgressText(progress), "3 of 2000 files, 3.0 MiB, 1.5 MiB/s");
  progress.bytesDone = 500;
  // With no time elapsed the rate has to come out as 0 and not as a division by zero. Small counts
  // are given in bytes, without a decimal.
  progress.elapsed = {};
  EXPECT_EQ(ProgressText(progress), "3 of 2000 files, 500 B, 0 B/s");
}

}  // namespace
}  // namespace linejoin::cli
