// Random texts built from the bytes that matter to the joining rule, for comparisons.
#pragma once

#include <random>
#include <string>

namespace linejoin::testing {

// CR, LF, CR LF, spaces, and runs of letters near the threshold, in random order.
inline std::string RandomText(std::mt19937& random, int maxParts = 40) {
  std::uniform_int_distribution<int> part(0, 9);
  std::uniform_int_distribution<int> runLength(0, 80);
  std::uniform_int_distribution<int> parts(0, maxParts);
  std::string text;
  for (int n = parts(random); n > 0; --n) {
    switch (part(random)) {
      case 0:
      case 1:
        text += "\r\n";
        break;
      case 2:
        text += '\r';
        break;
      case 3:
        text += '\n';
        break;
      case 4:
        text += ' ';
        break;
      default:
        text += std::string(static_cast<std::size_t>(runLength(random)),
                            static_cast<char>('a' + n % 26));
    }
  }
  return text;
}

}  // namespace linejoin::testing
