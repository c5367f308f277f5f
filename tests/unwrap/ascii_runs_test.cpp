// The check of UTF-8 that passes over runs of ASCII against the validator fed every byte: on
// sequences open, broken and whole at the edges of the blocks it tests, and on random texts of
// ASCII runs between sequences, fed whole and in two pieces.
#include "convert/unwrap/ascii_runs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "convert/text/utf8.h"

namespace linejoin {
namespace {

struct Verdict {
  bool broken;
  bool valid;
  friend bool operator==(const Verdict&, const Verdict&) = default;
};

// Feeds `text` cut at `cut`, every byte read or runs of ASCII passed over.
Verdict Judge(std::string_view text, std::size_t cut, bool passingAscii) {
  Utf8Validator validator;
  AsciiPassingFeed feed;
  for (const std::string_view piece : {text.substr(0, cut), text.substr(cut)}) {
    if (passingAscii) {
      feed.Feed(validator, piece);
    } else {
      validator.Feed(piece);
    }
  }
  return {validator.Broken(), validator.Valid()};
}

TEST(AsciiRuns, SequencesAtTheEdgesOfRunsAreJudgedAsByteByByte) {
  const std::string run(64, 'a');
  const std::string twoRuns(130, 'a');
  struct Case {
    std::string text;
    Verdict verdict;
  };
  const Case cases[] = {
      {"\xD0" + run, {true, false}},            // left open before a run
      {run + "\xD0", {false, false}},           // open at the end
      {run + "\xD0\x94" + run, {false, true}},  // whole between runs
      {"\xE2\x80" + twoRuns + "\xE2\x80\x94", {true, false}},
      {std::string(61, 'b') + "\xE2\x80\x94" + run, {false, true}},  // across a block's edge
      {std::string(62, 'b') + "\xF0\x9F\x98\x80" + twoRuns, {false, true}},
      {twoRuns + "\x80" + run, {true, false}},          // a stray continuation byte
      {twoRuns + "\xED\xA0\x80" + run, {true, false}},  // a surrogate
      {twoRuns + "\xC0\xAF", {true, false}},            // an overlong form
  };
  for (const Case& c : cases) {
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      ASSERT_EQ(Judge(c.text, cut, false), c.verdict) << c.text;
      ASSERT_EQ(Judge(c.text, cut, true), c.verdict) << c.text << " cut at " << cut;
    }
  }
}

TEST(AsciiRuns, RandomTextsOfRunsAndSequencesAreJudgedAsByteByByte) {
  static const std::string_view kSequences[] = {
      "\xD0\x94", "\xE2\x80\x94", "\xF0\x9F\x98\x80", "\xC2\xA0", "\x80",    "\xD0",
      "\xE2\x80", "\xC0\xAF",     "\xED\xA0\x80",     "\xFF",     "\xF5\x80"};
  std::mt19937 random(61);
  int broken = 0;
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    for (int n = static_cast<int>(random() % 12); n > 0; --n) {
      text.append(random() % 300, static_cast<char>('a' + random() % 26));
      // Mostly sound sequences, so that some texts are valid throughout.
      text += kSequences[random() % (i % 2 == 0 ? 4 : std::size(kSequences))];
      if (random() % 3 == 0) {
        text.append(random() % 9000, ' ');  // runs longer than the most blocks passed untested
      }
    }
    const std::size_t cut = text.empty() ? 0 : random() % text.size();
    const Verdict expected = Judge(text, cut, false);
    broken += expected.broken ? 1 : 0;
    ASSERT_EQ(Judge(text, cut, true), expected) << i;
  }
  EXPECT_GT(broken, 100) << "broken texts are among them";
  EXPECT_LT(broken, 1900) << "and valid ones";
}

}  // namespace
}  // namespace linejoin
