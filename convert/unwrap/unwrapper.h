// The automatic mode: joins the line breaks that only wrap a paragraph, by the conventions the
// analysis found, and copies every other byte unchanged.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

#include "convert/text/byte_sink.h"
#include "convert/text/text_conventions.h"
#include "convert/text/text_transform.h"
#include "convert/unwrap/block_tracker.h"

namespace linejoin {

class DescribedLines;

// The lines an Unwrapper writes: those that begin within [begin, end) of the bytes fed to it. The
// lines around them are read as context only, so that parts of one text can be unwrapped apart
// and put together: feed a part with kContextLines lines before it and as many after it.
inline constexpr int kContextLines = 2;

struct OwnedLines {
  std::uint64_t begin = 0;
  std::uint64_t end = std::numeric_limits<std::uint64_t>::max();
  bool textStart = true;  // the first byte fed is the text's first, where a byte-order mark may be
  BlockState start;       // what the lines before the first fed have left open
  // The start of a line, in the bytes fed, at which to keep the state for StateAt().
  std::uint64_t stateAt = std::numeric_limits<std::uint64_t>::max();
};

class Unwrapper final : public TextTransform {
 public:
  // `described`, where given, keeps the lines described from one Unwrapper to the next that a
  // caller runs in turn over the parts of a text, so that each does not learn them anew; it
  // outlives the Unwrapper and serves no other at the same time.
  Unwrapper(const TextConventions& conventions, const UnwrapOptions& options,
            const OwnedLines& owned = {}, DescribedLines* described = nullptr);
  ~Unwrapper() override;
  Unwrapper(const Unwrapper&) = delete;
  Unwrapper& operator=(const Unwrapper&) = delete;

  void Feed(std::string_view piece, ByteSink& sink) override;
  void Finish(ByteSink& sink) override;
  // Ends a part of a text that stops at a line's start: a CR fed last is a whole line break, and
  // the lines still held are left undecided, since only lines after the owned ones are.
  void FinishPart(ByteSink& sink);
  // Of the owned lines only.
  UnwrapStats Stats() const noexcept;
  // What the lines before OwnedLines::stateAt left open; the state now where that line was not
  // reached.
  BlockState StateAt() const noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Throws EEncodingError for a text the automatic mode does not convert (UTF-16, UTF-32).
void CheckUnwrappable(const TextConventions& conventions);

}  // namespace linejoin
