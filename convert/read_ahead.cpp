// ReadAhead: one reader thread, a queue of read pieces and a list of free buffers.
#include "convert/read_ahead.h"

#include <algorithm>

namespace linejoin {

ReadAhead::ReadAhead(InputReader& input, std::size_t pieceSize, std::size_t pieces)
    : input_(input), pieceSize_(std::max<std::size_t>(pieceSize, 1)) {
  for (std::size_t i = 0; i < std::max<std::size_t>(pieces, 2); ++i) {
    storage_.emplace_back(pieceSize_);
    free_.push_back(storage_.back().Data());
  }
  thread_ = std::thread([this] { Run(); });
}

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ReadAhead::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !free_.empty(); });
    if (stopping_) {
      return;
    }
    char* buffer = free_.back();
    free_.pop_back();
    lock.unlock();
    Piece piece{buffer, 0, nullptr};
    try {
      piece.size = input_.Read(buffer, pieceSize_);
    } catch (...) {
      piece.failure = std::current_exception();
    }
    lock.lock();
    ready_.push_back(piece);
    changed_.notify_all();
    if (piece.size == 0) {
      return;  // the end, or a failure: nothing more is read
    }
  }
}

std::string_view ReadAhead::Next() {
  std::unique_lock lock(mutex_);
  if (handedOut_ != nullptr) {
    free_.push_back(handedOut_);
    handedOut_ = nullptr;
    changed_.notify_all();
  }
  changed_.wait(lock, [this] { return !ready_.empty(); });
  Piece piece = ready_.front();
  if (piece.size == 0) {
    // Left in place: the end (or the failure) is what every later call gets too.
    if (piece.failure) {
      std::rethrow_exception(piece.failure);
    }
    return {};
  }
  ready_.pop_front();
  handedOut_ = piece.data;
  return {piece.data, piece.size};
}

}  // namespace linejoin
