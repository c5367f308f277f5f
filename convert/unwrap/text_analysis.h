// The analysis of a text: its line endings, encoding, counting unit, wrap width and layout, and
// the parts of it that were wrapped differently.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/text/text_conventions.h"

namespace linejoin {

// Reads a text in pieces, in order, and keeps only counts, so any size of text can be analysed in
// constant memory; the result does not depend on where the text was cut. The line breaks are
// counted over the whole text; the encoding, width, layout and wrapper are read from its first
// 512 KiB of lines, which show them as well as any later part does. Where those lines show parts
// wrapped differently, they are held, to read each part from its own lines, and the last part is
// read as far again from where it begins.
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
  // The parts of what was fed, in order, each with the conventions read from its own lines: one,
  // with Result()'s conventions, where the text was wrapped one way throughout. Parts are found in
  // the lines the statistics are read from; a later part's are read from where it begins on.
  std::vector<TextPart> Parts(const UnwrapOptions& overrides = {}) const;

  // Where the first part begins in `text`, a stretch of a text from a line's start that goes on
  // with a part wrapped at `partWidth`, `justified` or not: its offset and line counted from the
  // stretch's start; none where no part begins in its first 512 KiB of lines.
  static std::optional<PartStart> FirstStartIn(std::string_view text, std::uint32_t partWidth,
                                               bool justified);
  // The conventions of a part of a text, `text`, read from its lines alone; the line endings,
  // encoding and counting unit are those of the whole text, `whole`.
  static TextConventions ReadPart(std::string_view text, const TextConventions& whole,
                                  const UnwrapOptions& overrides);
  // The same under two sets of overrides, the lines read once.
  static std::array<TextConventions, 2> ReadPart(std::string_view text,
                                                 const TextConventions& whole,
                                                 const UnwrapOptions& overrides,
                                                 const UnwrapOptions& otherOverrides);

 private:
  struct State;
  explicit TextAnalyzer(bool findsParts);
  void FeedWhole(std::string_view piece);
  // Once the statistics are read: where the parts begin, and the analysis of the last from there.
  void Settle();
  // The state with the last line, which no break ends, taken: in a copy, since more text may
  // still be fed; in place where the analyzer is read once and dropped.
  std::unique_ptr<State> Finished() const;
  const State& FinishedOnce();
  static void TakeLastLine(State& state);
  static TextConventions ConventionsOf(const State& state, const UnwrapOptions& overrides);
  static void ReadWrapStyle(const State& state, TextConventions& found);
  static void ReadDocumentStyle(const State& state, TextConventions& found,
                                const UnwrapOptions& overrides);
  std::unique_ptr<State> state_;
  bool findsParts_ = true;
  bool settled_ = false;  // the statistics are read, and where the parts begin is known
  std::string held_;      // the text fed while parts may be found, up to the last part's start
  std::vector<PartStart> starts_;
  std::unique_ptr<TextAnalyzer> lastPart_;
};

// The analysis of a whole text held in memory.
TextConventions AnalyzeText(std::string_view text, const UnwrapOptions& overrides = {});

}  // namespace linejoin
