// JoinLines: the table of cases, and agreement with the byte-at-a-time model on random text.
#include "convert/fixed/line_joiner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fixed/reference_joiner.h"
#include "support/random_text.h"

namespace linejoin {
namespace {

using testing::RandomText;
using testing::ReferenceJoin;

// A run of `length` equal bytes without a break. The joining rule also counts the CR that follows,
// so Line(60) at the start of a text counts as 61.
std::string Line(std::size_t length, char fill = 'x') {
  return std::string(length, fill);
}

// Joins the whole text in one call. The tests that cut a text into pieces take this result as the
// one to match.
std::string Join(const std::string& text) {
  StringSink sink;
  JoinLines(text, sink);
  return sink.Text();
}

// Feeds `text` to one LineJoiner in pieces of `pieceSize` bytes.
std::string JoinInPieces(std::string_view text, std::size_t pieceSize) {
  StringSink sink;
  LineJoiner joiner;
  // One joiner has to live through all pieces, since a break or a line's count may span a cut.
  // substr shortens the last piece, and an empty text goes straight to Finish.
  for (std::size_t at = 0; at < text.size(); at += pieceSize) {
    joiner.Feed(text.substr(at, pieceSize), sink);
  }
  // Only Finish tells the joiner that no byte follows, which settles a CR at the very end: it is
  // dropped.
  joiner.Finish(sink);
  return sink.Text();
}

// One row of the table. The name serves as failure message and, with its punctuation replaced, as
// the test's name, so names must still differ after that replacement.
struct JoinCase {
  const char* name;
  // A std::string with its own length, because one case holds a NUL that would end a C string
  // early.
  std::string input;
  std::string expected;
};

// A break becomes a space when more than 60 bytes were counted, CR included, and the next line
// does not start with a space. A later line's first byte is read along with the break before it
// and is not counted: 60 bytes there give 59 + 1 = 60 and keep the break, while 61 give 61 and
// join. After one empty line, that line's LF is counted as data, so 59 bytes are enough: 1 + 59 +
// 1 = 61.
const JoinCase kCases[] = {
    {"empty source writes nothing", "", ""},
    {"single byte is copied", "A", "A"},
    {"lone CR writes nothing", "\r", ""},
    {"lone CR LF writes nothing", "\r\n", ""},
    {"break that ends the text is dropped", "ab\r\ncd\r\n", "ab\r\ncd"},
    {"first line of 60 bytes joins (its CR counts)", Line(60) + "\r\nnext", Line(60) + " next"},
    {"first line of 59 bytes keeps its break", Line(59) + "\r\nnext", Line(59) + "\r\nnext"},
    {"later line of 60 bytes keeps its break", "y\r\n" + Line(60) + "\r\nnext",
     "y\r\n" + Line(60) + "\r\nnext"},
    {"later line of 61 bytes joins", "y\r\n" + Line(61) + "\r\nnext", "y\r\n" + Line(61) + " next"},
    {"long line before an indented line keeps its break", Line(70) + "\r\n  indented",
     Line(70) + "\r\n  indented"},
    {"empty line after a long line survives as one break", Line(70) + "\r\n\r\nPara",
     Line(70) + " \r\nPara"},
    {"text ending in an empty line keeps both breaks (the empty line's CR is data)", "ab\r\n\r\n",
     "ab\r\n\r\n"},
    {"short line before an empty line is copied", "short\r\n\r\nPara", "short\r\n\r\nPara"},
    {"long line ending in a space ends in two", Line(69) + " \r\nnext", Line(69) + "  next"},
    {"short lines with bare CR are copied", "abc\rdef", "abc\rdef"},
    {"bare CR after a long line joins and keeps the next byte", Line(70) + "\rdef",
     Line(70) + " def"},
    {"bare CR before a last byte keeps both", "abc\rd", "abc\rd"},
    {"bare CR before an indented line keeps its break", Line(70) + "\r ind", Line(70) + "\r ind"},
    {"CR that ends the text is dropped", "abc\r", "abc"},
    {"empty first line is an ordinary break: 60 keeps", "\r\n" + Line(60) + "\r\nnext",
     "\r\n" + Line(60) + "\r\nnext"},
    {"empty first line is an ordinary break: 61 joins", "\r\n" + Line(61) + "\r\nnext",
     "\r\n" + Line(61) + " next"},
    {"line after one empty line counts that line's LF", "short\r\n\r\n" + Line(59) + "\r\nnext",
     "short\r\n\r\n" + Line(59) + " next"},
    {"line after two empty lines does not", "short\r\n\r\n\r\n" + Line(59) + "\r\nnext",
     "short\r\n\r\n\r\n" + Line(59) + "\r\nnext"},
    {"LF without CR is data and is counted", Line(30) + "\n" + Line(29) + "\r\nnext",
     Line(30) + "\n" + Line(29) + " next"},
    {"tabs, NUL and high bytes are copied", std::string("a\tb\0c\xff\xe9\r\nz", 10),
     std::string("a\tb\0c\xff\xe9\r\nz", 10)},
    {"a line of high bytes joins like any other", "y\r\n" + Line(61, '\xe9') + "\r\nnext",
     "y\r\n" + Line(61, '\xe9') + " next"},
    {"300-byte line joins (no 8-bit wrap)", "y\r\n" + Line(300) + "\r\nnext",
     "y\r\n" + Line(300) + " next"},
    {"255-byte first line joins", Line(255) + "\r\nnext", Line(255) + " next"},
    {"several wrapped lines become one paragraph",
     "  " + Line(68) + "\r\n" + Line(70) + "\r\nend.\r\n  " + Line(5) + "\r\n",
     "  " + Line(68) + " " + Line(70) + " end.\r\n  " + Line(5)},
};

// Names the case instead of dumping its bytes.
void PrintTo(const JoinCase& c, std::ostream* out) {
  *out << c.name;
}

class JoinLinesCases : public ::testing::TestWithParam<JoinCase> {};

// The fast joiner and the model are each held against bytes written by hand, so a mistake that
// both share still shows up here.
TEST_P(JoinLinesCases, GivesTheExpectedBytes) {
  const JoinCase& c = GetParam();
  EXPECT_EQ(Join(c.input), c.expected);
  EXPECT_EQ(ReferenceJoin(c.input), c.expected) << "the model disagrees";
}

// GoogleTest takes only letters, digits and underscores in these names, so "lone CR LF writes
// nothing" becomes "lone_CR_LF_writes_nothing".
INSTANTIATE_TEST_SUITE_P(Table, JoinLinesCases, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    // The cast matters because isalnum is undefined for a negative char.
    if (!std::isalnum(static_cast<unsigned char>(ch))) {
      ch = '_';
    }
  }
  return name;
});

