// The library as its users see it, through linejoin/linejoin.h alone: the text in memory, in
// pieces and in files give one output; options, failures and threads at once.
#include "linejoin/linejoin.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "unwrap/text_parts.h"
#include "unwrap/wrapped_texts.h"

namespace linejoin {
namespace {

using testing::Paragraphs;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A sink that keeps what it is given, and in how many runs.
class KeptSink final : public Sink {
 public:
  void Write(std::string_view bytes) override {
    text += bytes;
    // Counts calls rather than bytes, so zero means Write was not called at all, not even with an
    // empty run.
    ++writes;
  }
  std::string text;
  std::size_t writes = 0;
};

// Russian prose of about `size` bytes, wrapped at 72 with indented paragraphs.
std::string RussianText(std::size_t size, unsigned seed = 3) {
  std::string text;
  testing::WrapStyle style;
  style.width = 72;
  // Adds whole batches until the size is reached, so the text is never shorter than asked and
  // usually somewhat longer. Tests therefore compare with text.size(), not with the size they
  // asked for. Seeding with seed + part gives each batch its own seed.
  for (unsigned part = 0; text.size() < size; ++part) {
    text += testing::WrapText(testing::RandomParagraphs(testing::RussianWords(), 40, seed + part),
                              style, Paragraphs::kIndented);
  }
  return text;
}

std::string Prose() {
  testing::WrapStyle style;
  style.width = 40;
  return testing::WrapText(testing::EnglishParagraphs(), style, Paragraphs::kBlankLines);
}

// The text streamed in pieces of the given sizes, over and over until it is all fed.
std::string Streamed(std::string_view text, const std::vector<std::size_t>& sizes,
                     const Options& options = {}, Report* report = nullptr) {
  KeptSink sink;
  UnwrapStream stream(sink, options);
  // The body reads sizes[i] and the step then moves by that same size before advancing i. Sizes
  // {1, 7, 65536, 300001} start pieces at 0, 1, 8, 65544 and 365545, where the list begins again.
  // substr shortens the last piece to what is left. The list must not be empty, and its sizes must
  // be above zero or the loop would not end. An empty text goes straight to Finish.
  for (std::size_t at = 0, i = 0; at < text.size(); at += sizes[i++ % sizes.size()]) {
    stream.Feed(text.substr(at, sizes[i % sizes.size()]));
  }
  const Report finished = stream.Finish();
  if (report != nullptr) {
    *report = finished;
  }
  return sink.text;
}

// Covers both ways of working: the automatic one, which finds the wrapping itself, and the fixed
// rule, which has its own pair of texts. An empty text gives an empty result and no failure.
TEST(LibraryUnwrap, GivesEachParagraphBackOnOneLine) {
  EXPECT_EQ(Unwrap(Prose()),
            testing::UnwrappedText(testing::EnglishParagraphs(), Paragraphs::kBlankLines));
  EXPECT_EQ(Unwrap(testing::kWrapped, Options{.fixed = true}), testing::kJoined);
  EXPECT_EQ(Unwrap(""), "");
}

TEST(LibraryUnwrap, IntoASinkAndInPiecesGivesWhatTheStringHolds) {
  // Larger than what the analysis reads and than the lead a stream holds, so that the stream
  // starts converting on a later piece and the text is cut into parts for several threads.
  const std::string text = RussianText(8 << 20);
  const std::string whole = Unwrap(text);
  KeptSink sink;
  const Report report = Unwrap(text, sink);
  EXPECT_EQ(sink.text, whole);
  EXPECT_EQ(report.bytesRead, text.size());
  EXPECT_EQ(report.bytesWritten, whole.size());
  // Asserted before the fields are read, because the analysis is optional: a conversion by the
  // fixed rule reports none.
  ASSERT_TRUE(report.analysis);
  EXPECT_EQ(report.analysis->width, 72U);
  EXPECT_EQ(report.analysis->layout, Layout::kIndent);
  EXPECT_EQ(report.analysis->encoding, Encoding::kUtf8);
  EXPECT_GT(report.analysis->breaksJoined, report.analysis->breaksKept);

  // Russian letters take two bytes in UTF-8, so pieces of odd length can end in the middle of a
  // letter. The output, the byte counts and the counts of breaks must not show where the cuts
  // fell.
  for (const std::vector<std::size_t>& sizes :
       std::vector<std::vector<std::size_t>>{{1 << 20}, {4096}, {1, 7, 65536, 300001}}) {
    Report streamed;
    EXPECT_EQ(Streamed(text, sizes, {}, &streamed), whole) << "pieces of " << sizes[0];
    EXPECT_EQ(streamed.bytesRead, report.bytesRead);
    EXPECT_EQ(streamed.bytesWritten, report.bytesWritten);
    EXPECT_EQ(streamed.analysis->breaksJoined, report.analysis->breaksJoined);
    EXPECT_EQ(streamed.analysis->breaksKept, report.analysis->breaksKept);
  }
}

TEST(LibraryUnwrapStream, GivesTheWholeTextsOutputWhereverTheTextIsCut) {
  const std::string prose = Prose();
  const std::string whole = Unwrap(prose);
  // Runs from 0 to the full size inclusive, so the first and last rounds also feed an empty piece,
  // which must change nothing. ASSERT stops at the first bad cut instead of reporting the same
  // fault at each one after it.
  for (std::size_t cut = 0; cut <= prose.size(); ++cut) {
    KeptSink sink;
    UnwrapStream stream(sink);
    stream.Feed(std::string_view(prose).substr(0, cut));
    stream.Feed(std::string_view(prose).substr(cut));
    stream.Finish();
    ASSERT_EQ(sink.text, whole) << "cut at " << cut;
  }
  const std::string fixed = Unwrap(testing::kWrapped, Options{.fixed = true});
  // Goes from single bytes up to the whole text in one piece, so the fixed rule meets a piece
  // boundary at every position.
  for (std::size_t size = 1; size <= testing::kWrapped.size(); ++size) {
    EXPECT_EQ(Streamed(testing::kWrapped, {size}, Options{.fixed = true}), fixed)
        << "pieces of " << size;
  }
}

// A text of two parts wrapped at different widths: the stream reads each part as the whole-text
// call does, wherever it was cut.
TEST(LibraryUnwrapStream, GivesTheWholeTextsOutputForATextOfTwoParts) {
  const std::string text =
      testing::TwoPartText(testing::FlushProse(testing::EnglishWords(), 40, 1, 60),
                           testing::FlushProse(testing::EnglishWords(), 40, 2, 80))
          .wrapped;
  const std::string whole = Unwrap(text);
  // Pieces of one byte put a boundary everywhere, including the place where the two parts meet.
  // The larger sizes let a single piece hold many lines.
  for (const std::size_t size : {std::size_t{1}, std::size_t{333}, std::size_t{4096}}) {
    EXPECT_EQ(Streamed(text, {size}), whole) << "pieces of " << size;
  }
}

// A second part far past the lines the analysis reads: the stream finds it where the whole-text
// call does, wherever the text was cut.
TEST(LibraryUnwrapStream, GivesTheWholeTextsOutputForAPartFarIntoTheText) {
  const std::string text = testing::TwoPartText(testing::ProseOfSize(2'000'000, 11, 60),
                                                testing::ProseOfSize(1'000'000, 12, 80))
                               .wrapped;
  const std::string whole = Unwrap(text);
  for (const std::vector<std::size_t>& sizes :
       std::vector<std::vector<std::size_t>>{{65536}, {1, 7, 65536, 300001}}) {
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both long texts on a failure. The
    // message names only the first size of the list, which is enough to tell the rows apart.
    EXPECT_TRUE(Streamed(text, sizes) == whole) << "pieces of " << sizes[0];
  }
}

// Far into the text, lines too long for the threads to cut into parts, then a second part: the
// stream finds it wherever the text was cut.
TEST(LibraryUnwrapStream, GivesTheWholeTextsOutputForAPartAfterLinesTooLongForParts) {
  const std::string text =
      testing::TwoPartText(
          testing::WithLongLines(testing::ProseOfSize(2'000'000, 14, 60), 900'000, 5, 340'000),
          testing::ProseOfSize(1'000'000, 15, 80))
          .wrapped;
  const std::string whole = Unwrap(text);
  // The same text goes through in even pieces, in a mix that includes very small ones, and in
  // pieces of 1 MiB, so the long lines are met both split over several pieces and largely within
  // one.
  for (const std::vector<std::size_t>& sizes :
       std::vector<std::vector<std::size_t>>{{65536}, {1, 7, 65536, 300001}, {1 << 20}}) {
    EXPECT_TRUE(Streamed(text, sizes) == whole) << "pieces of " << sizes[0];
  }
}

// A second part whose first window falls on a table that shows no width: the stream finds it
// where the whole-text call does, wherever the text was cut.
TEST(LibraryUnwrapStream, GivesTheWholeTextsOutputForAPartWhoseFirstWindowShowsNoWidth) {
  // The same pair of parts serves both calls. The whole-text result is the reference, so this test
  // checks that the two agree and not what the right output is.
  const auto [first, second] = testing::PartBeforeItsWindow(60, 80, true);
  const std::string text = testing::TwoPartText(first, second).wrapped;
  const std::string whole = Unwrap(text);
  for (const std::vector<std::size_t>& sizes :
       std::vector<std::vector<std::size_t>>{{65536}, {1, 7, 65536, 300001}, {1 << 20}}) {
    EXPECT_TRUE(Streamed(text, sizes) == whole) << "pieces of " << sizes[0];
  }
}

TEST(LibraryUnwrapStream, WritesNothingUntilTheAnalysisHasWhatItNeeds) {
  const std::string text = RussianText(2 << 20);
  KeptSink sink;
  UnwrapStream stream(sink);
  // Only 100 KiB of at least 2 MiB is fed, and nothing may be written yet. A caller cannot count
  // on output after each Feed, and has the complete text only once Finish has returned.
  stream.Feed(std::string_view(text).substr(0, 100 << 10));
  EXPECT_TRUE(sink.text.empty());
  stream.Feed(std::string_view(text).substr(100 << 10));
  stream.Finish();
  EXPECT_EQ(sink.text, Unwrap(text));
}

// The sink is not emptied between the texts, so it ends with both outputs in order. The reports do
// start afresh: each counts its own bytes, and the widths of 40 and then 72 show that the second
// text is not converted with what was found in the first.
TEST(LibraryUnwrapStream, TakesANewTextAfterFinish) {
  const std::string first = Prose();
  const std::string second = RussianText(64 << 10);
  KeptSink sink;
  UnwrapStream stream(sink);
  stream.Feed(first);
  const Report one = stream.Finish();
  stream.Feed(second);
  const Report two = stream.Finish();
  EXPECT_EQ(sink.text, Unwrap(first) + Unwrap(second));
  EXPECT_EQ(one.bytesRead, first.size());
  EXPECT_EQ(two.bytesRead, second.size());
  EXPECT_EQ(two.bytesWritten, Unwrap(second).size());
  EXPECT_EQ(one.analysis->width, 40U);
  EXPECT_EQ(two.analysis->width, 72U);
}

TEST(LibraryUnwrapStream, TakesANewTextAfterAFailureAndWritesNothingOfTheFailedOne) {
  // A sink that fails once, on the first run it is handed, then keeps what it is given.
  class FailingOnce final : public Sink {
   public:
    // Throws while `failed` is false and keeps the bytes once it is true. Setting the flag back to
    // false makes the next write fail again.
    void Write(std::string_view bytes) override {
      if (!failed) {
        failed = true;
        throw std::runtime_error("the disk is full");
      }
      text += bytes;
    }
    bool failed = false;
    std::string text;
  };
  // The length is given because the text holds zero bytes: without it the string would end at the
  // first one, after 3 bytes instead of 8.
  const std::string utf16("\xff\xfeh\0i\0\n\0", 8);
  const std::string large = RussianText(2 << 20);
  const std::string prose = Prose();
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed" : "automatic");
    const Options options{.fixed = fixed};
    FailingOnce sink;
    UnwrapStream stream(sink, options);
    // Automatic only, because the fixed rule copies UTF-16 instead of refusing it. The sink is
    // still set to fail here, so a write before the refusal would raise the sink's error in place
    // of the EEncodingError expected.
    if (!fixed) {
      stream.Feed(utf16);
      EXPECT_FAILURE(stream.Finish(), EEncodingError,
                     "UTF-16 text is not supported: convert it to UTF-8 first");
    }
    // Both calls stand in one block because the first write, and so the failure, may come from
    // either. If Feed throws, Finish is skipped, and the stream must still accept the next text.
    EXPECT_THROW(
        {
          stream.Feed(large);
          stream.Finish();
        },
        std::runtime_error);
    // The sink accepts bytes at this point, so anything written by this Feed would stay in its
    // text and spoil the comparison at the end. The piece must be held until Finish, which then
    // meets the sink made to fail again on the next line.
    stream.Feed(std::string_view(large).substr(0, 12345));  // a text left unfinished by a failure
    sink.failed = false;
    EXPECT_THROW(stream.Finish(), std::runtime_error);
    stream.Feed(prose);
    const Report report = stream.Finish();
    // The same sink has been through all the failed texts, so holding the prose alone shows that
    // nothing of them was written late. The counts of the report start from zero as well.
    EXPECT_EQ(sink.text, Unwrap(prose, options));
    EXPECT_EQ(report.bytesRead, prose.size());
    EXPECT_EQ(report.bytesWritten, sink.text.size());
  }
}

TEST(LibraryOptions, RefusesWhatCannotRunWithTheLibrarysMessage) {
  // Each row breaks one rule. kPlain is a value that Explain reports for a text, yet it is refused
  // as a choice. With `fixed`, the other options are refused even where their value would be valid
  // alone, as a width of 72 is.
  const struct {
    Options options;
    const char* message;
  } rows[] = {
      {Options{.width = 0}, "width takes a whole number from 1 to 100000, not 0"},
      {Options{.width = 100001}, "width takes a whole number from 1 to 100000, not 100001"},
      {Options{.layout = Layout::kMixed}, "layout takes indent, blank or flush, not mixed"},
      {Options{.markup = Markup::kPlain}, "markup takes markdown or none, not plain"},
      {Options{.fixed = true, .width = 72}, "width cannot be used with fixed"},
      {Options{.fixed = true, .layout = Layout::kBlank}, "layout cannot be used with fixed"},
      {Options{.fixed = true, .count = CountingUnit::kBytes}, "count cannot be used with fixed"},
      {Options{.fixed = true, .eol = EolChoice::kKeep}, "eol cannot be used with fixed"},
      {Options{.fixed = true, .dehyphenate = true}, "dehyphenate cannot be used with fixed"},
      {Options{.fixed = true, .markup = Markup::kNone}, "markup cannot be used with fixed"},
  };
  TempDir dir;
  WriteFile(dir.File("in.txt"), Prose());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    EXPECT_FAILURE(CheckOptions(row.options), EOptionError, row.message);
    // The same refusal is expected from every way in: the check itself, the call in memory, the
    // stream's constructor before anything is fed, and the conversion of files.
    EXPECT_FAILURE(Unwrap(Prose(), row.options), EOptionError, row.message);
    KeptSink sink;
    EXPECT_FAILURE(UnwrapStream(sink, row.options), EOptionError, row.message);
    EXPECT_FAILURE(ConvertFile(dir.File("in.txt"), dir.File("out.txt"), row.options), EOptionError,
                   row.message);
    // A refused conversion must leave no output file, not even an empty one. The name is shared by
    // the rows, so a file left by one would also fail those after it.
    EXPECT_FALSE(testing::Exists(dir.File("out.txt")));
  }
  // The widths 1 and 100000 are the ends of the range and are accepted, while their neighbours 0
  // and 100001 are refused in the rows above.
  EXPECT_NO_THROW(CheckOptions(Options{.width = 1, .layout = Layout::kFlush}));
  EXPECT_NO_THROW(
      CheckOptions(Options{.width = 100000, .dehyphenate = true, .markup = Markup::kMarkdown}));
}

