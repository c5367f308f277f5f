// The automatic mode: joins the line breaks that only wrap a paragraph, by the conventions the
// analysis found, and copies every other byte unchanged.
#pragma once

#include <memory>
#include <string_view>

#include "convert/byte_sink.h"
#include "convert/text_conventions.h"
#include "convert/text_transform.h"

namespace linejoin {

class Unwrapper final : public TextTransform {
 public:
  Unwrapper(const TextConventions& conventions, const UnwrapOptions& options);
  ~Unwrapper() override;
  Unwrapper(const Unwrapper&) = delete;
  Unwrapper& operator=(const Unwrapper&) = delete;

  void Feed(std::string_view piece, ByteSink& sink) override;
  void Finish(ByteSink& sink) override;
  UnwrapStats Stats() const noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// What Unwrap found and did.
struct UnwrapReport {
  TextConventions conventions;
  UnwrapStats stats;
};

// Analyses `text`, then unwraps it into `sink`: the whole-text form of TextAnalyzer + Unwrapper.
UnwrapReport Unwrap(std::string_view text, const UnwrapOptions& options, ByteSink& sink);

}  // namespace linejoin
