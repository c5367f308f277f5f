// Properties of the automatic mode over many random and real texts: it changes nothing but white
// space, its output and analysis do not depend on where the text was cut, and it agrees with the
// line-at-a-time model.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "convert/text/line_splitter.h"
#include "convert/unwrap/parallel_unwrapper.h"
#include "convert/unwrap/parted_unwrapper.h"
#include "convert/unwrap/text_analysis.h"
#include "convert/unwrap/unwrap.h"
#include "convert/unwrap/unwrapper.h"
#include "support/test_support.h"
#include "unwrap/reference_unwrapper.h"
#include "unwrap/text_parts.h"
#include "unwrap/unwrap_options.h"
#include "unwrap/wrapped_documents.h"
#include "unwrap/wrapped_texts.h"

namespace linejoin {
namespace {

using testing::Options;
using testing::Paragraphs;
using testing::ReferenceUnwrap;
using testing::WrapStyle;
using testing::WrapText;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Where a text is cut into pieces: the sizes of the pieces in turn, the last one repeated.
using Cuts = std::vector<std::size_t>;

std::string UnwrapWhole(std::string_view text, const UnwrapOptions& options) {
  StringSink sink;
  Unwrap(text, options, sink);
  return sink.Text();
}

template <class Each>
void ForEachPiece(std::string_view text, const Cuts& cuts, Each&& each) {
  std::size_t n = 0;
  while (!text.empty()) {
    const std::size_t size = std::min(text.size(), cuts[std::min(n++, cuts.size() - 1)]);
    each(text.substr(0, size));
    text.remove_prefix(size);
  }
}

std::vector<TextPart> PartsOf(std::string_view text, const UnwrapOptions& options) {
  TextAnalyzer analyzer;
  analyzer.Feed(text);
  return analyzer.Parts(options);
}

// On one thread, each part of the text by its own conventions.
std::string UnwrapInPieces(std::string_view text, const UnwrapOptions& options, const Cuts& cuts) {
  StringSink sink;
  PartedUnwrapper unwrapper(PartsOf(text, options), options, 1);
  ForEachPiece(text, cuts, [&](std::string_view piece) { unwrapper.Feed(piece, sink); });
  unwrapper.Finish(sink);
  return sink.Text();
}

// On three threads, in parts of `partSize` bytes or so, which puts part bounds everywhere.
std::string UnwrapInParallel(std::string_view text, const UnwrapOptions& options, const Cuts& cuts,
                             std::size_t partSize) {
  StringSink sink;
  PartedUnwrapper unwrapper(PartsOf(text, options), options, 3, partSize);
  ForEachPiece(text, cuts, [&](std::string_view piece) { unwrapper.Feed(piece, sink); });
  unwrapper.Finish(sink);
  return sink.Text();
}

// The analysis of the whole, and where the parts begin with how each was read.
struct Analysis {
  TextConventions whole;
  std::vector<TextPart> parts;
  friend bool operator==(const Analysis&, const Analysis&) = default;
};

Analysis AnalyzeInPieces(std::string_view text, const UnwrapOptions& options, const Cuts& cuts) {
  TextAnalyzer analyzer;
  ForEachPiece(text, cuts, [&](std::string_view piece) { analyzer.Feed(piece); });
  return {analyzer.Result(options), analyzer.Parts(options)};
}

Cuts RandomCuts(std::mt19937& random, std::size_t longest) {
  std::uniform_int_distribution<std::size_t> size(0, longest);
  Cuts cuts;
  for (int i = 0; i < 64; ++i) {
    cuts.push_back(size(random));  // empty pieces too
  }
  cuts.push_back(longest);
  return cuts;
}

// The output is the input with some breaks joined; with dehyphenate some '-' may be gone too.
::testing::AssertionResult IsExact(std::string_view input, std::string_view output, Script script,
                                   bool dehyphenate) {
  const std::size_t change = testing::FirstChangeButJoins(input, output, dehyphenate, script);
  if (change == std::string_view::npos) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the output differs from byte " << change << " on";
}

// Text from the bytes that matter to splitting and holding: breaks, white space, hyphens, UTF-8
// pairs, NUL and a byte that is never UTF-8.
std::string RandomBytes(std::mt19937& random, std::size_t longest) {
  static const std::string_view kTokens[] = {"\r",
                                             "\n",
                                             "\r\n",
                                             " ",
                                             "  ",
                                             "\t",
                                             "-",
                                             "a",
                                             "b",
                                             "x",
                                             "xy",
                                             "A",
                                             "\xD1\x8B",
                                             "\xD0\x94",
                                             "\xE2\x80\x94 ",
                                             "\xC2\xA0",
                                             "> ",
                                             "|",
                                             std::string_view("\0", 1),
                                             "\xFF",
                                             ".",
                                             ",",
                                             "1. ",
                                             "- ",
                                             "\xEF\xBB\xBF"};
  std::uniform_int_distribution<std::size_t> token(0, std::size(kTokens) - 1);
  std::uniform_int_distribution<std::size_t> count(0, longest);
  std::string text;
  for (std::size_t n = count(random); n > 0; --n) {
    text += kTokens[token(random)];
  }
  return text;
}

// Prose of random words wrapped at a random width and laid out at random; now and then with
// trailing spaces, hyphen breaks, a mix of line breaks, or in a Cyrillic code page.
std::string RandomWrappedText(std::mt19937& random) {
  const bool russian = random() % 2 == 0;
  const auto paragraphs = testing::RandomParagraphs(
      russian ? testing::RussianWords() : testing::EnglishWords(), 1 + random() % 12, random());
  WrapStyle style;
  style.width = 20 + random() % 80;
  style.trailingSpace = random() % 4 == 0;
  style.breakOnHyphens = random() % 2 == 0;
  const auto layout = static_cast<Paragraphs>(random() % 3);
  static const std::string_view kBreaks[] = {"\n", "\r\n", "\r"};
  std::string text = WrapText(paragraphs, style, layout, kBreaks[random() % 3]);
  if (random() % 4 == 0) {
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
      if (random() % 3 == 0) {
        text.insert(at, "\r");
      }
    }
  }
  if (russian && random() % 3 == 0) {
    text = testing::ToCodePage(text, random() % 2 == 0);
  }
  return text;
}

UnwrapOptions RandomOptions(std::mt19937& random) {
  UnwrapOptions options;
  options.eol = static_cast<EolChoice>(random() % 3);
  options.dehyphenate = random() % 2 == 0;
  if (random() % 2 == 0) {
    options.width = 1 + random() % 40;  // short random lines: joins happen
  }
  if (random() % 4 == 0) {
    options.layout = static_cast<Layout>(random() % 3);
  }
  if (random() % 8 == 0) {
    options.unit = static_cast<CountingUnit>(random() % 2);
  }
  return options;
}

// Checks that the output is exact and the same on every path, whatever the cuts.
void CheckEveryPath(std::string_view text, const UnwrapOptions& options, std::mt19937& random,
                    const Cuts& extraCuts = {}) {
  const std::string whole = UnwrapWhole(text, options);
  ASSERT_TRUE(IsExact(text, whole, AnalyzeText(text, options).script, options.dehyphenate));
  std::vector<Cuts> cutSets = {{1}, {2}, {3}, {7}, {4096}, RandomCuts(random, 40)};
  if (!extraCuts.empty()) {
    cutSets.push_back(extraCuts);
  }
  const Analysis found{AnalyzeText(text, options), PartsOf(text, options)};
  for (const Cuts& cuts : cutSets) {
    if (cuts.size() == 1 && cuts[0] < 4 && text.size() > (1 << 16)) {
      continue;  // tiny pieces of a large text prove no more than those of a small one
    }
    ASSERT_EQ(UnwrapInPieces(text, options, cuts), whole) << "pieces of " << cuts[0];
    const std::size_t partSize = 1 + random() % std::max<std::size_t>(text.size() / 4, 1);
    ASSERT_EQ(UnwrapInParallel(text, options, cuts, partSize), whole)
        << "in parallel, pieces of " << cuts[0] << ", parts of " << partSize;
    ASSERT_EQ(AnalyzeInPieces(text, options, cuts), found) << "analysis, pieces of " << cuts[0];
  }
}

// Checks every property on one text: exact, as the model, and the same whatever the cuts.
void CheckEveryProperty(std::string_view text, const UnwrapOptions& options, std::mt19937& random,
                        const Cuts& extraCuts = {}) {
  ASSERT_EQ(UnwrapWhole(text, options), ReferenceUnwrap(text, AnalyzeText(text, options), options))
      << "the model";
  CheckEveryPath(text, options, random, extraCuts);
}

// The judge of exactness itself: a join may take the white space on both sides of its break,
// a kept break none of it.
TEST(UnwrapProperties, ExactnessAllowsOnlyJoins) {
  struct Case {
    std::string_view input;
    std::string_view output;
    bool exact;
  };
  for (const Case& c : {Case{"a  \n  b\n", "a b\n", true}, Case{"a \t\nb", "a\t b", false},
                        Case{"a \t\nb", "a \tb", true}, Case{"a  \nb", "ab", true},
                        Case{"a  \nb", "a\nb", false}, Case{"a  \nb", "a \nb", false},
                        Case{"a\n> b", "a b", true}, Case{"a b\n", "a  b\n", false}}) {
    EXPECT_EQ(testing::FirstChangeButJoins(c.input, c.output, false) == std::string_view::npos,
              c.exact)
        << c.input << " -> " << c.output;
  }
}

TEST(UnwrapProperties, AgreesWithTheModelOnRandomBytes) {
  std::mt19937 random(20261222);
  for (int i = 0; i < (kSanitized ? 1000 : 4000); ++i) {
    const std::string text = RandomBytes(random, 120);
    const UnwrapOptions options = RandomOptions(random);
    SCOPED_TRACE(::testing::Message() << "input #" << i << ": " << ::testing::PrintToString(text));
    CheckEveryProperty(text, options, random);
    if (HasFatalFailure()) {
      return;
    }
  }
}

TEST(UnwrapProperties, AgreesWithTheModelOnRandomWrappedTexts) {
  std::mt19937 random(7);
  for (int i = 0; i < 300; ++i) {
    const std::string text = RandomWrappedText(random);
    UnwrapOptions options = RandomOptions(random);
    if (random() % 2 == 0) {
      options.width.reset();  // the width the analysis finds
    }
    SCOPED_TRACE(::testing::Message() << "text #" << i);
    CheckEveryProperty(text, options, random);
    if (HasFatalFailure()) {
      return;
    }
  }
}

// Documents of prose in margins, quoted mail, hanging indents, code and tables, and Markdown whose
// code blocks open in one part of a text and close in another.
TEST(UnwrapProperties, AgreesWithTheModelOnRandomDocuments) {
  std::mt19937 random(23);
  for (int i = 0; i < (kSanitized ? 20 : 60); ++i) {
    const std::size_t width = 40 + random() % 60;
    const testing::Document document = i % 2 == 0 ? testing::RandomDocument(random, 20, width)
                                                  : testing::RandomMarkdown(random, 20, width);
    SCOPED_TRACE(::testing::Message() << "document #" << i);
    CheckEveryProperty(document.wrapped, i % 3 == 0 ? RandomOptions(random) : UnwrapOptions{},
                       random);
    if (HasFatalFailure()) {
      return;
    }
  }
}

// Every piece size over a range, with parts of a few bytes: the lines around every seam between
// what the parallel unwrapper holds and a new piece, and between parts, are read as context.
TEST(UnwrapProperties, PartsAndPiecesCutEverywhereGiveTheSameOutput) {
  std::mt19937 random(17);
  for (int i = 0; i < 12; ++i) {
    std::string text = RandomWrappedText(random);
    if (i % 3 == 0) {
      // Verse between the paragraphs: short lines, whose neighbours decide their breaks.
      text.insert(text.size() / 2, "Short line\nand another\nA third one,\nthe last.\n\n");
    }
    const UnwrapOptions options = i % 2 == 0 ? UnwrapOptions{} : RandomOptions(random);
    const std::string whole = UnwrapWhole(text, options);
    SCOPED_TRACE(::testing::Message() << "text #" << i);
    for (std::size_t piece = 20; piece < 400; ++piece) {
      ASSERT_EQ(UnwrapInParallel(text, options, {piece}, 6), whole) << "pieces of " << piece;
    }
  }
}

// Lines fed before more comes at once are written where they lie, or kept for the next piece's
// first part where they are few: either way, with the seam before the next piece anywhere and in
// pieces of every sort after it, the output is the same.
TEST(UnwrapProperties, LinesFedBeforeMoreGiveTheSameOutputWhereverTheyEnd) {
  std::mt19937 random(29);
  for (int i = 0; i < 4; ++i) {
    const std::string text = RandomWrappedText(random);
    const UnwrapOptions options = i % 2 == 0 ? UnwrapOptions{} : RandomOptions(random);
    const std::string whole = UnwrapWhole(text, options);
    const TextConventions conventions = AnalyzeText(text, options);
    SCOPED_TRACE(::testing::Message() << "text #" << i);
    for (const std::size_t partSize : {std::size_t{6}, std::size_t{64}, std::size_t{512}}) {
      for (std::size_t before = 1; before < text.size(); before += 1 + before / 3) {
        for (const Cuts& cuts : {Cuts{7}, Cuts{1 << 20}, RandomCuts(random, 400)}) {
          StringSink sink;
          ParallelUnwrapper unwrapper(conventions, options, 3, partSize);
          bool beforeMore = true;  // every other piece is followed at once by the next
          unwrapper.FeedBeforeMore(std::string_view(text).substr(0, before), sink);
          ForEachPiece(std::string_view(text).substr(before), cuts, [&](std::string_view piece) {
            beforeMore = !beforeMore;
            if (beforeMore) {
              unwrapper.FeedBeforeMore(piece, sink);
            } else {
              unwrapper.Feed(piece, sink);
            }
          });
          unwrapper.Finish(sink);
          ASSERT_EQ(sink.Text(), whole)
              << "parts of " << partSize << ", " << before << " bytes first, pieces of " << cuts[0];
        }
      }
    }
  }
}

// Texts of two parts, of two widths or of prose and code: every path gives the same output,
// however the text is cut, also where a seam between parts falls inside a piece or a part of the
// parallel unwrapper.
TEST(UnwrapProperties, TextsOfTwoPartsGiveTheSameOutputOnEveryPath) {
  std::mt19937 random(29);
  for (int i = 0; i < 6; ++i) {
    const std::size_t first = 50 + random() % 30;
    const std::size_t second = i % 2 == 0 ? first + 20 : first - 20;
    const auto& words = i % 3 == 0 ? testing::RussianWords() : testing::EnglishWords();
    std::string text = testing::TwoPartText(testing::FlushProse(words, 30, random(), first),
                                            testing::FlushProse(words, 30, random(), second))
                           .wrapped;
    if (i % 3 == 1) {
      text = testing::ToCodePage(text, false);
    }
    const UnwrapOptions options = i % 2 == 0 ? UnwrapOptions{} : Options().Dehyphenate();
    SCOPED_TRACE(::testing::Message() << "text #" << i << ", " << first << " then " << second);
    ASSERT_EQ(PartsOf(text, options).size(), 2u);
    CheckEveryPath(text, options, random, RandomCuts(random, 3000));
    const std::string whole = UnwrapWhole(text, options);
    for (std::size_t piece = 500; piece < 700; piece += 7) {
      ASSERT_EQ(UnwrapInParallel(text, options, {piece}, 64), whole) << "pieces of " << piece;
    }
    if (HasFatalFailure()) {
      return;
    }
  }
}

// A text whose first part runs past the lines the statistics are read from: the second part is
// read from where it begins on, and every path still agrees.
TEST(UnwrapProperties, ALargeTextOfTwoPartsGivesTheSameOutputOnEveryPath) {
  std::mt19937 random(31);
  const std::string text =
      testing::TwoPartText(testing::FlushProse(testing::EnglishWords(), 1800, 1, 60),
                           testing::FlushProse(testing::EnglishWords(), 1800, 2, 80))
          .wrapped;
  ASSERT_GT(text.size(), 600u * 1024);
  const std::vector<TextPart> parts = PartsOf(text, {});
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_GT(parts[1].start.offset, 256u * 1024);
  EXPECT_EQ(parts[1].conventions.width, 80u);
  const std::string whole = UnwrapWhole(text, {});
  for (const Cuts& cuts : {Cuts{4096}, Cuts{65536}, RandomCuts(random, 100000)}) {
    ASSERT_EQ(UnwrapInPieces(text, {}, cuts), whole) << "pieces of " << cuts[0];
    ASSERT_EQ(UnwrapInParallel(text, {}, cuts, 4096), whole)
        << "in parallel, pieces of " << cuts[0];
    ASSERT_EQ(AnalyzeInPieces(text, {}, cuts), (Analysis{AnalyzeText(text), parts}));
  }
}

// The license texts this system ships, as they are and re-wrapped at several widths and layouts.
std::vector<std::string> RealTexts() {
  std::vector<std::string> texts;
  const std::filesystem::path folder = "/usr/share/common-licenses";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_regular_file() || entry.is_symlink()) {
      continue;
    }
    const std::string raw = testing::ReadFile(entry.path().string());
    texts.push_back(raw);
    // Paragraphs: runs of non-empty lines, their white space made single spaces.
    std::vector<std::string> paragraphs(1);
    bool gap = true;
    for (std::size_t at = 0; at <= raw.size(); ++at) {
      const char c = at < raw.size() ? raw[at] : '\n';
      if (c == '\n' && at + 1 < raw.size() && raw[at + 1] == '\n' && !paragraphs.back().empty()) {
        paragraphs.emplace_back();
      }
      if (c == ' ' || c == '\t' || c == '\n') {
        gap = true;
      } else {
        if (gap && !paragraphs.back().empty()) {
          paragraphs.back() += ' ';
        }
        paragraphs.back() += c;
        gap = false;
      }
    }
    for (const std::size_t width : {40, 72}) {
      for (const auto layout :
           {Paragraphs::kIndented, Paragraphs::kBlankLines, Paragraphs::kFlush}) {
        WrapStyle style;
        style.width = width;
        style.breakOnHyphens = width == 40;
        texts.push_back(WrapText(paragraphs, style, layout, width == 40 ? "\r\n" : "\n"));
      }
    }
  }
  const auto russian = testing::RandomParagraphs(testing::RussianWords(), 300, 3);
  const std::string cyrillic = WrapText(russian, WrapStyle{}, Paragraphs::kIndented);
  texts.push_back(cyrillic);
  texts.push_back(testing::ToCodePage(cyrillic, false));
  texts.push_back(testing::ToCodePage(WrapText(russian, WrapStyle{}, Paragraphs::kFlush), true));
  return texts;
}