// The seed is fixed, so the input number in a failure message leads to the same text on the next
// run.
TEST(JoinLines, AgreesWithTheByteAtATimeModelOnRandomText) {
  std::mt19937 random(20261222);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = RandomText(random);
    const std::string joined = Join(text);
    ASSERT_EQ(joined, ReferenceJoin(text)) << "input #" << i;
    // Joining never lengthens a text: CR LF turns into one space, a bare CR into one space, and a
    // break at the end is dropped.
    ASSERT_LE(joined.size(), text.size());
  }
}

// Piece sizes that cut inside CR LF, right after a CR, inside a UTF-8 character and right before
// a line's first byte, somewhere in every text.
constexpr std::size_t kPieceSizes[] = {1, 2, 3, 7, 4096};

TEST(LineJoiner, GivesTheWholeTextsBytesForEveryPieceSize) {
  std::mt19937 random(20261223);
  for (int i = 0; i < 5000; ++i) {
    std::string text = RandomText(random);
    // Every third text surely ends in characters of several bytes, whatever the generator gave, so
    // that one-byte pieces cut through both.
    if (i % 3 == 0) {
      text += "\xc3\xa9\xe2\x80\x94";  // UTF-8 characters of two and three bytes
    }
    const std::string whole = Join(text);
    // The uncut result is checked first. A mismatch in the loop below then points to state lost
    // between pieces and not to the rule itself.
    ASSERT_EQ(whole, ReferenceJoin(text)) << "input #" << i;
    for (const std::size_t size : kPieceSizes) {
      ASSERT_EQ(JoinInPieces(text, size), whole) << "input #" << i << ", pieces of " << size;
    }
  }
}

TEST(LineJoiner, GivesTheTableBytesWhereverTheTextIsCutInTwo) {
  for (const JoinCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // The bounds include 0 and the full size, so an empty piece is fed first or last and must
    // change nothing.
    for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
      StringSink sink;
      LineJoiner joiner;
      joiner.Feed(std::string_view(c.input).substr(0, cut), sink);
      joiner.Feed(std::string_view(c.input).substr(cut), sink);
      joiner.Finish(sink);
      ASSERT_EQ(sink.Text(), c.expected) << "cut at " << cut;
    }
  }
}

// The first text leaves a CR after 70 bytes. Were it still pending after Finish, "next" would be
// joined with a space in front; the expected bytes have none.
TEST(LineJoiner, StartsAfreshAfterFinish) {
  StringSink sink;
  LineJoiner joiner;
  joiner.Feed(Line(70) + "\r", sink);
  joiner.Finish(sink);
  joiner.Feed("next", sink);
  joiner.Finish(sink);
  EXPECT_EQ(sink.Text(), Line(70) + "next");
}

// A sink that fails after a given number of bytes, as a full disk would.
class FailingSink final : public ByteSink {
 public:
  // `room` is the total the sink accepts over its life, not a limit for each call.
  explicit FailingSink(std::size_t room) : room_(room) {}
  const std::string& Taken() const { return taken_; }

 private:
  void Overflow(std::string_view bytes) override {
    // A piece that does not fit is refused whole, with no part of it stored. That keeps taken_
    // within room_, so the unsigned subtraction cannot wrap.
    if (bytes.size() > room_ - taken_.size()) {
      throw std::runtime_error("sink full");
    }
    taken_.append(bytes);
  }

  std::size_t room_;
  std::string taken_;
};

// The first line and its space make 66 of the 70 bytes. The next 65 do not fit into the remaining
// 4, so the exception leaves JoinLines and the sink still holds exactly what it had accepted.
TEST(JoinLines, LetsASinkFailurePassThroughKeepingWhatWasHandedOver) {
  FailingSink sink(70);
  const std::string text = Line(65) + "\r\n" + Line(65) + "\r\n" + Line(65);
  EXPECT_THROW(JoinLines(text, sink), std::runtime_error);
  EXPECT_EQ(sink.Taken(), Line(65) + " ");
}

}  // namespace
}  // namespace linejoin