TEST(LibraryOptions, ReadsTheWordsOfTheCommandLine) {
  EXPECT_EQ(ParseLayout("indent"), Layout::kIndent);
  EXPECT_EQ(ParseLayout("blank"), Layout::kBlank);
  EXPECT_EQ(ParseLayout("flush"), Layout::kFlush);
  EXPECT_EQ(ParseCount("chars"), CountingUnit::kChars);
  EXPECT_EQ(ParseCount("bytes"), CountingUnit::kBytes);
  EXPECT_EQ(ParseEol("keep"), EolChoice::kKeep);
  EXPECT_EQ(ParseEol("lf"), EolChoice::kLf);
  EXPECT_EQ(ParseEol("crlf"), EolChoice::kCrLf);
  EXPECT_EQ(ParseMarkup("markdown"), Markup::kMarkdown);
  EXPECT_EQ(ParseMarkup("none"), Markup::kNone);
  // Words must match exactly: "crlf" is read but "CRLF" is not, and an empty word is refused too.
  // These messages put the word in quotes, unlike those for an Options value, which end in a bare
  // "not mixed".
  EXPECT_FAILURE(ParseLayout("mixed"), EOptionError,
                 "layout takes indent, blank or flush, not 'mixed'");
  EXPECT_FAILURE(ParseCount("words"), EOptionError, "count takes chars or bytes, not 'words'");
  EXPECT_FAILURE(ParseEol("CRLF"), EOptionError, "eol takes keep, lf or crlf, not 'CRLF'");
  EXPECT_FAILURE(ParseMarkup(""), EOptionError, "markup takes markdown or none, not ''");
}

