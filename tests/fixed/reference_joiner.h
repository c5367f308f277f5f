// A byte-at-a-time model of the joining rule, kept deliberately plain: the fast JoinLines must
// give the same bytes for every input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace linejoin::testing {

// The input buffer, read one byte at a time; a read at its end yields nothing.
class ByteReader {
 public:
  explicit ByteReader(std::string_view text) : text_(text) {}
  bool ReadByte(char& byte) {
    if (at_ == text_.size()) {
      return false;
    }
    byte = text_[at_++];
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

inline std::string ReferenceJoin(std::string_view text) {
  ByteReader source(text);
  std::string out;
  std::size_t lineCount = 0;
  char current = 0;
  while (source.ReadByte(current)) {
    ++lineCount;
    if (current != '\r') {
      out += current;
      continue;
    }
    char after = 0;
    if (!source.ReadByte(after)) {
      break;  // a CR that ends the text
    }
    const bool hasLF = after == '\n';
    char first = after;  // without an LF, the byte after the CR starts the next line
    if (hasLF && !source.ReadByte(first)) {
      break;  // CR LF that ends the text
    }
    const std::string breakBytes = hasLF ? "\r\n" : "\r";
    if (first == ' ') {
      out += breakBytes + ' ';
    } else if (lineCount > 60) {
      out += ' ';
      out += first;
    } else {
      out += breakBytes + first;
    }
    lineCount = 0;
  }
  return out;
}

}  // namespace linejoin::testing
