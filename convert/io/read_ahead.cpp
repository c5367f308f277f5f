// ReadAhead: the reader thread fills free buffers and queues them; Next takes them in order.
#include "convert/io/read_ahead.h"

#include <algorithm>

namespace linejoin {

ReadAhead::ReadAhead(InputReader& input, std::size_t pieceSize, std::size_t pieces)
    : input_(input),
      pieceSize_(std::max<std::size_t>(pieceSize, 1)),
      pieces_(pieceSize_, std::max<std::size_t>(pieces, 2)),
      thread_([this] { Run(); }) {}

ReadAhead::~ReadAhead() {
  pieces_.Stop();
  thread_.join();
}

void ReadAhead::Run() {
  while (char* const buffer = pieces_.TakeFree()) {
    BufferQueue::Filled piece{buffer, 0, nullptr};
    try {
      piece.size = input_.Read(buffer, pieceSize_);
    } catch (...) {
      piece.failure = std::current_exception();
    }
    pieces_.Queue(piece);
    if (piece.size == 0) {
      return;  // the end, or a failure: nothing more is read
    }
  }
}

std::string_view ReadAhead::Next() {
  if (handedOut_ != nullptr) {
    pieces_.GiveBack(handedOut_);
    handedOut_ = nullptr;
  }
  if (!end_) {
    const BufferQueue::Filled piece = *pieces_.TakeQueued();
    if (piece.size > 0) {
      handedOut_ = piece.data;
      return {piece.data, piece.size};
    }
    end_ = piece;
  }
  // The end (or the failure) is what every later call gets too.
  if (end_->failure) {
    std::rethrow_exception(end_->failure);
  }
  return {};
}

}  // namespace linejoin