TEST(LibraryExplain, SaysWhatWasFoundAndDone) {
  const std::string prose = Prose();
  const Analysis found = Explain(prose);
  EXPECT_EQ(found.width, 40U);
  EXPECT_EQ(found.unit, CountingUnit::kChars);
  EXPECT_EQ(found.layout, Layout::kBlank);
  EXPECT_EQ(found.encoding, Encoding::kUtf8);
  EXPECT_EQ(found.lineEnding, LineEnding::kLf);
  EXPECT_EQ(found.markup, Markup::kPlain);
  // Every break is either joined or kept and is counted once, so the two add up to the number of
  // newlines in the text.
  EXPECT_EQ(found.breaksJoined + found.breaksKept,
            static_cast<std::uint64_t>(std::count(prose.begin(), prose.end(), '\n')));
  EXPECT_FALSE(found.FoundNoWidth());
  // A width given in the options is reported as it stands, 30 here, although the same prose is
  // found to be 40 wide without it.
  EXPECT_EQ(Explain(Prose(), Options{.width = 30}).width, 30U);
  EXPECT_TRUE(Explain("A short line\nand another\n").FoundNoWidth());
  EXPECT_FAILURE(Explain(Prose(), Options{.fixed = true}), EOptionError,
                 "explain cannot be used with fixed");
  // The name of a layout is the word ParseLayout reads, but the name of a line ending is not the
  // option's word: "LF" here, "lf" there.
  EXPECT_EQ(Name(found.layout), "blank");
  EXPECT_EQ(Name(found.lineEnding), "LF");
}

