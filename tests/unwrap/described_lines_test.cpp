// The features of lines kept by their bytes against DescribeLine, the judge: a line is found only
// where it came before byte for byte, and is then described as DescribeLine describes it.
#include "convert/unwrap/described_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "convert/text/byte_sink.h"
#include "convert/unwrap/text_analysis.h"
#include "convert/unwrap/unwrapper.h"
#include "unwrap/wrapped_documents.h"

namespace linejoin {
namespace {

const LineReading kReading{Script::kUtf8, true, '>'};

// Describes `line` as the Unwrapper does, through `lines`; counts the lines found there.
LineFeatures Described(std::string_view line, DescribedLines& lines, std::size_t& found) {
  const bool looking = lines.Looking();
  if (looking) {
    if (const LineFeatures* seen = lines.Find(line)) {
      ++found;
      return *seen;
    }
  }
  LineFeatures features;
  DescribeLine(line, kReading, features);
  if (looking) {
    lines.Keep(line, features);
  }
  return features;
}

std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Lines that differ from `line` in one byte (at its start, middle and end) or in their length.
std::vector<std::string> NearLines(const std::string& line) {
  std::vector<std::string> near{line + " ", line + "x"};
  if (!line.empty()) {
    near.push_back(line.substr(0, line.size() - 1));
    for (const std::size_t at : {std::size_t{0}, line.size() / 2, line.size() - 1}) {
      std::string changed = line;
      changed[at] = changed[at] == '-' ? '=' : '-';
      near.push_back(changed);
    }
  }
  return near;
}

// Documents (code, tables, lists, rules), the lines of several drawn at random so that many
// come again, some after prose that does not: whenever one is found, its features are
// DescribeLine's.
TEST(DescribedLines, LinesFoundAreDescribedAsDescribeLineDescribesThem) {
  std::mt19937 random(17);
  std::vector<std::string> pool;
  for (int i = 0; i < 4; ++i) {
    for (std::string& line : LinesOf(testing::RandomDocument(random, 12, 50 + 10 * i).wrapped)) {
      pool.push_back(std::move(line));
    }
  }
  std::vector<std::string> lines;
  // Prose alone first, none of it repeated: the look stops, and must start again later.
  for (int i = 0; i < 3000; ++i) {
    lines.push_back("Line " + std::to_string(i) + " of prose that comes once.");
  }
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  for (int i = 0; i < 20000; ++i) {
    std::string line = pool[pick(random)];
    lines.push_back(random() % 8 == 0 ? NearLines(line)[random() % NearLines(line).size()] : line);
  }
  DescribedLines described;
  std::size_t found = 0;
  for (const std::string& line : lines) {
    LineFeatures judge;
    DescribeLine(line, kReading, judge);
    ASSERT_EQ(Described(line, described, found), judge) << "\"" << line << "\"";
  }
  EXPECT_GT(found, 5000u) << "lines that come again are found";
}

// A line that came twice is found, and no line that differs from it by a byte or its length is,
// whatever its length; a line longer than those kept is never found.
TEST(DescribedLines, OnlyTheSameBytesAreFound) {
  for (const std::size_t size : {0, 1, 7, 8, 9, 15, 16, 17, 40, 127, 255, 256, 257, 400}) {
    std::string line;
    for (std::size_t at = 0; at < size; ++at) {
      line += static_cast<char>('a' + at % 23);
    }
    DescribedLines described;
    std::size_t found = 0;
    const LineFeatures features = Described(line, described, found);
    Described(line, described, found);
    ASSERT_EQ(found, 0u) << size << ": kept at the second time";
    const LineFeatures* kept = described.Find(line);
    if (size > DescribedLines::kLongestKept) {
      EXPECT_EQ(kept, nullptr) << size;
      continue;
    }
    ASSERT_NE(kept, nullptr) << size;
    EXPECT_EQ(*kept, features) << size;
    for (const std::string& near : NearLines(line)) {
      EXPECT_EQ(described.Find(near), nullptr) << size << ": \"" << near << "\"";
    }
  }
}

// Lines kept under one reading of a text are not found under another, which may describe the
// same bytes otherwise (Cyrillic lengths in characters or in bytes), and are found again under
// the same one.
TEST(DescribedLines, LinesKeptUnderOneReadingAreDroppedUnderAnother) {
  const std::string line = "   \xE2\x94\x8C\xE2\x94\x80 \xD0\xB4\xD0\xB0  \xE2\x94\x90";
  DescribedLines described;
  described.ReadAs(kReading);
  std::size_t found = 0;
  Described(line, described, found);
  Described(line, described, found);
  ASSERT_NE(described.Find(line), nullptr);
  described.ReadAs(kReading);
  EXPECT_NE(described.Find(line), nullptr) << "the same reading keeps them";
  for (const LineReading other :
       {LineReading{Script::kUtf8, false, '>'}, LineReading{Script::kWindows1251, true, '>'},
        LineReading{Script::kUtf8, true, '|'}, LineReading{Script::kUtf8, true, '>', false}}) {
    described.ReadAs(kReading);
    Described(line, described, found);
    Described(line, described, found);
    described.ReadAs(other);
    EXPECT_EQ(described.Find(line), nullptr);
  }
}

// Unwrapper(conventions, options, owned = {}, described = nullptr), as the parts of a text call it.
std::string Unwrapped(std::string_view text, const TextConventions& conventions,
                      DescribedLines* described) {
  StringSink sink;
  Unwrapper unwrapper(conventions, {}, {}, described);
  unwrapper.Feed(text, sink);
  unwrapper.Finish(sink);
  return sink.Text();
}

// Unwrappers run in turn, lent the lines the ones before described, under the conventions found
// and others that describe the same lines otherwise (lengths in bytes, another width): each
// writes what it writes with lines of its own.
TEST(DescribedLines, UnwrappersLentTheLinesOthersDescribedWriteTheSame) {
  std::mt19937 random(29);
  const std::string text = testing::RandomDocument(random, 40, 60).wrapped;
  const TextConventions found = AnalyzeText(text);
  TextConventions inBytes = found;
  inBytes.unit = found.unit == CountingUnit::kChars ? CountingUnit::kBytes : CountingUnit::kChars;
  TextConventions narrower = found;
  narrower.width = found.width / 2;
  DescribedLines described;
  for (const TextConventions& conventions : {found, found, inBytes, found, narrower}) {
    ASSERT_EQ(Unwrapped(text, conventions, &described), Unwrapped(text, conventions, nullptr));
  }
}

}  // namespace
}  // namespace linejoin