TEST(UnwrapProperties, RealTextsKeepEveryByteButWhiteSpaceWhateverTheOptions) {
  const std::vector<std::string> texts = RealTexts();
  ASSERT_GE(texts.size(), 3u);
  const UnwrapOptions variants[] = {{},
                                    Options().Eol(EolChoice::kLf),
                                    Options().Eol(EolChoice::kCrLf),
                                    Options().Dehyphenate(),
                                    Options().Width(30).Laid(Layout::kFlush),
                                    Options().Unit(CountingUnit::kBytes).Dehyphenate()};
  for (std::size_t t = 0; t < texts.size(); ++t) {
    for (const UnwrapOptions& options : variants) {
      SCOPED_TRACE(::testing::Message() << "text #" << t);
      const std::string whole = UnwrapWhole(texts[t], options);
      ASSERT_TRUE(
          IsExact(texts[t], whole, AnalyzeText(texts[t], options).script, options.dehyphenate));
      ASSERT_EQ(whole, ReferenceUnwrap(texts[t], AnalyzeText(texts[t], options), options));
    }
  }
}

TEST(UnwrapProperties, RealTextsGiveTheSameOutputAndAnalysisWhereverTheyAreCut) {
  const std::vector<std::string> texts = RealTexts();
  std::mt19937 random(11);
  for (std::size_t t = 0; t < texts.size(); t += kSanitized ? 3 : 1) {
    SCOPED_TRACE(::testing::Message() << "text #" << t);
    CheckEveryProperty(texts[t], {}, random, RandomCuts(random, 5000));
    CheckEveryProperty(texts[t], Options().Eol(EolChoice::kCrLf).Dehyphenate(), random);
    if (HasFatalFailure()) {
      return;
    }
  }
}