TEST(LibraryUnwrap, RefusesUtf16WithoutWritingAndTheFixedRuleCopiesIt) {
  const std::string utf16("\xff\xfeh\0i\0\n\0", 8);
  const char* refusal = "UTF-16 text is not supported: convert it to UTF-8 first";
  KeptSink sink;
  EXPECT_FAILURE(Unwrap(utf16, sink), EEncodingError, refusal);
  // Pieces of 3 bytes part the "h" from its zero byte, so the text must be recognised although a
  // piece ends inside a two-byte unit.
  EXPECT_FAILURE(Streamed(utf16, {3}), EEncodingError, refusal);
  // Counts runs and not bytes, so even an empty write before the refusal would show. It covers the
  // call on the whole text, as Streamed has a sink of its own.
  EXPECT_EQ(sink.writes, 0U);
  EXPECT_EQ(Unwrap(utf16, Options{.fixed = true}), utf16);
}

TEST(LibraryUnwrap, PassesOnWhatTheSinkRaises) {
  // Write is private here, which does not matter: the library calls it through Sink, where it is
  // public.
  class FullSink final : public Sink {
    void Write(std::string_view) override { throw std::runtime_error("the sink is full"); }
  } full;
  // The sink's own exception must reach the caller as std::runtime_error, by the automatic way and
  // by the fixed rule alike.
  EXPECT_THROW(Unwrap(RussianText(1 << 20), full), std::runtime_error);
  EXPECT_THROW(Unwrap(Prose(), full, Options{.fixed = true}), std::runtime_error);
}

