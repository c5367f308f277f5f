// The check of a piece's lines for UTF-8 a stretch at a time against each line checked alone, on
// random bytes of every kind of sequence, broken ones among them, and on real prose, cut into
// pieces anywhere.
#include "convert/unwrap/line_utf8_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "convert/text/line_splitter.h"
#include "convert/text/utf8.h"
#include "unwrap/wrapped_texts.h"

namespace linejoin {
namespace {

bool ValidAlone(std::string_view text) {
  Utf8Validator alone;
  alone.Feed(text);
  return alone.Valid();
}

// Splits `text` into pieces of sizes drawn from `random` and holds the check of every line to the
// line checked alone; returns how many lines were found invalid.
std::size_t ExpectSameVerdicts(std::string_view text, std::mt19937& random, std::size_t longest) {
  LineSplitter splitter;
  LineUtf8Check check;
  std::size_t invalid = 0;
  const auto take = [&](const SplitLine& line) {
    const bool expected = ValidAlone(line.text);
    invalid += expected ? 0 : 1;
    EXPECT_EQ(check.Valid(line), expected) << ::testing::PrintToString(std::string(line.text));
  };
  while (!text.empty()) {
    const std::string_view piece = text.substr(0, 1 + random() % longest);
    text.remove_prefix(piece.size());
    check.Reset(piece);
    splitter.Feed(piece, take);
  }
  splitter.Finish(take);
  return invalid;
}

// Lines of valid sequences of each length, with now and then a broken one: a stray continuation
// byte, a lead byte cut short by the break or the text's end, an overlong form, a surrogate.
std::string RandomText(std::mt19937& random, int brokenOneIn) {
  static const std::string_view kValid[] = {
      "a", " ", "Word ", "\xD0\x94", "\xD1\x8B", "\xE2\x80\x94", "\xF0\x9F\x98\x80", "\xC2\xA0"};
  static const std::string_view kBroken[] = {"\x80",     "\xD0",         "\xE2\x80", "\xF0\x9F\x98",
                                             "\xC0\xAF", "\xED\xA0\x80", "\xFF",     "\xF5\x80"};
  static const std::string_view kBreaks[] = {"\n", "\r\n", "\r"};
  std::string text;
  for (int n = 1 + static_cast<int>(random() % 4000); n > 0; --n) {
    if (random() % 12 == 0) {
      text += kBreaks[random() % std::size(kBreaks)];
    } else if (static_cast<int>(random() % brokenOneIn) == 0) {
      text += kBroken[random() % std::size(kBroken)];
    } else {
      text += kValid[random() % std::size(kValid)];
    }
  }
  return text;
}

TEST(LineUtf8Check, RandomLinesAreJudgedAsEachAloneIsWhereverThePiecesAreCut) {
  std::mt19937 random(53);
  std::size_t invalid = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string text = RandomText(random, i % 3 == 0 ? 100000 : 400);
    invalid += ExpectSameVerdicts(text, random, i % 2 == 0 ? 64 : 20000);
    if (HasFailure()) {
      return;
    }
  }
  EXPECT_GT(invalid, 100u) << "broken lines are among them";
}

TEST(LineUtf8Check, ProseIsValidInAnyPieces) {
  std::mt19937 random(59);
  testing::WrapStyle style;
  style.width = 60;
  const std::string russian =
      testing::WrapText(testing::RandomParagraphs(testing::RussianWords(), 400, 5), style,
                        testing::Paragraphs::kBlankLines);
  for (const std::size_t longest : {std::size_t{7}, std::size_t{5000}, russian.size()}) {
    EXPECT_EQ(ExpectSameVerdicts(russian, random, longest), 0u);
  }
  // The same prose as bytes of a code page: most of its lines are not UTF-8.
  const std::string codePage = testing::ToCodePage(russian, false);
  EXPECT_GT(ExpectSameVerdicts(codePage, random, 5000), 100u);
}

}  // namespace
}  // namespace linejoin