struct HardInput {
  const char* name;
  std::string text;
};

std::vector<HardInput> HardInputs() {
  constexpr std::size_t kSize = kSanitized ? 1 << 16 : 1 << 18;
  constexpr std::size_t kHeld = LineSplitter::kLongestHeldLine;
  std::mt19937 random(5);
  std::string binary(kSize, '\0');
  for (char& c : binary) {
    c = static_cast<char>(random());
  }
  const std::string prose = WrapText(testing::EnglishParagraphs(), WrapStyle{}, Paragraphs::kFlush);
  std::string words;
  while (words.size() < 3 * kHeld) {
    words += "the keeper lit the lamp. ";
  }
  return {
      {"binary_data", binary},
      {"nul_bytes", std::string(kSize, '\0')},
      {"nothing_but_cr", std::string(kSize, '\r')},
      {"nothing_but_lf", std::string(kSize, '\n')},
      {"nothing_but_crlf",
       [&] {
         std::string text;
         while (text.size() < kSize) {
           text += "\r\n";
         }
         return text;
       }()},
      {"lines_longer_than_the_splitter_holds_between_prose",
       prose + words + "\n" + prose + std::string(kHeld + 1, 'x') + "-\nnext\r" +
           std::string(kHeld, 'y') + "\r\n" + std::string(kHeld + 5, ' ') + "indented\n" + prose},
      {"last_line_longer_than_the_splitter_holds", prose + words},
  };
}

