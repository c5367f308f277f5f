// Where JoinLines hands its output: runs of bytes, in order, never read back.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace linejoin {

// Receives the joined text in order. Put may raise; the bytes handed over before stay handed over.
// A sink may lend room to write into (as a stream buffer's put area): a Put that fits there is one
// copy and no call, which counts where a joined line hands over two stretches.
class ByteSink {
 public:
  virtual ~ByteSink() = default;

  void Put(std::string_view bytes) {
    // Strictly less: a sink learns of a full room only when more bytes come.
    if (bytes.size() < static_cast<std::size_t>(roomEnd_ - room_)) {
      std::memcpy(room_, bytes.data(), bytes.size());
      room_ += bytes.size();
      return;
    }
    Overflow(bytes);
  }
  // Puts `bytes` and a space after them: the stretch of a line and the space that joins it to
  // the next, in one look at the room.
  void PutWithSpace(std::string_view bytes) {
    if (bytes.size() + 1 < static_cast<std::size_t>(roomEnd_ - room_)) {
      std::memcpy(room_, bytes.data(), bytes.size());
      room_[bytes.size()] = ' ';
      room_ += bytes.size() + 1;
      return;
    }
    Put(bytes);
    Put(std::string_view(" ", 1));
  }

 protected:
  ByteSink() = default;
  // A copy lends no room of its own yet: the room is the original's memory.
  ByteSink(const ByteSink&) noexcept {}
  ByteSink& operator=(const ByteSink&) noexcept {
    LendRoom(nullptr, nullptr);
    return *this;
  }

  // Takes the bytes of a Put that did not fit the room lent.
  virtual void Overflow(std::string_view bytes) = 0;

  // Lends [begin, end) to the Puts to come: they copy into it from begin on.
  void LendRoom(char* begin, char* end) noexcept {
    room_ = begin;
    roomEnd_ = end;
  }
  // Where the next byte put into the room goes.
  char* RoomStart() const noexcept { return room_; }

 private:
  char* room_ = nullptr;
  char* roomEnd_ = nullptr;
};

// Collects the output in memory (tests, benchmarks).
class StringSink final : public ByteSink {
 public:
  const std::string& Text() const noexcept { return text_; }
  std::string& Text() noexcept { return text_; }

 private:
  void Overflow(std::string_view bytes) override { text_.append(bytes); }

  std::string text_;
};

}  // namespace linejoin
