// The rules of the automatic mode on single breaks: the lines around a break, the conventions of
// a text, and what becomes of the break. Each pair of cases shows one rule deciding both ways.
#include "convert/unwrap/unwrap_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "convert/unwrap/line_features.h"

namespace linejoin {
namespace {

constexpr auto kKeep = BreakDecision::kKeep;
constexpr auto kJoin = BreakDecision::kJoinWithSpace;

// A greedy wrapper, as Python's textwrap breaks lines.
TextConventions Greedy(std::size_t width, Layout layout) {
  TextConventions style;
  style.width = width;
  style.layout = layout;
  style.unit = CountingUnit::kChars;
  return style;
}

// A wrapper that balances its lines and so ends some of them up to `slack` early.
TextConventions Balanced(std::size_t width, Layout layout, std::size_t slack) {
  TextConventions style = Greedy(width, layout);
  style.greedy = false;
  style.slack = slack;
  return style;
}

// A greedy wrapper whose lines were filled to the width with spaces, as manual pages are.
TextConventions Justified(std::size_t width) {
  TextConventions style = Greedy(width, Layout::kBlank);
  style.justified = true;
  return style;
}

TextConventions EndsParagraphs(TextConventions style, bool secondLinesGoOn = false) {
  style.sentenceEndsParagraph = true;
  style.secondLinesGoOn = secondLinesGoOn;
  return style;
}

// The same, where the paragraphs run long counted without headings and such lines alone.
TextConventions ProseRunsLong(TextConventions style) {
  style = EndsParagraphs(style);
  style.proseSecondLinesGoOn = true;
  return style;
}

// The same, where lines `indent` columns in wrap at `width` of their own.
TextConventions WithMargin(TextConventions style, std::size_t indent, std::uint16_t width) {
  style.marginWidths[indent - 1] = width;
  return style;
}

struct RuleCase {
  const char* name;
  TextConventions style;
  std::optional<std::string> before;  // a blank line is ""
  std::string a;
  std::string b;
  std::optional<std::string> after;
  BreakDecision expected;
  bool aOpensBlock = false;
  bool beforeOpensParagraph = true;  // the line before `before` ended short
};

void PrintTo(const RuleCase& c, std::ostream* out) {
  *out << c.name;
}

const RuleCase kRuleCases[] = {
    // A line that the sentence runs on from into a lowercase line is no stanza's first line,
    // unless it is far shorter than prose.
    {"long_line_before_a_lowercase_ending_is_prose", Balanced(100, Layout::kIndent, 8),
     "That was all.",
     "   The most important package to install on your development system is the essential one.",
     "Once you try to install that, it will pull in other packages required to have a basic",
     "build environment.", kJoin},
    {"verse_after_a_full_line_goes_on_in_lowercase", Balanced(80, Layout::kIndent, 6),
     "   aptitude install foo on the command line, and see the manual pages for more of them.",
     "The manual pages of aptitude say much more about it, and about its many options.",
     "If you don't trust the users,", "you make them untrustworthy.", kKeep},
    // A heading never opens with a bracket: "(By ...)" closes the paragraph before it.
    {"attribution_in_brackets_joined", Greedy(60, Layout::kIndent),
     "    \"Absolutely nothing should be concluded from these",
     "figures except that no conclusion can be drawn from them.\"",
     "(By Joseph L. Brothers, Linux/PowerPC Project)", "    You need to have access to it.", kJoin},
    {"heading_before_an_indented_paragraph_kept", Greedy(60, Layout::kIndent),
     "    It is a long way down from the top of the hill to the",
     "village, and he walked it every morning of his long life.", "Part Two",
     "    In the spring the river rose.", kKeep},
    // A short sentence before a numbered heading is a paragraph's last line; before another
    // short line that opens a sentence it may begin a stanza.
    {"short_line_before_a_numbered_heading_joined", Balanced(50, Layout::kIndent, 6),
     "  By default, aptitude initializes the resolver",
     "with a \"reasonable\" set of safety cost levels.", "They are:", "1.4.4. sbuild", kJoin},
    {"short_line_before_another_opens_a_stanza", Balanced(50, Layout::kIndent, 6),
     "  By default, aptitude initializes the resolver",
     "with a \"reasonable\" set of safety cost levels.", "Simple as that.", "Shift to the left,",
     kKeep},
    // The number of a section opens a heading after a sentence's end, but not after a word.
    {"section_number_after_a_sentence_kept", Greedy(94, Layout::kIndent),
     "  To be a good example for the student, the teacher has to be the very model of what",
     "he teaches, the living image of the principle of education and of all that it means to them.",
     "7.8. What is a virtual package?", "  To control most of it, use the option.", kKeep},
    {"section_number_of_a_reference_joined", Greedy(44, Layout::kIndent),
     "  Before you go on, I highly recommend reading", "the Debian Developer's Reference, section",
     "5.8. \"Handling bugs\".", "\tConffiles is a list of files.", kJoin},
    // After a full line of dialogue, a spaced dash at the line's start goes on with it.
    {"dash_after_a_full_dialogue_line_joined", Greedy(40, Layout::kIndent),
     "   Это вода, и каждый это знает, а не", "   — Не что, а кто. Сосулька это женщина",
     "- минетчица.", "   Для секции main политика такова.", kJoin},
    {"dash_item_after_a_short_item_kept", Greedy(40, Layout::kIndent),
     "He took with him:", "- a lamp", "- a ladder", "- a coat", kKeep},
    // A dash before a lowercase word goes on with the sentence; before a capital it is dialogue.
    {"dash_before_lowercase_joined", Balanced(40, Layout::kIndent, 8),
     "   Хитрые лисы и глупые курицы,", "прожорливые свиньи и жадные шакалы...",
     "- все здесь есть в изобилии. Но где", "же умные люди?", kJoin},
    {"dash_before_a_capital_is_dialogue", Balanced(40, Layout::kIndent, 8),
     "   Хитрые лисы и глупые курицы,", "прожорливые свиньи и жадные шакалы...",
     "- Все здесь есть в изобилии, сказал он.", "   Новый абзац.", kKeep},
    // A capital after an open sentence: a name in prose where the line is longer than verse.
    {"name_after_a_long_line_in_a_marked_layout_joined", Balanced(40, Layout::kBlank, 8),
     "Другими словами, вы можете использовать", "эти самые машины для связанных",
     "Debian целей, если это кажется вам", "подходящим. Пожалуйста, будьте", kJoin},
    {"capital_after_a_verse_line_kept", Balanced(40, Layout::kBlank, 8), "",
     "Так же нежно в микроскоп", "На нее глядит микроб.", "", kKeep, true},
    // A heading centred on the width stands alone; a paragraph's first line, whose indent is
    // small, does not.
    {"centred_heading_kept", Balanced(40, Layout::kFlush, 14),
     "and sat by the fire until it was late.", "            16.3. Где взять",
     "Это ваш собранный двоичный пакет. Вы", "можете использовать dpkg для его установки.", kKeep},
    {"indented_first_line_as_full_as_its_indent_joined", Greedy(40, Layout::kIndent),
     "It was late.", "    The keeper climbed the stairs of", "lighthouse each evening before dark.",
     "    Another paragraph begins.", kJoin},
    // A line of verse may reach half the width: a capital after it is the next line of verse.
    {"capital_after_a_half_width_line_kept", Balanced(40, Layout::kBlank, 12), "",
     "У Кларисы денег мало,", "Ты богат, иди к венцу:", "И богатство ей пристало,", kKeep, true},
    // A dash before a lowercase word does not open a sentence, where only lengths mark paragraphs.
    {"full_line_before_a_dash_and_a_lowercase_word_joined",
     EndsParagraphs(Greedy(40, Layout::kFlush), /*secondLinesGoOn=*/true),
     "and when the rain came they went inside", "and at last she put it to him so quiet.",
     "- he said nothing at all.", "The next day was bright and they went on", kJoin, false,
     /*beforeOpensParagraph=*/false},
    // A dash before a word in capitals is no heading: it goes on with the open sentence.
    {"dash_before_capitals_after_an_open_sentence_joined", Balanced(60, Layout::kIndent, 8),
     "   Когда думаешь, что знаешь все, что можно знать о них,",
     "и понимаешь, что знаешь все на свете, а тут вдруг", "- ТАКОЕ!", "   Используйте это поле.",
     kJoin},
    // A block of two short lines is a couplet; a block's first line before a lowercase one that
    // the block goes on with is a paragraph's first line, however early it ended.
    {"two_line_block_of_verse_kept", Balanced(40, Layout::kBlank, 12), "",
     "Простим горячке юных лет", "И юный жар, и юный бред.", "", kKeep, true},
    {"block_first_line_ended_early_joined", Balanced(50, Layout::kBlank, 12), "",
     "Например, в лицензиях некоторых", "пакетов запрещается их коммерческое",
     "распространение. Другие пакеты", kJoin, true},
    // Where only lengths mark paragraphs and full sentence ends often end them, a full line
    // still goes on when it follows a short line: it is its paragraph's first line.
    {"full_sentence_end_after_a_full_line_kept", EndsParagraphs(Greedy(40, Layout::kFlush)),
     "and when the rain came they went inside", "and sat by the fire until it was late.",
     "Then they slept.", "The next day was bright and they went on", kKeep},
    {"full_sentence_end_on_a_first_line_joined", EndsParagraphs(Greedy(40, Layout::kFlush)),
     "It was over.", "And they sat by the fire until late.", "Then they slept.",
     "The next day was bright and they went on", kJoin},
    // ... and, where paragraphs run longer, when it is a paragraph's second line.
    {"full_sentence_end_on_a_second_line_joined",
     EndsParagraphs(Greedy(40, Layout::kFlush), /*secondLinesGoOn=*/true),
     "and when the rain came they went inside", "and sat by the fire until it was late.",
     "Then they slept.", "The next day was bright and they went on", kJoin},
    // Where only the prose, without its headings, runs longer, the next line must go on: a short
    // one may be a paragraph of its own.
    {"full_sentence_end_on_a_second_line_of_prose_joined",
     ProseRunsLong(Greedy(40, Layout::kFlush)), "and when the rain came they went inside",
     "and sat by the fire until it was late.", "Then they slept by the fire until the",
     "morning came and the sun rose again.", kJoin},
    {"full_sentence_end_on_a_second_line_of_prose_before_a_short_line_kept",
     ProseRunsLong(Greedy(40, Layout::kFlush)), "and when the rain came they went inside",
     "and sat by the fire until it was late.", "Then they slept.",
     "The next day was bright and they went on", kKeep},
    // ... but for the rest of a numbered heading.
    {"full_sentence_end_after_a_numbered_heading_kept",
     EndsParagraphs(Greedy(40, Layout::kFlush), /*secondLinesGoOn=*/true),
     "1.5. What is the difference between the", "keeper and the other keepers of lights?",
     "These key features set the keeper apart", "from the other keepers of the lights:", kKeep},
    {"full_sentence_end_on_a_third_line_kept",
     EndsParagraphs(Greedy(40, Layout::kFlush), /*secondLinesGoOn=*/true),
     "and when the rain came they went inside", "and sat by the fire until it was late.",
     "Then they slept.", "The next day was bright and they went on", kKeep, false,
     /*beforeOpensParagraph=*/false},
    // An entry's lines end where its hanging lines wrap, short of the text's width.
    {"entry_ends_where_its_hanging_lines_wrap", WithMargin(Greedy(80, Layout::kBlank), 8, 62),
     std::nullopt, "    3.1.5. Could you tell me which release I should install on my",
     "        machine, stable or testing?", std::nullopt, kJoin},
    {"entry_short_of_where_its_hanging_lines_wrap", WithMargin(Greedy(80, Layout::kBlank), 8, 62),
     std::nullopt, "    3.1.5. Could you tell me which release to install?",
     "        Stable or testing?", std::nullopt, kKeep},
    // Lines of one long word each, with room left, are a list of names; a short word before a
    // long address was wrapped.
    {"one_long_word_lines_kept", Greedy(72, Layout::kBlank), "  Immediate_dependency_resolution",
     "  Resolving_Dependencies_Interactively", "  Costs_in_the_interactive_dependency_resolver",
     "  Configuring_the_interactive_dependency_resolver", kKeep},
    {"short_word_before_a_long_address_joined", Greedy(50, Layout::kBlank),
     "   latest version again. More information can be found", "   in",
     "   https://www.debian.org/doc/debian-policy/ch-co", std::nullopt, kJoin},
    // A greedy wrapper may leave room that a short text's few breaks do not show, but a
    // justified text's wrapped lines are full: there the line is a program's, not a wrap.
    {"three_quarters_full_before_lowercase_joined", Greedy(78, Layout::kBlank), "",
     "              deb http://deb.debian.org/debian/ experimental main",
     "              deb-src http://deb.debian.org/debian/ experimental main", "", kJoin},
    {"three_quarters_full_before_lowercase_kept_in_justified_text", Justified(78), "",
     "              deb http://deb.debian.org/debian/ experimental main",
     "              deb-src http://deb.debian.org/debian/ experimental main", "", kKeep},
};

class RuleTable : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleTable, DecidesTheBreak) {
  const RuleCase& c = GetParam();
  const auto describe = [](const std::string& line) {
    return DescribeLine(line, Script::kUtf8, /*countChars=*/true);
  };
  std::optional<LineFeatures> before = c.before ? std::optional(describe(*c.before)) : std::nullopt;
  if (before) {
    before->afterShortLine = c.beforeOpensParagraph;
  }
  LineFeatures a = describe(c.a);
  a.opensBlock = c.aOpensBlock;
  a.afterShortLine = !before || before->blank || EndsShort(before->length, a, c.style);
  const LineFeatures b = describe(c.b);
  const std::optional<LineFeatures> after =
      c.after ? std::optional(describe(*c.after)) : std::nullopt;
  const BreakContext context{before ? &*before : nullptr, a, b, after ? &*after : nullptr};
  EXPECT_EQ(DecideBreak(context, c.style, UnwrapOptions{}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, RuleTable, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the rules read off a line's start.
// Every byte, every two-byte character of UTF-8 and the signs and box drawing of three bytes,
// each last after words, a hyphen, a bracket, a slash or a pilcrow: where the last character
// alone tells how the text ends, it is what ClosingOf reads, and no opening mark ends the text.
TEST(LineFeatures, LastCharactersThatTellHowATextEndsAreReadAsClosingOfReadsThem) {
  std::vector<std::string> lasts;
  for (int c = 1; c < 256; ++c) {
    lasts.emplace_back(1, static_cast<char>(c));
  }
  for (int lead = 0xC2; lead < 0xE0; ++lead) {
    for (int next = 0x80; next < 0xC0; ++next) {
      lasts.push_back({static_cast<char>(lead), static_cast<char>(next)});
    }
  }
  for (int second = 0x80; second < 0xC0; ++second) {
    for (const int third : {0x80, 0x90, 0x94, 0x9C, 0x9D, 0xA6, 0xBF}) {
      lasts.push_back({'\xE2', static_cast<char>(second), static_cast<char>(third)});
    }
  }
  std::size_t told = 0;
  for (const Script script : {Script::kUtf8, Script::kWindows1251, Script::kKoi8R}) {
    for (const std::string_view before :
         {"", "word ", "a", "-", "(", "x/", "\xC2\xB6", "\xD0\x94"}) {
      for (const std::string& last : lasts) {
        const std::string content = std::string(before) + last;
        const CharReader reader(content, script);
        if (const std::optional<Closing> alone = ClosingOfLastAlone(reader, content)) {
          ++told;
          ASSERT_EQ(*alone, ClosingOf(reader, content)) << ::testing::PrintToString(content);
          ASSERT_FALSE(EndsWithOpeningMark(reader, content)) << ::testing::PrintToString(content);
        }
      }
    }
  }
  EXPECT_GT(told, 3000u) << "letters, digits and sentence marks tell alone";
}

TEST(LineFeatures, ReadsHowALineBegins) {
  const auto describe = [](std::string_view line) {
    return DescribeLine(line, Script::kUtf8, /*countChars=*/true);
  };
  // A compound word breaks after its hyphen only between two letters on each side.
  EXPECT_EQ(describe("well-known words").firstChunk, 5u);
  EXPECT_EQ(describe("jack-o-lantern").firstChunk, 5u);
  EXPECT_EQ(describe("debian-i18n for").firstChunk, 11u);
  EXPECT_EQ(describe("package-2 is").firstChunk, 9u);
  // Long first words, their first hyphen before or after the first two dozen bytes: paths, rules.
  struct Word {
    std::string_view line;
    std::uint32_t firstWord;
    std::uint32_t firstChunk;
    bool oneWord;
  };
  for (const Word& w :
       {Word{"extraordinarily-longwinded-compound words", 35, 16, false},
        Word{"/usr/share/documentation-packages are", 33, 25, false},
        Word{"электроэнцефалография-сложная вещь", 29, 22, false},
        Word{"abcdefghijklmnopqrstuvwxyz0123", 30, 30, true},
        Word{"\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80"
             "\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x90",
             10, 10, true}}) {
    const LineFeatures f = describe(w.line);
    EXPECT_EQ(f.firstWord, w.firstWord) << w.line;
    EXPECT_EQ(f.firstChunk, w.firstChunk) << w.line;
    EXPECT_EQ(f.oneWord, w.oneWord) << w.line;
  }

  EXPECT_TRUE(describe("6.2.3. Длинное описание").sectionNumber);
  EXPECT_TRUE(describe("12.2. Lists").sectionNumber);
  EXPECT_TRUE(describe("14.7.1._Detecting_the_Intrusion").sectionNumber);
  EXPECT_TRUE(describe("9.2.\u00A0 Must I go into single user mode?").sectionNumber);
  EXPECT_TRUE(describe("[12]9.2.\u00A0Title").sectionNumber);
  // A no-break space of a code page, where it has one.
  EXPECT_TRUE(DescribeLine("9.2.\xA0Title", Script::kWindows1251, false).sectionNumber);
  EXPECT_FALSE(DescribeLine("9.2.\xA0Title", Script::kKoi8R, false).sectionNumber);
  EXPECT_FALSE(describe("7._An_item").sectionNumber);
  EXPECT_FALSE(describe("7. An item").sectionNumber);
  EXPECT_FALSE(describe("3.14 is pi").sectionNumber);
  EXPECT_FALSE(describe("1.2.3").sectionNumber);

  EXPECT_TRUE(describe("- все здесь").dashBeforeLowercase);
  EXPECT_TRUE(describe("—  и только").dashBeforeLowercase);
  EXPECT_FALSE(describe("— Все здесь").dashBeforeLowercase);
  EXPECT_FALSE(describe("все - здесь").dashBeforeLowercase);

  // The pilcrow that links a heading, in each encoding that has it.
  EXPECT_EQ(describe("7.5. Interaction\u00b6").closing, Closing::kHeadingLink);
  EXPECT_EQ(DescribeLine("7.5. \xC2\xE7\xE0\xE8\xEC\xEE\xE4\xE5\xE9\xF1\xF2\xE2\xE8\xE5\xB6",
                         Script::kWindows1251, true)
                .closing,
            Closing::kHeadingLink);
  EXPECT_NE(DescribeLine("7.5. \xC2\xE7\xE0\xE8\xEC\xEE\xE4\xE5\xE9\xF1\xF2\xE2\xE8\xE5\xB6",
                         Script::kKoi8R, true)
                .closing,
            Closing::kHeadingLink);
}

}  // namespace
}  // namespace linejoin