TEST(UnwrapProperties, HardInputsNeitherFailNorChangeAByte) {
  std::mt19937 random(13);
  for (const HardInput& input : HardInputs()) {
    SCOPED_TRACE(input.name);
    for (const UnwrapOptions& options :
         {UnwrapOptions{},
          UnwrapOptions(Options().Width(20).Eol(EolChoice::kCrLf).Dehyphenate())}) {
      CheckEveryProperty(input.text, options, random, RandomCuts(random, 70000));
    }
  }
}

// Runs of one line repeated, which the Unwrapper takes many at a time, between paragraphs of
// prose: blank lines of every break, lines that are joined, that hold a hyphen, that open or
// close blocks of Markdown each time, quoted and indented lines, and runs of lines ended by CR
// whose last CR is followed by LF, so that the last line is ended by CR LF; cut anywhere, on
// threads, and with the options that change what the repeated lines give.
TEST(UnwrapProperties, RunsOfALineRepeatedGiveTheModelsOutput) {
  const std::string prose = WrapText(testing::EnglishParagraphs(), WrapStyle{}, Paragraphs::kFlush);
  struct Run {
    std::string_view line;
    std::string_view after;  // between the run and the prose after it
  };
  const Run kRuns[] = {{"\n", ""},          {"\r\n", ""},     {"\r", ""},
                       {"a\n", ""},         {"a-\r\n", ""},   {"  \n", ""},
                       {"word word\n", ""}, {"```\n", ""},    {"> a\n", ""},
                       {"    code;\n", ""}, {"- item\n", ""}, {"\xD0\x94\xD0\xB0\r", ""},
                       {"\r", "\n"},        {"a\r", "\n"}};
  std::mt19937 random(19);
  for (const auto& [line, after] : kRuns) {
    std::string text = prose;
    for (int i = 0; i < 3000; ++i) {
      text += line;
    }
    text += after;
    text += prose;
    text += line;
    text += line;
    for (const UnwrapOptions& options :
         {UnwrapOptions{}, UnwrapOptions(Options().Width(1).Eol(EolChoice::kLf).Dehyphenate()),
          UnwrapOptions(Options().Eol(EolChoice::kCrLf)),
          UnwrapOptions(Options().Read(Markup::kMarkdown).Width(5))}) {
      SCOPED_TRACE(::testing::Message()
                   << "line " << ::testing::PrintToString(std::string(line)) << " then "
                   << ::testing::PrintToString(std::string(after)));
      CheckEveryProperty(text, options, random, RandomCuts(random, 9000));
      if (HasFatalFailure()) {
        return;
      }
    }
  }
}