TEST(LibraryFiles, ConvertAsTheCommandLineDoes) {
  TempDir dir;
  const std::string text = RussianText(3 << 20);
  WriteFile(dir.File("in.txt"), text);
  const Report report = ConvertFile(dir.File("in.txt"), dir.File("out.txt"));
  EXPECT_EQ(ReadFile(dir.File("out.txt")), Unwrap(text));
  EXPECT_EQ(report.bytesRead, text.size());
  EXPECT_EQ(report.bytesWritten, Unwrap(text).size());
  EXPECT_EQ(report.analysis->width, 72U);

  WriteFile(dir.File("book.txt"), testing::kWrapped);
  const Report fixed = ConvertInPlace(dir.File("book.txt"), Options{.fixed = true});
  EXPECT_EQ(ReadFile(dir.File("book.txt")), testing::kJoined);
  // The fixed rule analyses nothing, so its report has no analysis. Callers must test for one
  // before reading it.
  EXPECT_FALSE(fixed.analysis);
  // Compares the whole folder, so a temporary file left behind by either conversion would fail the
  // test.
  EXPECT_EQ(testing::FolderEntries(dir.Path()),
            (std::set<std::string>{"in.txt", "out.txt", "book.txt"}));
}

TEST(LibraryFiles, EveryFailureNamesItsFileAndTheSystemsReason) {
  TempDir dir;
  WriteFile(dir.File("in.txt"), Prose());
  const std::string missing = dir.File("missing.txt");
  try {
    ConvertFile(missing, dir.File("out.txt"));
    // Reached only if nothing was thrown. Without it, a conversion that wrongly succeeded would
    // pass in silence, as the checks stand in the catch block.
    ADD_FAILURE() << "a missing input converted";
  } catch (const EFOpenError& failure) {
    EXPECT_EQ(failure.FileName(), missing);
    EXPECT_EQ(failure.SystemError(), ENOENT);
    EXPECT_EQ(FailureText(failure), missing + ": Cannot open file (No such file or directory).");
  }
  EXPECT_FALSE(testing::Exists(dir.File("out.txt")));
  const std::string nowhere = dir.File("no-folder/out.txt");
  try {
    ConvertFile(dir.File("in.txt"), nowhere);
    // An output that cannot be made raises EInOutError and names the output, while a missing input
    // raises EFOpenError and names the input. The types and the names together tell a caller which
    // side failed.
    ADD_FAILURE() << "an output in a missing folder was written";
  } catch (const EInOutError& failure) {
    EXPECT_EQ(failure.FileName(), nowhere);
    EXPECT_EQ(failure.SystemError(), ENOENT);
    EXPECT_EQ(failure.Message(), "Invalid filename");
  }
  try {
    ConvertInPlace(dir.File("no-folder"));
    // Caught as the general Exception, since only the name of the file is checked here and not the
    // kind of failure.
    ADD_FAILURE() << "a missing file was converted in place";
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.FileName(), dir.File("no-folder"));
  }
}

