// The automatic mode on small wrapped texts whose unwrapped form is clear, and the facts the
// analysis reads off texts of each kind.
#include "convert/unwrap/unwrap.h"
#include "convert/unwrap/unwrapper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "convert/failures/failures.h"
#include "convert/text/utf8.h"
#include "convert/unwrap/text_analysis.h"
#include "support/test_support.h"
#include "unwrap/reference_unwrapper.h"
#include "unwrap/unwrap_options.h"
#include "unwrap/wrapped_texts.h"

namespace linejoin {
namespace {

using testing::EnglishParagraphs;
using testing::EnglishWords;
using testing::GreedyWrap;
using testing::Options;
using testing::Paragraphs;
using testing::RandomParagraphs;
using testing::RussianParagraphs;
using testing::ToCodePage;
using testing::UnwrappedText;
using testing::WrapStyle;
using testing::WrapText;

std::string UnwrapText(std::string_view text, const UnwrapOptions& options = {}) {
  StringSink sink;
  Unwrap(text, options, sink);
  return sink.Text();
}

// The same text fed to the Unwrapper one byte at a time.
std::string UnwrapByteByByte(std::string_view text, const UnwrapOptions& options) {
  StringSink sink;
  Unwrapper unwrapper(AnalyzeText(text, options), options);
  for (const char& c : text) {
    unwrapper.Feed({&c, 1}, sink);
  }
  unwrapper.Finish(sink);
  return sink.Text();
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

WrapStyle Width(std::size_t width) {
  WrapStyle style;
  style.width = width;
  return style;
}

// Each paragraph made one sentence, so that where nothing but the short last line marks a
// paragraph's end, no full line inside one ends a sentence before a capital (which may end a
// paragraph as well).
std::vector<std::string> OneSentenceEach(std::vector<std::string> paragraphs) {
  for (std::string& paragraph : paragraphs) {
    for (std::size_t at = 0; at + 1 < paragraph.size(); ++at) {
      if ((paragraph[at] == '.' || paragraph[at] == ':') && paragraph[at + 1] == ' ') {
        paragraph[at] = ',';
      }
    }
  }
  return paragraphs;
}

std::vector<std::string> English(std::size_t first, std::size_t count) {
  const auto& all = EnglishParagraphs();
  return OneSentenceEach(
      {all.begin() + static_cast<long>(first), all.begin() + static_cast<long>(first + count)});
}

// Indented paragraphs whose lines end in turn with LF, CR LF and CR; `unwrapped` receives what
// unwrapping should give, each kept break with its own bytes unless `eol` names them.
std::string MixedBreaks(std::string& unwrapped, std::string_view eol = {}) {
  static const std::string_view kBreaks[] = {"\n", "\r\n", "\r"};
  std::string text;
  std::size_t n = 0;
  for (const std::string& paragraph : English(0, 5)) {
    WrapStyle style = Width(60);
    style.firstIndent = "    ";
    std::string_view last;
    for (const std::string& line : GreedyWrap(paragraph, style)) {
      last = kBreaks[n++ % 3];
      text += line;
      text += last;
    }
    unwrapped += "    " + paragraph;
    unwrapped += eol.empty() ? last : eol;
  }
  return text;
}

// A paragraph that holds `word` placed so that the greedy wrapper splits it after `head`.
std::string WithWordSplit(std::string_view word, std::string_view head, const WrapStyle& style) {
  const std::string base = EnglishParagraphs()[1];
  for (std::size_t at = base.find(' '); at != std::string::npos; at = base.find(' ', at + 1)) {
    const std::string paragraph = base.substr(0, at) + " " + std::string(word) + base.substr(at);
    for (const std::string& line : GreedyWrap(paragraph, style)) {
      if (line.ends_with(head)) {
        return paragraph;
      }
    }
  }
  ADD_FAILURE() << "no place splits " << word;
  return base;
}

struct UnwrapCase {
  std::string name;
  std::string input;
  std::string expected;
  UnwrapOptions options;
};

std::vector<UnwrapCase> UnwrapCases() {
  std::vector<UnwrapCase> cases;
  const auto add = [&cases](std::string name, std::string input, std::string expected,
                            UnwrapOptions options = {}) {
    cases.push_back({std::move(name), std::move(input), std::move(expected), options});
  };
  const auto english = English(0, 5);
  for (const auto& [name, eol] : {std::pair{"lf", "\n"}, {"crlf", "\r\n"}, {"cr", "\r"}}) {
    add(std::string(name) + "_breaks_kept_with_their_own_bytes",
        WrapText(english, Width(60), Paragraphs::kIndented, eol),
        UnwrappedText(english, Paragraphs::kIndented, eol));
  }
  {
    std::string unwrapped;
    const std::string text = MixedBreaks(unwrapped);
    add("mixed_breaks_kept_with_their_own_bytes", text, unwrapped);
    std::string asCrLf;
    MixedBreaks(asCrLf, "\r\n");
    add("eol_crlf_converts_kept_mixed_breaks", text, asCrLf, Options().Eol(EolChoice::kCrLf));
    std::string asLf;
    MixedBreaks(asLf, "\n");
    add("eol_lf_converts_kept_mixed_breaks", text, asLf, Options().Eol(EolChoice::kLf));
  }
  add("eol_lf_converts_kept_crlf_breaks",
      WrapText(english, Width(60), Paragraphs::kIndented, "\r\n"),
      UnwrappedText(english, Paragraphs::kIndented, "\n"), Options().Eol(EolChoice::kLf));
  add("blank_lines_never_joined", WrapText(english, Width(60), Paragraphs::kBlankLines),
      UnwrappedText(english, Paragraphs::kBlankLines));
  add("flush_greedy_paragraphs_joined_at_width_40",
      WrapText(English(0, 2), Width(40), Paragraphs::kFlush),
      UnwrappedText(English(0, 2), Paragraphs::kFlush));
  {
    std::string text = WrapText(english, Width(60), Paragraphs::kIndented);
    std::string expected = UnwrappedText(english, Paragraphs::kIndented);
    text.pop_back();
    expected.pop_back();
    add("text_without_final_break_gets_none", text, expected);
  }
  add("byte_order_mark_kept_and_not_counted",
      "\xEF\xBB\xBF" + WrapText(english, Width(40), Paragraphs::kBlankLines),
      "\xEF\xBB\xBF" + UnwrappedText(english, Paragraphs::kBlankLines));
  const auto russian = OneSentenceEach(RussianParagraphs());
  add("utf8_cyrillic_counted_in_characters", WrapText(russian, Width(40), Paragraphs::kFlush),
      UnwrappedText(russian, Paragraphs::kFlush));
  for (const bool koi8r : {false, true}) {
    add(koi8r ? "koi8r_counted_in_bytes" : "windows1251_counted_in_bytes",
        ToCodePage(WrapText(russian, Width(40), Paragraphs::kFlush), koi8r),
        ToCodePage(UnwrappedText(russian, Paragraphs::kFlush), koi8r));
  }
  {
    WrapStyle style = Width(40);
    style.breakOnHyphens = true;
    const std::vector<std::string> text = {english[0], WithWordSplit("well-known", "well-", style),
                                           english[2]};
    add("hyphen_after_letter_joins_without_space", WrapText(text, style, Paragraphs::kBlankLines),
        UnwrappedText(text, Paragraphs::kBlankLines));
  }
  for (const auto& [word, head] : {std::pair{"exam~ple", "exam-"}, {"Exam~Ple", "Exam-"}}) {
    const std::vector<std::string> text = {english[0], WithWordSplit(word, head, Width(40)),
                                           english[2]};
    const std::string wrapped = WrapText(text, Width(40), Paragraphs::kBlankLines);
    std::vector<std::string> split = text;
    for (std::string& paragraph : split) {
      paragraph = Replaced(paragraph, "~", "-");
    }
    const std::string hyphenated = UnwrappedText(split, Paragraphs::kBlankLines);
    const bool lower = word[0] == 'e';
    add(std::string(lower ? "lowercase" : "uppercase") + "_split_word_keeps_its_hyphen", wrapped,
        hyphenated);
    add(std::string(lower ? "dehyphenate_removes_the_hyphen_before_lowercase"
                          : "dehyphenate_keeps_the_hyphen_before_uppercase"),
        wrapped, lower ? Replaced(hyphenated, "exam-ple", "example") : hyphenated,
        Options().Dehyphenate());
  }
  {
    WrapStyle style = Width(60);
    style.trailingSpace = true;
    add("trailing_spaces_join_without_an_extra_space",
        WrapText(english, style, Paragraphs::kBlankLines),
        UnwrappedText(english, Paragraphs::kBlankLines));
  }
  {
    const std::string url = "https://example.org/lighthouses/keepers/letters/harbour-office";
    std::string paragraph = english[1];
    paragraph.insert(paragraph.find(" the light"), " " + url);
    std::string text =
        WrapText({english[0], paragraph, english[2]}, Width(40), Paragraphs::kBlankLines);
    // The wrapper put a word longer than the width on a line of its own.
    add("word_longer_than_the_width_on_its_own_line_joined", text,
        UnwrappedText({english[0], paragraph, english[2]}, Paragraphs::kBlankLines));
  }
  {
    // A line of words longer than the width is none of the wrapper's: its break stays.
    std::vector<std::string> lines = GreedyWrap(english[1], Width(40));
    const std::string set = "and a line of words set longer than any wrapper of forty made";
    lines.insert(lines.begin() + 1, set);
    std::string text;
    for (const std::string& line : lines) {
      text += line + "\n";
    }
    std::string rest = lines[2];
    for (std::size_t i = 3; i < lines.size(); ++i) {
      rest += " " + lines[i];
    }
    add("line_of_words_longer_than_the_width_keeps_its_break",
        WrapText({english[0]}, Width(40), Paragraphs::kBlankLines) + "\n" + text,
        UnwrappedText({english[0]}, Paragraphs::kBlankLines) + "\n" + lines[0] + " " + set + "\n" +
            rest + "\n");
  }
  {
    const std::string stanza =
        "Grey water under the grey sky,\nThe gulls go out and come back,\n"
        "The lamp goes round and round\nAnd nobody asks it why.\n";
    add("verse_stanza_between_wrapped_paragraphs_kept",
        WrapText(English(0, 1), Width(60), Paragraphs::kBlankLines) + "\n" + stanza + "\n" +
            WrapText(English(1, 2), Width(60), Paragraphs::kBlankLines),
        UnwrappedText(English(0, 1), Paragraphs::kBlankLines) + "\n" + stanza + "\n" +
            UnwrappedText(English(1, 2), Paragraphs::kBlankLines));
  }
  {
    const std::string dialogue = "Он прочёл письмо.\n— Что там? — спросила жена.\n— Ничего.\n";
    add("russian_dialogue_after_a_short_line_kept",
        WrapText({russian[0], russian[1]}, Width(40), Paragraphs::kFlush) + dialogue +
            WrapText({russian[2], russian[3]}, Width(40), Paragraphs::kFlush),
        UnwrappedText({russian[0], russian[1]}, Paragraphs::kFlush) + dialogue +
            UnwrappedText({russian[2], russian[3]}, Paragraphs::kFlush));
  }
  {
    const std::string list = "He took with him:\n- a lamp\n- a ladder\n1. the letters\n2. a coat\n";
    add("list_items_after_a_short_line_kept",
        WrapText(English(0, 2), Width(60), Paragraphs::kFlush) + list +
            WrapText(English(2, 2), Width(60), Paragraphs::kFlush),
        UnwrappedText(English(0, 2), Paragraphs::kFlush) + list +
            UnwrappedText(English(2, 2), Paragraphs::kFlush));
  }
  {
    const std::string text = WrapText(english, Width(60), Paragraphs::kFlush);
    add("width_override_wider_than_every_line_keeps_every_break", text, text, Options().Width(500));
  }
  {
    // A word longer than the width after a sentence's end, alone on the paragraph's last line:
    // wrapped there like any word, not a heading before the blank line.
    std::vector<std::string> paragraphs = English(0, 3);
    paragraphs[1] += " Https://example.org/" + std::string(70, 'x');
    add("word_longer_than_the_width_at_a_paragraphs_end_joined",
        WrapText(paragraphs, Width(60), Paragraphs::kBlankLines),
        UnwrappedText(paragraphs, Paragraphs::kBlankLines));
  }
  return cases;
}

void PrintTo(const UnwrapCase& c, std::ostream* out) {
  *out << c.name;
}

class UnwrapTable : public ::testing::TestWithParam<UnwrapCase> {};

TEST_P(UnwrapTable, GivesTheUnwrappedText) {
  const UnwrapCase& c = GetParam();
  EXPECT_EQ(UnwrapText(c.input, c.options), c.expected);
  EXPECT_EQ(UnwrapByteByByte(c.input, c.options), c.expected) << "fed one byte at a time";
}

INSTANTIATE_TEST_SUITE_P(Table, UnwrapTable, ::testing::ValuesIn(UnwrapCases()),
                         [](const auto& info) { return info.param.name; });

// `utf8` in UTF-16 (`unit` 2) or UTF-32 (`unit` 4), big-endian or not, with no byte-order mark.
std::string Widened(std::string_view utf8, std::size_t unit, bool bigEndian) {
  std::string out;
  for (std::size_t length = 0; !utf8.empty(); utf8.remove_prefix(length)) {
    const char32_t code = FirstCodePoint(utf8, length);
    for (std::size_t i = 0; i < unit; ++i) {
      const std::size_t shift = 8 * (bigEndian ? unit - 1 - i : i);
      out += static_cast<char>((code >> shift) & 0xFF);
    }
  }
  return out;
}

const std::string kBomUtf16Le("\xFF\xFE", 2);
const std::string kBomUtf16Be("\xFE\xFF", 2);
const std::string kBomUtf32Le("\xFF\xFE\0\0", 4);
const std::string kBomUtf32Be("\0\0\xFE\xFF", 4);

// Read as bytes, such a text would come out with NUL bytes joined to lines: it is refused, by
// its mark or, without one, by where its NUL bytes fall.
TEST(Unwrap, RefusesUtf16AndUtf32WithAClearMessage) {
  const std::string english = WrapText(EnglishParagraphs(), Width(60), Paragraphs::kIndented);
  const std::string russian = WrapText(RussianParagraphs(), Width(60), Paragraphs::kBlankLines);
  const std::string utf16 = "UTF-16 text is not supported: convert it to UTF-8 first";
  const std::string utf32 = "UTF-32 text is not supported: convert it to UTF-8 first";
  for (const auto& [name, text, message] : {
           std::tuple{"utf16le with its mark", kBomUtf16Le + Widened("hi\n", 2, false), utf16},
           {"utf16be with its mark", kBomUtf16Be + Widened("hi\n", 2, true), utf16},
           {"utf32le with its mark", kBomUtf32Le + Widened("hi\n", 4, false), utf32},
           {"utf32be with its mark", kBomUtf32Be + Widened("hi\n", 4, true), utf32},
           {"utf16le English without a mark", Widened(english, 2, false), utf16},
           {"utf16be English without a mark", Widened(english, 2, true), utf16},
           {"utf16le Russian without a mark", Widened(russian, 2, false), utf16},
           {"utf16be Russian without a mark", Widened(russian, 2, true), utf16},
           {"utf32le Russian without a mark", Widened(russian, 4, false), utf32},
           {"utf32be English without a mark", Widened(english, 4, true), utf32},
           {"utf16le of eight characters", Widened("one two\n", 2, false), utf16},
       }) {
    SCOPED_TRACE(name);
    StringSink sink;
    EXPECT_FAILURE(Unwrap(text, {}, sink), EEncodingError, message);
    EXPECT_EQ(sink.Text(), "");
  }
}

// What AnalyzeText must find; a field left empty is not checked.
struct AnalysisCase {
  AnalysisCase(std::string caseName, std::string caseText)
      : name(std::move(caseName)), text(std::move(caseText)) {}
  AnalysisCase& Ending(LineEnding value) { return Set(lineEnding, value); }
  AnalysisCase& Encoded(Encoding value) { return Set(encoding, value); }
  AnalysisCase& Unit(CountingUnit value) { return Set(unit, value); }
  AnalysisCase& Letters(Script value) { return Set(script, value); }
  AnalysisCase& Bom(bool value) { return Set(byteOrderMark, value); }
  AnalysisCase& Width(std::size_t value, std::size_t tolerance = 0) {
    widthTolerance = tolerance;
    return Set(width, value);
  }
  AnalysisCase& Laid(linejoin::Layout value) { return Set(layout, value); }
  AnalysisCase& Overriding(const UnwrapOptions& value) { return Set(overrides, value); }
  AnalysisCase& Greedy(bool value) { return Set(greedy, value); }
  AnalysisCase& SecondLinesGoOn(bool value) { return Set(secondLinesGoOn, value); }
  AnalysisCase& ProseSecondLinesGoOn(bool value) { return Set(proseSecondLinesGoOn, value); }
  AnalysisCase& HyphenBreaks(bool value) { return Set(hyphenBreaks, value); }
  AnalysisCase& SlashBreaks(bool value) { return Set(slashBreaks, value); }
  AnalysisCase& LoneSlashBreaks(bool value) { return Set(loneSlashBreaks, value); }

  std::string name;
  std::string text;
  UnwrapOptions overrides;
  std::optional<LineEnding> lineEnding;
  std::optional<Encoding> encoding;
  std::optional<CountingUnit> unit;
  std::optional<Script> script;
  std::optional<bool> byteOrderMark;
  std::optional<std::size_t> width;
  std::optional<linejoin::Layout> layout;
  std::optional<bool> greedy;
  std::optional<bool> secondLinesGoOn;
  std::optional<bool> proseSecondLinesGoOn;
  std::optional<bool> hyphenBreaks;
  std::optional<bool> slashBreaks;
  std::optional<bool> loneSlashBreaks;
  std::size_t widthTolerance = 0;

 private:
  template <class Field, class Value>
  AnalysisCase& Set(Field& field, const Value& value) {
    field = value;
    return *this;
  }
};

// Many random paragraphs greedily wrapped at `width`, with two over-long lines among them.
std::string RandomWrapped(std::size_t width, Paragraphs layout, unsigned seed) {
  std::vector<std::string> paragraphs = RandomParagraphs(EnglishWords(), 60, seed);
  paragraphs[7] += " " + std::string(width + 12, 'w');
  paragraphs[30] += " " + std::string(width + 30, 'q');
  return WrapText(paragraphs, Width(width), layout);
}

// `text` with the last word of its first `count` lines that a lowercase line follows moved down
// to that line: lines ended early, as a wrapper that balances its lines ends some.
std::string EndedEarly(std::string text, int count) {
  std::size_t start = 0;
  while (count > 0) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos || end + 1 >= text.size()) {
      ADD_FAILURE() << "too few lines end early";
      break;
    }
    const std::size_t lastSpace = text.rfind(' ', end);
    if (lastSpace == std::string::npos || lastSpace <= start || text[end + 1] < 'a' ||
        text[end + 1] > 'z') {
      start = end + 1;
      continue;
    }
    text[lastSpace] = '\n';
    text[end] = ' ';
    --count;
    // The next line now begins with the word moved down; go on after it.
    const std::size_t next = text.find('\n', end + 1);
    start = next == std::string::npos ? text.size() : next + 1;
  }
  return text;
}

std::vector<AnalysisCase> AnalysisCases() {
  const std::string lines = "one line\ntwo\r\nthree\rfour\n";
  const auto& russian = RussianParagraphs();
  const std::string cyrillic = WrapText(russian, Width(40), Paragraphs::kFlush);
  std::vector<AnalysisCase> cases = {
      AnalysisCase("lf", "a\nb\nc\n").Ending(LineEnding::kLf),
      AnalysisCase("crlf", "a\r\nb\r\nc").Ending(LineEnding::kCrLf),
      AnalysisCase("cr", "a\rb\rc\r").Ending(LineEnding::kCr),
      AnalysisCase("lf_and_crlf_mixed", "a\nb\r\nc").Ending(LineEnding::kMixed),
      AnalysisCase("cr_and_lf_mixed", "a\rb\n").Ending(LineEnding::kMixed),
      AnalysisCase("crlf_cut_by_nothing_is_one_break", "a\r\n").Ending(LineEnding::kCrLf),
      AnalysisCase("no_break", "one line").Ending(LineEnding::kNone),
      AnalysisCase("ascii_is_utf8_counted_in_chars", lines)
          .Encoded(Encoding::kUtf8)
          .Unit(CountingUnit::kChars)
          .Bom(false),
      AnalysisCase("utf8_cyrillic_counted_in_chars", cyrillic)
          .Encoded(Encoding::kUtf8)
          .Unit(CountingUnit::kChars)
          .Letters(Script::kUtf8)
          .Width(40),
      AnalysisCase("invalid_utf8_counted_in_bytes", "caf\xC3(\n" + lines)
          .Encoded(Encoding::kSingleByte)
          .Unit(CountingUnit::kBytes),
      AnalysisCase("utf8_cut_short_at_the_end_is_invalid", lines + "\xD0")
          .Encoded(Encoding::kSingleByte),
      AnalysisCase("windows1251_counted_in_bytes", ToCodePage(cyrillic, false))
          .Encoded(Encoding::kSingleByte)
          .Unit(CountingUnit::kBytes)
          .Letters(Script::kWindows1251)
          .Width(40),
      AnalysisCase("koi8r_counted_in_bytes", ToCodePage(cyrillic, true))
          .Encoded(Encoding::kSingleByte)
          .Unit(CountingUnit::kBytes)
          .Letters(Script::kKoi8R)
          .Width(40),
      AnalysisCase("byte_order_mark_found_and_not_counted", "\xEF\xBB\xBF" + cyrillic)
          .Encoded(Encoding::kUtf8)
          .Bom(true)
          .Width(40),
      AnalysisCase("utf16le_by_its_byte_order_mark", std::string("\xFF\xFEh\0i\0", 6))
          .Encoded(Encoding::kUtf16Le)
          .Bom(true),
      AnalysisCase("utf16be_by_its_byte_order_mark", std::string("\xFE\xFF\0h\0i", 6))
          .Encoded(Encoding::kUtf16Be)
          .Bom(true),
      // FF FE also begins the mark of UTF-16LE; the two NUL bytes after it make it UTF-32.
      AnalysisCase("utf32le_by_its_byte_order_mark", kBomUtf32Le + Widened(cyrillic, 4, false))
          .Encoded(Encoding::kUtf32Le)
          .Bom(true),
      AnalysisCase("utf32be_by_its_byte_order_mark", kBomUtf32Be + Widened(cyrillic, 4, true))
          .Encoded(Encoding::kUtf32Be)
          .Bom(true),
      AnalysisCase("utf16le_without_a_mark_by_its_nul_bytes", Widened(cyrillic, 2, false))
          .Encoded(Encoding::kUtf16Le)
          .Bom(false),
      AnalysisCase("utf16be_without_a_mark_by_its_nul_bytes", Widened(lines, 2, true))
          .Encoded(Encoding::kUtf16Be)
          .Bom(false),
      AnalysisCase("utf32le_without_a_mark_by_its_nul_bytes", Widened(lines, 4, false))
          .Encoded(Encoding::kUtf32Le)
          .Bom(false),
      AnalysisCase("utf32be_without_a_mark_by_its_nul_bytes", Widened(cyrillic, 4, true))
          .Encoded(Encoding::kUtf32Be)
          .Bom(false),
      // NUL bytes at every place, or here and there, are no sign of wide characters.
      AnalysisCase("nul_bytes_alone_are_no_utf16", std::string(10000, '\0'))
          .Encoded(Encoding::kUtf8),
      AnalysisCase("a_few_nul_bytes_are_no_utf16", Replaced(cyrillic, ", ", std::string(",\0", 2)))
          .Encoded(Encoding::kUtf8),
      AnalysisCase("a_short_text_with_nul_bytes_is_read_as_bytes", std::string("a\0b\0c\0", 6))
          .Encoded(Encoding::kUtf8),
      AnalysisCase("flush_layout", WrapText(EnglishParagraphs(), Width(60), Paragraphs::kFlush))
          .Laid(linejoin::Layout::kFlush),
      AnalysisCase("override_width", cyrillic).Overriding(Options().Width(50)).Width(50),
      AnalysisCase("override_layout", RandomWrapped(60, Paragraphs::kIndented, 9))
          .Overriding(Options().Laid(linejoin::Layout::kBlank))
          .Laid(linejoin::Layout::kBlank),
      AnalysisCase("override_unit_measures_the_width_in_bytes", cyrillic)
          .Overriding(Options().Unit(CountingUnit::kBytes))
          .Unit(CountingUnit::kBytes)
          .Width(76, 5),
  };
  for (const std::size_t width : {40, 60, 72, 100}) {
    for (const auto& [name, layout, found] :
         {std::tuple{"indented", Paragraphs::kIndented, linejoin::Layout::kIndent},
          {"blank_lines", Paragraphs::kBlankLines, linejoin::Layout::kBlank}}) {
      cases.push_back(AnalysisCase("width_" + std::to_string(width) + "_" + name,
                                   RandomWrapped(width, layout, static_cast<unsigned>(width)))
                          .Width(width)
                          .Laid(found));
    }
  }
  {
    // One line a few columns past the edge, with a lowercase line after it, as a word a
    // browser counted shorter than it shows leaves one: the edge is where the many lines end.
    std::string text = RandomWrapped(60, Paragraphs::kBlankLines, 11);
    for (std::size_t end = text.find('\n'); end != std::string::npos && end + 1 < text.size();
         end = text.find('\n', end + 1)) {
      const std::size_t start = text.rfind('\n', end - 1) + 1;
      if (end - start >= 58 && end - start <= 60 && text[end + 1] >= 'a' && text[end + 1] <= 'z') {
        text.insert(end, " abcd");
        break;
      }
    }
    cases.push_back(AnalysisCase("a_stray_line_past_the_edge", text).Width(60, 1));
  }
  // A greedy wrapper never ends a line where the next word would fit; one that balances its lines
  // does, if seldom.
  cases.push_back(
      AnalysisCase("greedy_wrapper", RandomWrapped(72, Paragraphs::kIndented, 3)).Greedy(true));
  cases.push_back(AnalysisCase("two_lines_ended_early_of_many",
                               EndedEarly(RandomWrapped(72, Paragraphs::kIndented, 3), 2))
                      .Greedy(false));
  // Of a few dozen lines, where one in a hundred would be less than one.
  cases.push_back(AnalysisCase("one_line_ended_early_is_the_texts_own",
                               EndedEarly(WrapText(RandomParagraphs(EnglishWords(), 20, 3),
                                                   Width(72), Paragraphs::kIndented),
                                          1))
                      .Greedy(true));
  cases.push_back(AnalysisCase("verse_before_lowercase_lines_is_no_early_end",
                               RandomWrapped(72, Paragraphs::kIndented, 3) +
                                   "the lamp was lit\nand the sea was calm\nand the wind was low\n"
                                   "and we went home\nat the end of the day\n")
                      .Greedy(true));
  {
    // Rows of a table, laid out by hand, end where the next row's first word would fit.
    std::string rows;
    for (int row = 0; row < 20; ++row) {
      rows += "evince     | 3.38.2-" + std::to_string(row) +
              "         | unstable-debug      | source\n";
    }
    cases.push_back(AnalysisCase("rows_of_columns_before_lowercase_rows_are_no_early_end",
                                 RandomWrapped(72, Paragraphs::kIndented, 3) + rows)
                        .Greedy(true));
  }
  {
    // One compound of capitalised words broken after its hyphen in a short text shows a wrapper
    // that breaks there; a text with none shows one that does not.
    const std::string text =
        WrapText(RandomParagraphs(EnglishWords(), 20, 6), Width(72), Paragraphs::kBlankLines);
    const std::size_t lineEnd = text.find('\n', text.size() / 2);
    cases.push_back(AnalysisCase("compound_broken_before_a_capital",
                                 text.substr(0, lineEnd) + " Top-\nSections" + text.substr(lineEnd))
                        .HyphenBreaks(true));
    cases.push_back(AnalysisCase("no_compound_broken", text).HyphenBreaks(false));
  }
  {
    // Two paths broken after a slash where no line holds a word that ends in one show a wrapper
    // that breaks there; the same breaks among many such words are a wrapper's breaks at spaces.
    std::string text =
        WrapText(RandomParagraphs(EnglishWords(), 20, 7), Width(72), Paragraphs::kBlankLines);
    for (const std::size_t at : {text.size() / 3, text.size() * 2 / 3}) {
      text.insert(text.find('\n', at), " /usr/share/\ndoc/keeper");
    }
    cases.push_back(AnalysisCase("paths_broken_after_a_slash", text).SlashBreaks(true));
    for (std::size_t at = text.find('\n'); at < text.size() / 2;
         at = text.find('\n', text.find('\n', at + 1) + 1)) {
      text.insert(at, " /etc/ holds");
    }
    cases.push_back(AnalysisCase("words_that_end_in_a_slash", text).SlashBreaks(false));
  }
  {
    // Paths broken after their first slash too, where no slash stands alone inside a line, show
    // a wrapper that breaks there; the same breaks among many slashes alone ("the / directory")
    // are a wrapper's breaks at spaces.
    std::string text =
        WrapText(RandomParagraphs(EnglishWords(), 20, 7), Width(72), Paragraphs::kBlankLines);
    const std::size_t size = text.size();
    text.insert(text.find('\n', size * 3 / 4), " /usr/share/\ndoc/keeper");
    text.insert(text.find('\n', size / 2), " in /\nvar/keeper");
    text.insert(text.find('\n', size / 4), " /usr/share/\ndoc/keeper");
    text.insert(text.find('\n', size / 8), " in /\nsrv/keeper");
    cases.push_back(
        AnalysisCase("paths_broken_after_their_first_slash", text).LoneSlashBreaks(true));
    for (std::size_t at = text.find('\n'); at < text.size() / 2;
         at = text.find('\n', text.find('\n', at + 1) + 1)) {
      text.insert(at, " the / root");
    }
    cases.push_back(AnalysisCase("slashes_alone_inside_lines", text).LoneSlashBreaks(false));
  }
  // Paragraphs of some five lines at width 40, of two at width 100.
  cases.push_back(AnalysisCase("long_paragraphs_go_on_past_their_second_line",
                               RandomWrapped(40, Paragraphs::kFlush, 4))
                      .SecondLinesGoOn(true));
  cases.push_back(
      AnalysisCase("short_paragraphs_end_on_it", RandomWrapped(100, Paragraphs::kFlush, 4))
          .SecondLinesGoOn(false)
          .ProseSecondLinesGoOn(false));
  {
    // Headings, short lines that end no sentence, are no paragraphs' ends: counted without them,
    // paragraphs of some four lines under a title each go on past their second line.
    std::vector<std::string> titled;
    int number = 0;
    for (std::string& paragraph : RandomParagraphs(EnglishWords(), 60, 4)) {
      titled.push_back("Part " + std::to_string(++number) + " of the keeper");
      titled.push_back(std::move(paragraph));
    }
    cases.push_back(AnalysisCase("titled_paragraphs_go_on_past_their_second_line",
                                 WrapText(titled, Width(60), Paragraphs::kFlush))
                        .SecondLinesGoOn(false)
                        .ProseSecondLinesGoOn(true));
  }
  {
    // A browser wraps prose three columns short of its width, and cuts preformatted lines at it.
    std::string listing;
    const std::string words = "the keeper wrote down every rock of the coast in his log ";
    for (int line = 0; line < 10; ++line) {
      listing += (words + words).substr(line % 7, 60) + "\n" + words.substr(0, 9) + "\n";
    }
    cases.push_back(AnalysisCase("prose_wraps_short_of_lines_cut_at_the_width",
                                 RandomWrapped(57, Paragraphs::kBlankLines, 11) + "\n" + listing)
                        .Width(57));
  }
  {
    // A browser sets its prose in a margin and its preformatted lines flush, where lines of a
    // listing that a lowercase line follows end wherever they end.
    std::string text =
        "   " + Replaced(RandomWrapped(69, Paragraphs::kBlankLines, 12), "\n", "\n   ");
    for (int line = 0; line < 6; ++line) {
      text +=
          "\ndeb https://deb.example.org/debian stable main contrib non-free\n"
          "deb-src https://deb.example.org/debian stable main\n";
    }
    cases.push_back(AnalysisCase("prose_in_a_margin_beside_a_flush_listing", text).Greedy(true));
  }
  {
    std::string mixed = RandomWrapped(72, Paragraphs::kIndented, 5);
    mixed = Replaced(mixed, "\n    ", "\n\n    ");
    cases.push_back(AnalysisCase("mixed_layout", mixed).Laid(linejoin::Layout::kMixed));
  }
  return cases;
}

void PrintTo(const AnalysisCase& c, std::ostream* out) {
  *out << c.name;
}

class AnalysisTable : public ::testing::TestWithParam<AnalysisCase> {};

TEST_P(AnalysisTable, FindsTheConventions) {
  const AnalysisCase& c = GetParam();
  const TextConventions found = AnalyzeText(c.text, c.overrides);
  if (c.lineEnding) {
    EXPECT_EQ(found.lineEnding, *c.lineEnding);
  }
  if (c.encoding) {
    EXPECT_EQ(found.encoding, *c.encoding);
  }
  if (c.unit) {
    EXPECT_EQ(found.unit, *c.unit);
  }
  if (c.script) {
    EXPECT_EQ(found.script, *c.script);
  }
  if (c.byteOrderMark) {
    EXPECT_EQ(found.byteOrderMark, *c.byteOrderMark);
  }
  if (c.width) {
    EXPECT_NEAR(static_cast<double>(found.width), static_cast<double>(*c.width),
                static_cast<double>(c.widthTolerance));
  }
  if (c.layout) {
    EXPECT_EQ(found.layout, *c.layout);
  }
  if (c.greedy) {
    EXPECT_EQ(found.greedy, *c.greedy);
  }
  if (c.hyphenBreaks) {
    EXPECT_EQ(found.hyphenBreaks, *c.hyphenBreaks);
  }
  if (c.secondLinesGoOn) {
    EXPECT_EQ(found.secondLinesGoOn, *c.secondLinesGoOn);
  }
  if (c.proseSecondLinesGoOn) {
    EXPECT_EQ(found.proseSecondLinesGoOn, *c.proseSecondLinesGoOn);
  }
  if (c.slashBreaks) {
    EXPECT_EQ(found.slashBreaks, *c.slashBreaks);
  }
  if (c.loneSlashBreaks) {
    EXPECT_EQ(found.loneSlashBreaks, *c.loneSlashBreaks);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, AnalysisTable, ::testing::ValuesIn(AnalysisCases()),
                         [](const auto& info) { return info.param.name; });

// Lends `room` bytes at a time, as an output file lends its block, with a guard byte after them
// that no Put may touch.
class RoomSink final : public ByteSink {
 public:
  explicit RoomSink(std::size_t room) : block_(room + 1, '#') { Lend(); }
  std::string Text() {
    Take();
    return text_;
  }

 private:
  void Overflow(std::string_view bytes) override {
    Take();
    text_.append(bytes);
  }
  void Take() {
    text_.append(block_.data(), static_cast<std::size_t>(RoomStart() - block_.data()));
    EXPECT_EQ(block_.back(), '#') << "a Put wrote past the room";
    Lend();
  }
  void Lend() { LendRoom(block_.data(), block_.data() + block_.size() - 1); }

  std::string block_;
  std::string text_;
};

// A sink's room takes a line and the space that joins it at once where both fit, and in turn
// where only the line does: the output is the same whatever room is lent.
TEST(Unwrap, WritesTheSameIntoRoomOfAnySize) {
  const std::string english = WrapText(EnglishParagraphs(), Width(60), Paragraphs::kIndented);
  const std::string russian = WrapText(RussianParagraphs(), Width(50), Paragraphs::kBlankLines);
  for (const std::string& text : {english, russian, Replaced(english, "\n", "\r\n")}) {
    const std::string expected = UnwrapText(text);
    for (const std::size_t room : {1, 2, 3, 7, 60, 61, 62, 63, 64, 100, 4096}) {
      RoomSink sink(room);
      Unwrap(text, {}, sink);
      EXPECT_EQ(sink.Text(), expected) << "room " << room;
    }
  }
}

// UTF-8 verdicts, each sequence also placed at every offset of a run long enough for the
// vectorised path, and fed whole, in two pieces cut anywhere, and byte by byte.
TEST(Utf8Validator, GivesTheSameVerdictWhereverTheTextIsCut) {
  const std::pair<std::string_view, bool> kSequences[] = {
      {"plain ASCII", true},
      {"\xD0\x94\xD1\x8B", true},   // Cyrillic
      {"\xE2\x80\x94", true},       // an em dash
      {"\xF0\x9F\x98\x80", true},   // past the BMP
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xEF\xBB\xBF", true},       // a byte-order mark
      {"\xC3(", false},             // a lead byte without its continuation
      {"\x80", false},              // a continuation without a lead byte
      {"\xC0\xAF", false},          // overlong
      {"\xE0\x9F\xBF", false},      // overlong
      {"\xF0\x8F\xBF\xBF", false},  // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xF5\x80\x80\x80", false},  // no such lead byte
      {"\xFF", false},
      {"\xE2\x80", false},  // cut short
  };
  for (const auto& [sequence, valid] : kSequences) {
    for (std::size_t offset = 0; offset < 20; ++offset) {
      const std::string text =
          std::string(offset, 'a') + std::string(sequence) + "bcd" + std::string(20, 'e');
      SCOPED_TRACE(::testing::Message()
                   << "sequence " << ::testing::PrintToString(sequence) << " at " << offset);
      Utf8Validator whole;
      whole.Feed(text);
      EXPECT_EQ(whole.Valid(), valid);
      for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        Utf8Validator split;
        split.Feed(std::string_view(text).substr(0, cut));
        split.Feed(std::string_view(text).substr(cut));
        ASSERT_EQ(split.Valid(), valid) << "cut at " << cut;
      }
      Utf8Validator bytes;
      for (const char& c : text) {
        bytes.Feed({&c, 1});
      }
      EXPECT_EQ(bytes.Valid(), valid);
    }
  }
  Utf8Validator cutShort;
  cutShort.Feed("ab\xD0");
  EXPECT_FALSE(cutShort.Valid()) << "a sequence the text's end cuts short";
}

}  // namespace
}  // namespace linejoin