// Paragraphs of plain lines, whose lines a piece holds are taken in a run of their own: with each
// kind of break, a line now and then that ends in blanks, lines that begin a piece, end it or lie
// across two, a CR as a piece's last byte; so the run's lines are held to the lines taken one at a
// time from the splitter and to the model.
TEST(UnwrapProperties, ParagraphsOfPlainLinesGiveTheModelsOutputWhereverThePiecesEnd) {
  std::mt19937 random(31);
  for (const std::string_view lineBreak : {"\n", "\r\n", "\r"}) {
    for (const bool russian : {false, true}) {
      WrapStyle style;
      style.width = 30 + random() % 40;
      style.breakOnHyphens = true;
      std::string text =
          WrapText(testing::RandomParagraphs(
                       russian ? testing::RussianWords() : testing::EnglishWords(), 6, random()),
                   style, russian ? Paragraphs::kIndented : Paragraphs::kBlankLines, lineBreak);
      for (std::size_t at = text.find(lineBreak); at != std::string::npos;
           at = text.find(lineBreak, at + 4)) {
        if (random() % 7 == 0) {
          text.insert(at, random() % 2 == 0 ? " " : "  \t");
        }
      }
      for (const UnwrapOptions& options :
           {UnwrapOptions{}, UnwrapOptions(Options().Dehyphenate().Width(style.width)),
            UnwrapOptions(Options().Eol(EolChoice::kLf))}) {
        SCOPED_TRACE(::testing::Message()
                     << "breaks " << ::testing::PrintToString(std::string(lineBreak))
                     << (russian ? ", Russian" : ", English"));
        CheckEveryProperty(text, options, random);
        const std::string whole = UnwrapWhole(text, options);
        const TextConventions conventions = AnalyzeText(text, options);
        for (std::size_t piece = 40; piece < 130; ++piece) {
          // Fed straight to one Unwrapper, whose pieces end anywhere, between CR and LF too.
          StringSink sink;
          Unwrapper unwrapper(conventions, options);
          ForEachPiece(text, {piece}, [&](std::string_view bytes) { unwrapper.Feed(bytes, sink); });
          unwrapper.Finish(sink);
          ASSERT_EQ(sink.Text(), whole) << "pieces of " << piece;
        }
      }
    }
  }
}

