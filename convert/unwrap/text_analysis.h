// The analysis of a text: its line endings, encoding, counting unit, wrap width and layout.
#pragma once

#include <memory>
#include <string_view>

#include "convert/text/text_conventions.h"

namespace linejoin {

// Reads a text in pieces, in order, and keeps only counts, so any size of text can be analysed in
// constant memory; the result does not depend on where the text was cut. The line breaks are
// counted over the whole text; the encoding, width, layout and wrapper are read from its first
// 512 KiB of lines, which show them as well as any later part does.
class TextAnalyzer {
 public:
  TextAnalyzer();
  ~TextAnalyzer();
  TextAnalyzer(const TextAnalyzer&) = delete;
  TextAnalyzer& operator=(const TextAnalyzer&) = delete;

  void Feed(std::string_view piece);
  // Whether the lines fed hold all the statistics read from: what more is fed changes only the
  // line endings found, which a run over the whole text may count itself.
  bool HasStatistics() const noexcept;
  // The conventions of what was fed, with the user's overrides put in place of what they name.
  TextConventions Result(const UnwrapOptions& overrides = {}) const;

 private:
  struct State;
  static void ReadWrapStyle(const State& state, TextConventions& found);
  static void ReadDocumentStyle(const State& state, TextConventions& found,
                                const UnwrapOptions& overrides);
  std::unique_ptr<State> state_;
};

// The analysis of a whole text held in memory.
TextConventions AnalyzeText(std::string_view text, const UnwrapOptions& overrides = {});

}  // namespace linejoin
