// Where JoinLines hands its output: runs of bytes, in order, never read back.
#pragma once

#include <string>
#include <string_view>

namespace linejoin {

// Receives the joined text in order. Put may raise; the bytes handed over before stay handed over.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Put(std::string_view bytes) = 0;
};

// Collects the output in memory (tests, benchmarks).
class StringSink final : public ByteSink {
 public:
  void Put(std::string_view bytes) override { text_.append(bytes); }
  const std::string& Text() const noexcept { return text_; }
  std::string& Text() noexcept { return text_; }

 private:
  std::string text_;
};

}  // namespace linejoin