// A line without a break as long as a whole book, in one piece and in pieces.
TEST(UnwrapProperties, AHugeLineWithoutABreakIsCopied) {
  constexpr std::size_t kSize = kSanitized ? 8 << 20 : 100 << 20;
  std::string text;
  text.reserve(kSize);
  while (text.size() < kSize) {
    text += "the keeper lit the lamp. ";
  }
  EXPECT_EQ(UnwrapWhole(text, {}), text);
  EXPECT_EQ(UnwrapInPieces(text, {}, {1 << 20}), text);
  EXPECT_EQ(UnwrapInParallel(text, {}, {1 << 20}, 4096), text);
}

// A line handed on in fragments tells the line after it its indent and whether it is blank, as
// the whole line does: that decides whether the next line opens a block.
// `text` fed in pieces of `piece` bytes to an Unwrapper and to a ParallelUnwrapper of small parts
// gives `expected` from both.
void ExpectPiecesAndPartsGive(const std::string& expected, std::string_view text,
                              const TextConventions& conventions, std::size_t piece) {
  StringSink pieces;
  Unwrapper inPieces(conventions, {});
  StringSink parts;
  ParallelUnwrapper inParts(conventions, {}, 3, 64);
  ForEachPiece(text, {piece}, [&](std::string_view part) {
    inPieces.Feed(part, pieces);
    inParts.Feed(part, parts);
  });
  inPieces.Finish(pieces);
  inParts.Finish(parts);
  EXPECT_EQ(pieces.Text(), expected) << "pieces of " << piece;
  EXPECT_EQ(parts.Text(), expected) << "in parallel, pieces of " << piece;
}

