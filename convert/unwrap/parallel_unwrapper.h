// The automatic mode on several threads: cuts what it is fed into parts at line starts, unwraps
// the parts at the same time, each with the lines around it read as context, and writes them in
// order. Its output and counts are the Unwrapper's, byte for byte, wherever the text was cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "convert/text/byte_sink.h"
#include "convert/text/text_conventions.h"
#include "convert/text/text_transform.h"
#include "convert/unwrap/unwrapper.h"

namespace linejoin {

class ParallelUnwrapper final : public TextTransform {
 public:
  // About this much text goes to one thread at a time.
  static constexpr std::size_t kPartSize = 128 * 1024;

  // Of `owned`, only where the lines to write begin in the first piece (after lines of context),
  // whether that piece begins the text, and what the lines before it left open are read: the
  // lines written run to the text's end, or to where FinishBefore ends them.
  ParallelUnwrapper(const TextConventions& conventions, const UnwrapOptions& options,
                    std::size_t threads, std::size_t partSize = kPartSize,
                    const OwnedLines& owned = {});
  ~ParallelUnwrapper() override;
  ParallelUnwrapper(const ParallelUnwrapper&) = delete;
  ParallelUnwrapper& operator=(const ParallelUnwrapper&) = delete;

  void Feed(std::string_view piece, ByteSink& sink) override;
  // As Feed, for a piece that the caller follows at once with the next: lines too many to go
  // with the next piece's first part are written where they lie rather than gathered, so that
  // they are not copied only to be written by a round of their own.
  void FeedBeforeMore(std::string_view piece, ByteSink& sink);
  void Finish(ByteSink& sink) override;
  // Ends the lines fed so far at a line start that lies in `rest`, the text that follows what was
  // fed: writes the lines before `ownEnd` (an offset in `rest`) with the lines after it read as
  // context, two whole lines and a byte past them, or all of `rest` where `textEnd`. `known`
  // becomes what the lines before the second line before `ownEnd` leave open. Nothing is fed after.
  void FinishBefore(std::string_view rest, std::size_t ownEnd, bool textEnd, BlockState& known,
                    ByteSink& sink);
  // Whether lines too long for parts may go on through one Unwrapper, which cannot be ended
  // before the text's end (by FinishBefore); they may unless told otherwise. A caller that may
  // still end the lines early holds them to a length of its own.
  void MayGoAlone(bool may) noexcept;
  UnwrapStats Stats() const noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The size of part at which one round of `threads` parts takes a whole piece of `pieceSize`
// bytes, for a text fed a piece at a time: the threads wait between rounds, and a round a piece
// makes them wait (and sleep, and be woken) the fewest times. Never below kPartSize.
std::size_t PartSizeForPieces(std::size_t pieceSize, std::size_t threads) noexcept;

}  // namespace linejoin