TEST(LibraryFiles, TakeADashForAFilesName) {
  TempDir dir;
  // The working folder belongs to the whole process, so it is put back before the test ends: later
  // tests would otherwise run in a folder that is gone.
  const std::string before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  WriteFile("-", Prose());
  // Comes before the conversion in place, which replaces "-" with its unwrapped text. In the other
  // order this call would no longer be given wrapped text. The bare name matters too, as a full
  // path would not be just a dash.
  ConvertFile("-", "joined");
  ConvertInPlace("-");
  std::filesystem::current_path(before);
  EXPECT_EQ(ReadFile(dir.File("joined")), Unwrap(Prose()));
  EXPECT_EQ(ReadFile(dir.File("-")), Unwrap(Prose()));
}

TEST(LibraryThreads, ConversionsAtOnceGiveWhatEachGivesAlone) {
  std::vector<std::string> texts;
  std::vector<std::string> alone;
  for (unsigned i = 0; i < 12; ++i) {
    // The sizes asked for go round 128, 256, 512 KiB and 1 MiB, three texts of each, so that short
    // and long conversions overlap. The results to compare with are made here, before any thread
    // starts.
    texts.push_back(RussianText(std::size_t{1} << (17 + i % 4), 10 + i));
    alone.push_back(Unwrap(texts.back()));
  }
  // Given its full size beforehand, so that each thread writes to its own element without a lock
  // and the vector does not move while they run.
  std::vector<std::string> together(texts.size());
  {
    // The block matters: a jthread joins when it is destroyed, so all have finished before the
    // results are compared after the closing brace.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The index is captured by value because the loop goes on changing it while the threads run.
      // The vectors are captured by reference and outlive the threads.
      threads.emplace_back([&, i] {
        // Three rounds make 36 conversions in all and keep the threads overlapping longer. Each
        // round overwrites the last, so the comparison sees the third.
        for (int round = 0; round < 3; ++round) {
          together[i] = Unwrap(texts[i]);
        }
      });
    }
  }
  EXPECT_EQ(together, alone);
}

}  // namespace
}  // namespace linejoin