TEST(UnwrapProperties, ALineInFragmentsShowsTheNextLineItsIndentAsTheWholeLine) {
  TextConventions conventions;
  conventions.width = 20;
  conventions.layout = Layout::kIndent;
  conventions.greedy = false;
  conventions.slack = 2;
  const std::string after = "\n  Yes we go on\nAn other line here o\n\nend of it all here\n";
  const std::size_t longLine = kSanitized ? 1200000 : 2000000;
  const std::string texts[] = {
      "hello world there\n    " + std::string(longLine, 'a') + after,
      "hello world there\n" + std::string(longLine, ' ') + "a" + after,
      "hello world there\n" + std::string(longLine, ' ') + after,
  };
  for (const std::string& text : texts) {
    StringSink whole;
    Unwrapper unwrapper(conventions, {});
    unwrapper.Feed(text, whole);
    unwrapper.Finish(whole);
    for (const std::size_t piece : {std::size_t{4096}, std::size_t{65536}}) {
      ExpectPiecesAndPartsGive(whole.Text(), text, conventions, piece);
    }
  }
}

// The line after one handed on in fragments learns from that line whether it begins a paragraph,
// and the line after it whether it is a paragraph's second line, as if the line came whole.
TEST(UnwrapProperties, ALineInFragmentsShowsTheLinesAfterItWhereTheirParagraphBegan) {
  TextConventions conventions;
  conventions.width = 20;
  conventions.layout = Layout::kFlush;
  conventions.sentenceEndsParagraph = true;
  conventions.secondLinesGoOn = true;
  const std::string text = "aaaa bbbb cccc dd\nSuperlongword " + std::string(70000, 'x') +
                           "\neeee ffff gggg hh.\nIiiii jjjj.\nkk\n";
  const std::string model = ReferenceUnwrap(text, conventions, {});
  for (const std::size_t piece : {std::size_t{4096}, std::size_t{65536}, text.size()}) {
    ExpectPiecesAndPartsGive(model, text, conventions, piece);
  }
}

