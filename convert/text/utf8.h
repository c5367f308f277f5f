// UTF-8 facts the automatic mode needs: whether a text is valid UTF-8, and how many characters a
// run of it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace linejoin {

// Checks UTF-8 validity over a text given in pieces; the verdict does not depend on where the
// text was cut. Overlong forms, surrogates and code points past U+10FFFF are invalid.
class Utf8Validator {
 public:
  void Feed(std::string_view piece) noexcept;
  // Whether everything fed so far, taken as a whole text, is valid UTF-8.
  bool Valid() const noexcept;
  // Whether a byte fed so far breaks the rules, whatever follows: a sequence cut short by the
  // last bytes fed is not, until a byte that cannot go on with it comes.
  bool Broken() const noexcept { return invalid_; }

 private:
  void FeedScalar(const unsigned char* bytes, std::size_t count) noexcept;

  // The last three bytes fed, the newest last: a sequence may run across pieces.
  unsigned char tail_[3] = {0, 0, 0};
  bool invalid_ = false;
};

// The number of characters in `bytes` when it is valid UTF-8: every byte but continuation bytes.
std::size_t CountUtf8Chars(std::string_view bytes) noexcept;

// Decodes the character at the start of `text`; `length` receives its byte count (1 for a byte
// that does not start a well-formed sequence).
char32_t FirstCodePoint(std::string_view text, std::size_t& length) noexcept;

}  // namespace linejoin
