// The count of marks glued to or set apart from their words, passing over the bytes that cannot
// begin one, against the loop that asks of every byte: the same counts on random texts made of
// the bytes that matter and on the lines of prose and documents, in UTF-8 and the code pages.
#include "convert/unwrap/mark_spacing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "unwrap/wrapped_documents.h"
#include "unwrap/wrapped_texts.h"

namespace linejoin {
namespace {

// Sorts bytes by value alone, so it may say yes to a byte that turns out to begin no mark, and the
// reader then settles it. Quotes and hyphens of ASCII are refused along with letters. Byte 0xAB
// passes in the code pages, being under 0xC0, but not in UTF-8, where only the lead bytes 0xC2 and
// 0xE2 pass.
bool ModelMayBeMark(unsigned char c, Script script) {
  if (std::string_view("([)].,;:!?").find(static_cast<char>(c)) != std::string_view::npos) {
    return true;
  }
  if (c < 0x80) {
    return false;
  }
  return script == Script::kUtf8 ? c == 0xC2 || c == 0xE2 : c < 0xC0;
}

// Each byte asked in turn, a character read only where one may begin a mark.
MarkSpacing ModelCounts(std::string_view content, Script script) {
  MarkSpacing counts;
  const CharReader reader(content, script);
  std::size_t length = 0;
  for (std::size_t at = 0; at < content.size(); at += length) {
    // A refused byte moves the loop on by one, so a two-byte letter such as D0 B0 takes two steps
    // in UTF-8, both refused. Where a character is read, the reader sets its full length instead.
    length = 1;
    if (!ModelMayBeMark(static_cast<unsigned char>(content[at]), script)) {
      continue;
    }
    const CharKind kind = reader.At(at, length);
    // An opening mark counts only at the start or after a space, and with something after it: "(a"
    // is glued, "( a" is spaced. One inside a word or at the very end falls through to the closing
    // test.
    if (IsOpeningMark(kind) && (at == 0 || content[at - 1] == ' ') &&
        at + length < content.size()) {
      ++(content[at + length] == ' ' ? counts.spacedOpenings : counts.gluedOpenings);
    } else if (at > 0 && IsClosingMark(reader, content, at)) {
      ++(content[at - 1] == ' ' ? counts.spacedClosings : counts.gluedClosings);
    }
  }
  return counts;
}

void ExpectSameCounts(std::string_view content, Script script) {
  MarkSpacing counts;
  CountMarkSpacing(content, script, counts);
  const MarkSpacing model = ModelCounts(content, script);
  EXPECT_EQ(counts.gluedOpenings, model.gluedOpenings) << content;
  EXPECT_EQ(counts.spacedOpenings, model.spacedOpenings) << content;
  EXPECT_EQ(counts.gluedClosings, model.gluedClosings) << content;
  EXPECT_EQ(counts.spacedClosings, model.spacedClosings) << content;
}

constexpr Script kScripts[] = {Script::kUtf8, Script::kWindows1251, Script::kKoi8R};

TEST(MarkSpacing, PassingOverLettersCountsAsAskingEachByte) {
  // Tokens are joined without regard to character borders, so a cut lead byte may be completed by
  // the next token: C2 followed by AB makes a whole mark in UTF-8.
  static const char* const kTokens[] = {" ",
                                        "a",
                                        "Z",
                                        "(",
                                        ")",
                                        "[",
                                        "]",
                                        ".",
                                        ",",
                                        ";",
                                        ":",
                                        "!",
                                        "?",
                                        "\"",
                                        "'",
                                        "-",
                                        "..",
                                        "\xC2\xAB",
                                        "\xC2\xBB",
                                        "\xE2\x80\x9C",
                                        "\xE2\x80\x9D",
                                        "\xE2\x80\xA6",
                                        "\xD0\xB0",
                                        "\xD1\x8F",
                                        "\xC2",
                                        "\xE2\x80",
                                        "\x80",
                                        "\xBF",
                                        "\xC0",
                                        "\xE0",
                                        "\xFF",
                                        "\xAB",
                                        "\xBB",
                                        "\x93",
                                        "\x94"};
  std::mt19937 random(29);
  for (int i = 0; i < 4000; ++i) {
    std::string content;
    // Draws 0 to 29 tokens, so empty content is tried too.
    for (std::size_t n = random() % 30; n > 0; --n) {
      content += kTokens[random() % std::size(kTokens)];
    }
    for (const Script script : kScripts) {
      ExpectSameCounts(content, script);
    }
    if (HasFailure()) {
      return;
    }
  }
}

TEST(MarkSpacing, PassingOverLettersCountsProseAndDocumentsAsAskingEachByte) {
  std::mt19937 random(3);
  const std::vector<std::pair<std::string, Script>> texts = testing::TextsOfEveryScript(random);
  for (const auto& [text, script] : texts) {
    std::size_t start = 0;
    // The search resumes from the start set in the body: in "ab\ncd" the first line is "ab", then
    // nothing is found from 3 on and the loop ends.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
      ExpectSameCounts(std::string_view(text).substr(start, at - start), script);
      start = at + 1;
    }
    // The whole text also covers what follows the last break, and puts line breaks beside marks,
    // which count as neither a space nor the start.
    ExpectSameCounts(text, script);
  }
}

}  // namespace
}  // namespace linejoin
