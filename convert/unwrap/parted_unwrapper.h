// The automatic mode over a text of parts wrapped differently: each part's lines are unwrapped by
// the conventions read from that part, on one thread or several, and the output is the same
// whichever, wherever the text was cut into pieces. Parts the analysis did not reach are found as
// the text goes by.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "convert/text/byte_sink.h"
#include "convert/text/text_conventions.h"
#include "convert/text/text_transform.h"
#include "convert/unwrap/parallel_unwrapper.h"

namespace linejoin {

class PartedUnwrapper final : public TextTransform {
 public:
  // `parts` in order, the first at the text's start; `threads` and `partSize` as
  // ParallelUnwrapper takes them, 1 thread for the Unwrapper alone.
  PartedUnwrapper(std::vector<TextPart> parts, const UnwrapOptions& options, std::size_t threads,
                  std::size_t partSize = ParallelUnwrapper::kPartSize);
  ~PartedUnwrapper() override;
  PartedUnwrapper(const PartedUnwrapper&) = delete;
  PartedUnwrapper& operator=(const PartedUnwrapper&) = delete;

  void Feed(std::string_view piece, ByteSink& sink) override;
  void Finish(ByteSink& sink) override;
  UnwrapStats Stats() const noexcept;
  // The parts given, then those found after them so far; all of them after Finish.
  const std::vector<TextPart>& Parts() const noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace linejoin
