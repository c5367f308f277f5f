// Texts put together from parts wrapped differently: where the analysis finds each part, how it
// reads each, and the noise inside one part that begins none.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "convert/unwrap/line_features.h"
#include "convert/unwrap/part_boundaries.h"
#include "convert/unwrap/parted_unwrapper.h"
#include "convert/unwrap/text_analysis.h"
#include "convert/unwrap/unwrap.h"
#include "convert/unwrap/unwrapper.h"
#include "convert/unwrap/window_width.h"
#include "support/test_support.h"
#include "unwrap/text_parts.h"
#include "unwrap/wrapped_texts.h"

namespace linejoin {
namespace {

using testing::EnglishWords;
using testing::FlushProse;
using testing::ProseOfSize;
using testing::RussianWords;
using testing::TwoPartText;
using testing::WithLongLines;

UnwrapReport UnwrapText(std::string_view text, std::string& output) {
  StringSink sink;
  UnwrapReport report = Unwrap(text, {}, sink, 1);
  output = sink.Text();
  return report;
}

std::string UnwrapText(std::string_view text) {
  std::string output;
  UnwrapText(text, output);
  return output;
}

// `text` unwrapped by the conventions of the whole, as one part.
std::string UnwrapAsOnePart(std::string_view text) {
  StringSink sink;
  Unwrapper unwrapper(AnalyzeText(text), {});
  unwrapper.Feed(text, sink);
  unwrapper.Finish(sink);
  return sink.Text();
}

struct TwoWidths {
  std::size_t first;
  std::size_t second;
  bool russian;
};

// Paragraphs that only their short last lines end: read by one width, the other part's lines all
// look either too short to be wrapped or too long to be the text's. Each part comes out as it
// does alone, which the conventions of the whole do not give.
TEST(TextParts, TwoPartsOfDifferentWidthsAreEachJoinedByTheirOwnWidth) {
  for (const TwoWidths& widths :
       {TwoWidths{60, 80, false}, TwoWidths{80, 60, false}, TwoWidths{64, 100, true}}) {
    SCOPED_TRACE(::testing::Message() << widths.first << " then " << widths.second);
    const auto& words = widths.russian ? RussianWords() : EnglishWords();
    const testing::Stretch first = FlushProse(words, 30, 1, widths.first);
    const testing::Stretch second = FlushProse(words, 30, 2, widths.second);
    const testing::TwoParts text = TwoPartText(first, second);
    std::string output;
    const UnwrapReport report = UnwrapText(text.wrapped, output);
    EXPECT_EQ(output, UnwrapText(first.wrapped) + "\nChapter Two\n\n" + UnwrapText(second.wrapped));
    EXPECT_NE(output, UnwrapAsOnePart(text.wrapped));
    ASSERT_EQ(report.parts.size(), 2u);
    EXPECT_EQ(report.parts[0].start, PartStart{});
    EXPECT_EQ(report.parts[1].start.offset, text.secondStart);
    EXPECT_EQ(report.parts[1].start.line, text.secondLine);
    EXPECT_EQ(report.parts[0].conventions.width, widths.first);
    EXPECT_EQ(report.parts[1].conventions.width, widths.second);
    EXPECT_EQ(report.parts[0].conventions.layout, Layout::kFlush);
    EXPECT_EQ(report.conventions, report.parts[0].conventions);
  }
}

// Program text long enough to be a part of its own, between two stretches of prose: it is read
// as wrapped by no one, copied as it is, and the prose after it is a part again.
TEST(TextParts, APartOfCodeAfterProseIsCopiedAndTheProseAfterItJoined) {
  const testing::Stretch prose = FlushProse(EnglishWords(), 30, 3, 72);
  std::string code;
  static const char* const kOperations[] = {"mov     eax, ", "add     ebx, ", "cmp     ecx, ",
                                            "sub     edx, ", "push    "};
  for (int i = 0; i < 240; ++i) {
    const std::string operation = kOperations[i % 5] + std::to_string(i * 7 % 97);
    code += i % 12 == 0 ? "step" + std::to_string(i) + ":\n"
                        : "        " + operation + std::string(24 - operation.size(), ' ') +
                              "; the " + (i % 3 == 0 ? "count of lamps" : "light") + "\n";
  }
  const std::string wrapped = prose.wrapped + "\n" + code + "\n" + prose.wrapped;
  std::string output;
  const UnwrapReport report = UnwrapText(wrapped, output);
  const std::string alone = UnwrapText(prose.wrapped);
  EXPECT_EQ(output, alone + "\n" + code + "\n" + alone);
  ASSERT_EQ(report.parts.size(), 3u);
  EXPECT_EQ(report.parts[1].start.offset, prose.wrapped.size() + 1);
  EXPECT_EQ(report.parts[1].conventions.width, 0u);
  EXPECT_EQ(report.parts[2].conventions.width, 72u);
}

// A table, an address longer than any line, a short poem and a list inside prose of one width
// are local: the text is one part, read as the whole text.
TEST(TextParts, LocalNoiseInOneWidthBeginsNoPart) {
  const testing::Stretch prose = FlushProse(EnglishWords(), 40, 4, 72);
  std::vector<std::string> noise = {
      "Name        Size    Kind\nkeeper      12      lamp\nharbour     400     water\n"
      "coast       7       rocks\nvillage     31      night\nglass       2       light\n",
      "See https://example.org/a/very/long/address/of/the/harbour/light/and/its/keeper/"
      "who/climbed/the/stairs/each/evening/before/the/sun/went/down for the rest.\n",
      "The lamp of ships,\nthe grey water,\nthe harbour light\nand the storm.\n",
      "- the keeper\n- the village\n- the glass in the wind\n"};
  std::string wrapped;
  std::size_t at = 0;
  for (std::size_t i = 0; i < noise.size(); ++i) {
    const std::size_t next = prose.wrapped.find("\n", (i + 1) * prose.wrapped.size() / 5) + 1;
    wrapped += prose.wrapped.substr(at, next - at) + "\n" + noise[i] + "\n";
    at = next;
  }
  wrapped += prose.wrapped.substr(at);
  std::string output;
  const UnwrapReport report = UnwrapText(wrapped, output);
  ASSERT_EQ(report.parts.size(), 1u);
  EXPECT_EQ(report.parts[0].conventions, AnalyzeText(wrapped));
}

// The user's overrides hold in every part.
TEST(TextParts, OverridesApplyToEveryPart) {
  const testing::TwoParts text =
      TwoPartText(FlushProse(EnglishWords(), 30, 1, 60), FlushProse(EnglishWords(), 30, 2, 80));
  TextAnalyzer analyzer;
  analyzer.Feed(text.wrapped);
  UnwrapOptions overrides;
  overrides.layout = Layout::kBlank;
  overrides.markup = Markup::kNone;
  const std::vector<TextPart> parts = analyzer.Parts(overrides);
  ASSERT_EQ(parts.size(), 2u);
  for (const TextPart& part : parts) {
    EXPECT_EQ(part.conventions.layout, Layout::kBlank);
    EXPECT_EQ(part.conventions.markup, Markup::kNone);
  }
  overrides.width = 70;
  for (const TextPart& part : analyzer.Parts(overrides)) {
    EXPECT_EQ(part.conventions.width, 70u);
  }
}

// `text` analysed and unwrapped as a stream does: fed in pieces of random sizes, on `threads`;
// of `pieceSize` bytes each where it is given, as a file is read.
std::string UnwrapInPieces(std::string_view text, std::size_t threads, unsigned seed,
                           std::vector<TextPart>& parts, std::size_t pieceSize = 0) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> size(pieceSize > 0 ? pieceSize : 1,
                                                  pieceSize > 0 ? pieceSize : 300 * 1024);
  TextAnalyzer analyzer;
  for (std::size_t at = 0; at < text.size() && !analyzer.HasStatistics();) {
    const std::string_view piece = text.substr(at, size(random));
    analyzer.Feed(piece);
    at += piece.size();
  }
  StringSink sink;
  PartedUnwrapper unwrapper(analyzer.Parts(), {}, threads, 64 * 1024);
  for (std::size_t at = 0; at < text.size();) {
    const std::string_view piece = text.substr(at, size(random));
    unwrapper.Feed(piece, sink);
    at += piece.size();
  }
  unwrapper.Finish(sink);
  parts = unwrapper.Parts();
  return sink.Text();
}

// The quick reading of a window: near the width the prose was wrapped at, counted in the text's
// unit, and none where no line goes on from another.
TEST(TextParts, AWindowShowsTheWidthItsProseWasWrappedAt) {
  const std::string english = FlushProse(EnglishWords(), 60, 5, 72).wrapped.substr(0, 8192);
  const std::string russian = FlushProse(RussianWords(), 60, 6, 64).wrapped.substr(0, 8192);
  const auto english72 = WindowWidth(english, CountingUnit::kBytes);
  const auto russian64 = WindowWidth(russian, CountingUnit::kChars);
  const auto russianBytes = WindowWidth(russian, CountingUnit::kBytes);
  ASSERT_TRUE(english72 && russian64 && russianBytes);
  EXPECT_FALSE(WidthsDiffer(*english72, 72)) << *english72;
  EXPECT_FALSE(WidthsDiffer(*russian64, 64)) << *russian64;
  EXPECT_TRUE(WidthsDiffer(*russianBytes, 64)) << *russianBytes;
  std::string apart;
  for (int i = 0; i < 100; ++i) {
    apart += "Entry " + std::to_string(i) + " of the list\n\n";
  }
  EXPECT_EQ(WindowWidth(apart, CountingUnit::kBytes), std::nullopt);
  // Alike with CR LF breaks, blank lines among them.
  const auto withCrLf = [](std::string_view lf) {
    std::string crlf;
    for (const char c : lf) {
      crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return crlf;
  };
  EXPECT_EQ(WindowWidth(withCrLf(english), CountingUnit::kBytes), english72);
  EXPECT_EQ(WindowWidth(withCrLf(apart), CountingUnit::kBytes), std::nullopt);
  // Lines of a letter or two are no wrapper's.
  for (const std::string_view line : {"a\n", "ab\n", "a b\n"}) {
    std::string letters;
    while (letters.size() < 8192) {
      letters += line;
    }
    EXPECT_EQ(WindowWidth(letters, CountingUnit::kBytes),
              line.size() > 3 ? std::optional<std::size_t>(3) : std::nullopt)
        << line;
  }
}

// A window's width falls short of its lines' by a column or two: above a part's width it is
// taken that much up, below it as it is.
TEST(TextParts, AWindowShowsAnotherWidthPlainlyApartFromThePartsAllowingItsShortfall) {
  struct Case {
    std::size_t shown;
    std::size_t width;
    bool apart;
  };
  for (const Case c : {Case{79, 72, true}, Case{78, 72, true}, Case{77, 72, false},
                       Case{64, 72, true}, Case{65, 72, false}, Case{1, 0, true}, Case{0, 72, true},
                       Case{108, 100, true}, Case{107, 100, false}}) {
    EXPECT_EQ(ShowsWidthApart(c.shown, c.width), c.apart) << c.shown << " against " << c.width;
  }
}

// `text`, `first` and then `second` after a heading, comes out as each part does alone, with its
// second part found where it begins and read at `secondWidth` (and the first at `firstWidth`
// where given), on one thread or three, from the whole text and from pieces: of random sizes
// drawn from `seed` and the threads, and of a megabyte, whose windows lie whole in them, so that
// the lines are fed where they lie until the piece that holds the part's start.
void ExpectSecondPartFoundWhereItBegins(const testing::TwoParts& text,
                                        const testing::Stretch& first,
                                        const testing::Stretch& second,
                                        std::optional<std::size_t> firstWidth,
                                        std::size_t secondWidth, unsigned seed) {
  const std::string expected =
      UnwrapText(first.wrapped) + "\nChapter Two\n\n" + UnwrapText(second.wrapped);
  for (const std::size_t threads : {1u, 3u}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    StringSink sink;
    const UnwrapReport report = Unwrap(text.wrapped, {}, sink, threads);
    EXPECT_TRUE(sink.Text() == expected);
    ASSERT_EQ(report.parts.size(), 2u);
    EXPECT_EQ(report.parts[1].start.offset, text.secondStart);
    EXPECT_EQ(report.parts[1].start.line, text.secondLine);
    if (firstWidth) {
      EXPECT_EQ(report.parts[0].conventions.width, *firstWidth);
    }
    EXPECT_EQ(report.parts[1].conventions.width, secondWidth);
    for (const std::size_t pieceSize : {std::size_t{0}, std::size_t{1} << 20}) {
      SCOPED_TRACE(::testing::Message() << "pieces of " << pieceSize);
      std::vector<TextPart> parts;
      EXPECT_TRUE(UnwrapInPieces(text.wrapped, threads, seed + threads, parts, pieceSize) ==
                  expected);
      EXPECT_EQ(parts, report.parts);
    }
  }
}

// A second book appended far past the lines the analysis reads, wrapped at another width: it is
// found where it begins, read from its own lines, and each part comes out as it does alone, on
// one thread or several, from the whole text or from pieces cut anywhere.
TEST(TextParts, APartFarIntoTheTextIsFoundWhereItBegins) {
  const testing::Stretch first = ProseOfSize(2'000'000, 11, 60);
  const testing::Stretch second = ProseOfSize(1'000'000, 12, 80);
  const testing::TwoParts text = TwoPartText(first, second);
  ExpectSecondPartFoundWhereItBegins(text, first, second, 60, 80, 20);
  // The user's overrides hold in the part found as in the first, which is found all the same.
  UnwrapOptions overrides;
  overrides.layout = Layout::kBlank;
  overrides.width = 70;
  StringSink sink;
  const UnwrapReport report = Unwrap(text.wrapped, overrides, sink, 1);
  ASSERT_EQ(report.parts.size(), 2u);
  EXPECT_EQ(report.parts[1].start.offset, text.secondStart);
  for (const TextPart& part : report.parts) {
    EXPECT_EQ(part.conventions.layout, Layout::kBlank);
    EXPECT_EQ(part.conventions.width, 70u);
  }
}

// Past the lines the analysis reads, a part whose first window shows it a column or two short
// of its width, or falls on a table that shows no width (found only by the window after): it is
// found where it begins, at its heading, and comes out as it does alone, on one thread or three,
// from the whole text or from pieces cut anywhere.
TEST(TextParts, APartIsFoundWhereItBeginsWhateverItsFirstWindowShows) {
  struct Case {
    std::size_t first;
    std::size_t second;
    bool tableOverWindow;
  };
  for (const Case c : {Case{72, 80, false}, Case{60, 80, true}, Case{80, 64, true}}) {
    SCOPED_TRACE(::testing::Message() << c.first << " then " << c.second
                                      << (c.tableOverWindow ? ", a table over its window" : ""));
    const auto [first, second] = testing::PartBeforeItsWindow(c.first, c.second, c.tableOverWindow);
    const testing::TwoParts text = TwoPartText(first, second);
    ExpectSecondPartFoundWhereItBegins(text, first, second, std::nullopt, c.second, 40);
  }
}

// A manual page's way: paragraphs justified to 58 columns in a margin of 7, every full line at
// the width, then a part wrapped at 70. The search after the justified part begins the new one
// at its heading, not where the justified lines, which the wider band also holds, began.
TEST(TextParts, ASearchAfterAJustifiedPartBeginsTheNextAtItsHeading) {
  const std::string margin(7, ' ');
  testing::WrapStyle style;
  style.width = 58 - margin.size();
  std::string text;
  for (const std::string& paragraph : testing::RandomParagraphs(EnglishWords(), 120, 51)) {
    const std::vector<std::string> lines = testing::GreedyWrap(paragraph, style);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Each gap widened by as many spaces as the line falls short, the first ones by one more;
      // the last line stays.
      const std::string& line = lines[i];
      const auto gaps = static_cast<std::size_t>(std::count(line.begin(), line.end(), ' '));
      const std::size_t missing = i + 1 < lines.size() && gaps > 0 ? style.width - line.size() : 0;
      std::string justified;
      std::size_t gap = 0;
      for (const char c : line) {
        justified += c;
        if (c == ' ') {
          justified.append(missing / gaps + (gap++ < missing % gaps ? 1 : 0), ' ');
        }
      }
      text += margin + justified + "\n";
    }
    text += "\n";
  }
  const std::size_t heading = text.size();
  text += "CHAPTER TWO\n\n" + FlushProse(EnglishWords(), 200, 52, 70).wrapped;
  const std::optional<PartStart> start = TextAnalyzer::FirstStartIn(text, 58, true);
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(start->offset, heading);
}

// Far into the text, paragraphs on lines so long that the threads' parts give way to one
// Unwrapper where the pieces cut them so: the search for parts goes on over them, and the part
// after them is found; where two of them run more than a MiB past a window, the search ends
// there, and the part after them is read as the first. Either way the same wherever the text
// was cut (at random, in the pipe's 64 KiB, in a file's MiB), on one thread or several.
TEST(TextParts, LongLinesFarIntoTheTextGiveTheSamePartsWhereverTheTextIsCut) {
  struct Case {
    std::size_t lines;
    std::size_t bytes;
    bool secondFound;
  };
  for (const Case c : {Case{5, 340'000, true}, Case{3, 700'000, false}}) {
    SCOPED_TRACE(::testing::Message() << c.lines << " lines of " << c.bytes << " bytes");
    const testing::Stretch first =
        WithLongLines(ProseOfSize(2'000'000, 14, 60), 900'000, c.lines, c.bytes);
    const testing::TwoParts text = TwoPartText(first, ProseOfSize(1'000'000, 15, 80));
    StringSink sink;
    const UnwrapReport report = Unwrap(text.wrapped, {}, sink, 1);
    ASSERT_EQ(report.parts.size(), c.secondFound ? 2u : 1u);
    if (c.secondFound) {
      EXPECT_EQ(report.parts[1].start.offset, text.secondStart);
      EXPECT_EQ(report.parts[1].conventions.width, 80u);
    }
    for (const std::size_t threads : {1u, 3u}) {
      for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads, cuts " << seed);
        std::vector<TextPart> parts;
        EXPECT_TRUE(UnwrapInPieces(text.wrapped, threads, seed, parts) == sink.Text());
        EXPECT_EQ(parts, report.parts);
      }
      for (const std::size_t pieceSize : {std::size_t{64} << 10, std::size_t{1} << 20}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads, pieces of " << pieceSize);
        std::vector<TextPart> parts;
        EXPECT_TRUE(UnwrapInPieces(text.wrapped, threads, 0, parts, pieceSize) == sink.Text());
        EXPECT_EQ(parts, report.parts);
      }
    }
  }
}

// Past the lines the analysis reads, a table wider than the prose, a poem and an address longer
// than any line, again and again: local, they begin no part, and the text comes out as one.
TEST(TextParts, LocalNoiseFarIntoTheTextBeginsNoPart) {
  const testing::Stretch prose = ProseOfSize(2'000'000, 13, 72);
  std::string table;
  for (int row = 0; row < 30; ++row) {
    table += "keeper " + std::to_string(row) + std::string(30, ' ') + "harbour light" +
             std::string(30, ' ') + "village of the coast " + std::to_string(row * 7) + "\n";
  }
  const std::vector<std::string> noise = {
      table,
      "The lamp of ships,\nthe grey water,\nthe harbour light\nand the storm,\n"
      "the keeper climbing\nthe stairs at night.\n",
      "See https://example.org/a/very/long/address/of/the/harbour/light/and/its/keeper/"
      "who/climbed/the/stairs/each/evening/before/the/sun/went/down for the rest.\n"};
  std::string wrapped;
  std::size_t at = 0;
  for (std::size_t i = 0; at < prose.wrapped.size(); ++i) {
    const std::size_t cut = prose.wrapped.find('\n', at + 40'000);
    const std::size_t next = cut == std::string::npos ? prose.wrapped.size() : cut + 1;
    wrapped += prose.wrapped.substr(at, next - at);
    if (wrapped.size() > 600'000 && next < prose.wrapped.size()) {
      wrapped += "\n" + noise[i % noise.size()] + "\n";
    }
    at = next;
  }
  StringSink sink;
  const UnwrapReport report = Unwrap(wrapped, {}, sink, 1);
  ASSERT_EQ(report.parts.size(), 1u);
  EXPECT_TRUE(sink.Text() == UnwrapAsOnePart(wrapped));
}

}  // namespace
}  // namespace linejoin
