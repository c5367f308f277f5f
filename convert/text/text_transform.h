// A transform that runs over a text handed to it in pieces, so that a text of any size can be
// converted through one reused buffer.
#pragma once

#include <string_view>

#include "convert/text/byte_sink.h"

namespace linejoin {

// Feed the pieces in order, then Finish once. The output never depends on where the text was cut
// into pieces: what a piece leaves undecided is kept in the transform's state until a later piece
// (or Finish) decides it. Failures raised by the sink pass through.
class TextTransform {
 public:
  virtual ~TextTransform() = default;
  virtual void Feed(std::string_view piece, ByteSink& sink) = 0;
  virtual void Finish(ByteSink& sink) = 0;
};

}  // namespace linejoin