// A paragraph's second line before a line too long to hold: whether the next line goes on is
// decided without the line after it, as the model decides it with that line.
TEST(UnwrapProperties, ASecondLineBeforeALineTooLongToHoldIsDecidedAsWithTheLineAfter) {
  TextConventions conventions;
  conventions.width = 20;
  conventions.layout = Layout::kFlush;
  conventions.sentenceEndsParagraph = true;
  conventions.proseSecondLinesGoOn = true;
  const std::string text = "Short.\naaaa bbbb cccc ddd\neeee ffff gggg hh.\nSuperlongword " +
                           std::string(70000, 'x') + "\nkk\n";
  const std::string model = ReferenceUnwrap(text, conventions, {});
  for (const std::size_t piece : {std::size_t{4096}, std::size_t{65536}, text.size()}) {
    ExpectPiecesAndPartsGive(model, text, conventions, piece);
  }
}

// Lines so long that a few of them are more than the parallel unwrapper holds for its parts: from
// there on it unwraps on one thread, and the output stays the same.
TEST(UnwrapProperties, LinesTooLongForPartsGiveTheSameOutputOnOneThread) {
  const std::string prose = WrapText(testing::EnglishParagraphs(), WrapStyle{}, Paragraphs::kFlush);
  std::string longLine;
  while (longLine.size() < (kSanitized ? 5 : 9) << 20) {
    longLine += "the keeper lit the lamp. ";
  }
  const std::string text = prose + prose + longLine + "\n" + prose + longLine + "\r" + prose;
  const std::string expected = UnwrapInPieces(text, {}, {4096});
  for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{65536}}) {
    EXPECT_EQ(UnwrapInParallel(text, {}, {piece}, 512), expected) << "pieces of " << piece;
  }
  EXPECT_EQ(UnwrapWhole(text, {}), expected);
}

// Lines longer than the splitter holds, ending in a hyphen after a letter before a line that goes
// on in lowercase: three of them among a few short lines are enough to count as a wrapper that
// breaks after hyphens, whether the analysis sees the long lines whole or in pieces.
TEST(UnwrapProperties, LongLinesGiveTheSameAnalysisWhereverTheyAreCut) {
  std::string text;
  for (int i = 0; i < 3; ++i) {
    for (std::size_t n = 0; n < LineSplitter::kLongestHeldLine * 2; n += 6) {
      text += "words ";
    }
    text += "broken-\nin two\n";
  }
  const TextConventions whole = AnalyzeText(text);
  EXPECT_EQ(AnalyzeInPieces(text, {}, {4096}).whole, whole);
  EXPECT_EQ(AnalyzeInPieces(text, {}, {4096}).whole.hyphenBreaks, whole.hyphenBreaks);
}

}  // namespace
}  // namespace linejoin
