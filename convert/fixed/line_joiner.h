// The transform: wrapped line breaks become spaces, every other byte is copied.
#pragma once

#include <cstddef>
#include <string_view>

#include "convert/text/byte_sink.h"
#include "convert/text/text_transform.h"

namespace linejoin {

// A line is joined to the next when its count of bytes exceeds this.
inline constexpr std::size_t kJoinThreshold = 60;

// The joining rule over a text handed over in pieces. A line break (CR LF, or a CR alone) that
// ends a line whose count of bytes exceeds kJoinThreshold becomes one space, unless the next line
// begins with a space; a break that ends the text is dropped; every other byte is copied
// unchanged. What a piece leaves undecided (the count of the line so far, a CR at its end, a
// break's second byte or the next line's first byte still to come) is kept until the next piece.
class LineJoiner final : public TextTransform {
 public:
  void Feed(std::string_view piece, ByteSink& sink) override;
  // Drops a break still undecided: it ends the text. The joiner is then ready for a new text.
  void Finish(ByteSink& sink) override;

 private:
  // Where the last piece ended: in a line, right after a CR, or right after a CR LF.
  enum class Open { kLine, kAfterCR, kAfterCRLF };

  // Decides the held break on `first`, the next line's first byte; returns whether it joined.
  void DecideHeldBreak(char first, ByteSink& sink);

  Open open_ = Open::kLine;
  // The bytes of the current line so far, its CR included but not a first byte read together
  // with the break before it.
  std::size_t lineCount_ = 0;
};

// Copies text to sink in one pass: the rule of LineJoiner over a whole text. Failures raised by
// the sink pass through.
void JoinLines(std::string_view text, ByteSink& sink);

}  // namespace linejoin
