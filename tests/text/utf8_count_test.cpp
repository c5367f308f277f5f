// Characters of UTF-8 counted many bytes at a time against a count of each byte: texts of every
// length around the sizes of the blocks, at every offset, of bytes of every kind.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "convert/text/utf8.h"

namespace linejoin {
namespace {

std::size_t CharsByByte(std::string_view text) {
  std::size_t chars = 0;
  for (const char c : text) {
    chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }
  return chars;
}

TEST(CountUtf8Chars, CountsAsEachByteShowsAtEveryLengthAndOffset) {
  // Continuation bytes and the bytes beside them: 0x7F and 0xC0 bound them, 0x40 has bit 6 alone.
  static const char kBytes[] = {'a', '\x80', '\xBF', '\x7F', '\xC0', '\x40', '\xD0', '\xFF', '\0'};
  std::mt19937 random(23);
  for (int round = 0; round < 40; ++round) {
    std::string text;
    for (int i = 0; i < 600; ++i) {
      text += kBytes[random() % std::size(kBytes)];
    }
    for (std::size_t from = 0; from < 24; ++from) {
      for (std::size_t length = 0; from + length <= text.size(); length += 1 + length / 40) {
        const std::string_view piece = std::string_view(text).substr(from, length);
        ASSERT_EQ(CountUtf8Chars(piece), CharsByByte(piece)) << from << " " << length;
      }
    }
  }
}

TEST(CountUtf8Chars, CountsTheCharactersOfText) {
  const struct {
    std::string_view text;
    std::size_t chars;
  } kCases[] = {
      {"", 0},
      {"word", 4},
      {"\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE", 5},  // слово
      {"\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94", 3},      // three em dashes
      {"\xF0\x9F\x98\x80 and a longer line of text to count", 36},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CountUtf8Chars(c.text), c.chars) << c.text;
  }
}

}  // namespace
}  // namespace linejoin
