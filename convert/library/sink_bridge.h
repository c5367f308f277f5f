// The library's Sink behind the rules' ByteSink: small runs gathered into blocks, large ones
// passed on as they come.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "convert/text/byte_sink.h"
#include "linejoin/linejoin.h"

namespace linejoin {

class SinkBridge final : public ByteSink {
 public:
  explicit SinkBridge(Sink& sink) : sink_(sink), block_(kBlockSize) { Empty(); }

  // Hands the sink what is gathered.
  void Flush() {
    if (const std::size_t held = Held(); held > 0) {
      Empty();
      Pass({block_.data(), held});
    }
  }

  // Drops what is gathered and not yet handed over.
  void Discard() noexcept { Empty(); }

  std::uint64_t BytesPut() const noexcept { return passed_ + Held(); }

 private:
  // Most runs are a line or two; a thread's part of a text comes as one run of about 128 KiB.
  static constexpr std::size_t kBlockSize = 64 * 1024;

  void Overflow(std::string_view bytes) override {
    Flush();
    if (bytes.size() >= kBlockSize / 2) {
      Pass(bytes);
      return;
    }
    std::memcpy(block_.data(), bytes.data(), bytes.size());
    LendRoom(block_.data() + bytes.size(), block_.data() + block_.size());
  }

  std::size_t Held() const noexcept {
    return static_cast<std::size_t>(RoomStart() - block_.data());
  }
  void Empty() noexcept { LendRoom(block_.data(), block_.data() + block_.size()); }
  void Pass(std::string_view bytes) {
    passed_ += bytes.size();
    sink_.Write(bytes);
  }

  Sink& sink_;
  std::vector<char> block_;
  std::uint64_t passed_ = 0;
};

}  // namespace linejoin
