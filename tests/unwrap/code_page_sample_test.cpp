// The upper bytes of single-byte texts counted by halves eight at a time, against each byte read
// alone: texts of every length about a word's eight bytes, at every offset.
#include "convert/unwrap/code_page_sample.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace linejoin {
namespace {

UpperHalves CountedByteByByte(std::string_view text) {
  UpperHalves halves;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    halves.lower += byte >= 0xC0 && byte < 0xE0;
    halves.upper += byte >= 0xE0;
  }
  return halves;
}

// Bytes about the edges of the halves, and any byte, so that a carry or a bit taken from the byte
// beside would show.
TEST(CodePageSample, UpperHalvesAreCountedAsEachByteShows) {
  static const unsigned char kEdges[] = {0x00, 0x20, 0x3F, 0x40, 0x7F, 0x80, 0xA0, 0xBF,
                                         0xC0, 0xC1, 0xDF, 0xE0, 0xE1, 0xEF, 0xF0, 0xFF};
  std::mt19937 random(61);
  for (int round = 0; round < 2000; ++round) {
    std::string text(static_cast<std::size_t>(random() % 40), '\0');
    for (char& c : text) {
      c = static_cast<char>(random() % 2 == 0 ? kEdges[random() % std::size(kEdges)]
                                              : random() % 256);
    }
    for (std::size_t from = 0; from <= text.size() && from < 9; ++from) {
      const std::string_view part = std::string_view(text).substr(from);
      UpperHalves counted{3, 5};  // added to what was counted before
      CountUpperHalves(part, counted);
      const UpperHalves expected = CountedByteByByte(part);
      ASSERT_EQ(counted.lower, expected.lower + 3) << round << " from " << from;
      ASSERT_EQ(counted.upper, expected.upper + 5) << round << " from " << from;
    }
  }
}

}  // namespace
}  // namespace linejoin
