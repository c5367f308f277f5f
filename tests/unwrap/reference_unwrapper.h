// A line-at-a-time model of the automatic mode's output, kept deliberately plain: it cuts the
// whole text into lines naively and asks the same rules about each break, with the lines around
// it, so the piecewise Unwrapper must give the same bytes for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "convert/text/line_splitter.h"
#include "convert/text/text_conventions.h"
#include "convert/unwrap/line_features.h"
#include "convert/unwrap/unwrap_rules.h"

namespace linejoin::testing {

struct ModelLine {
  std::string_view text;
  std::string_view lineBreak;  // empty for a last line that no break ends
};

// Every line of `text` with its break: CR LF, LF, or a CR alone.
inline std::vector<ModelLine> ModelLines(std::string_view text) {
  std::vector<ModelLine> lines;
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\n' && text[at] != '\r') {
      continue;
    }
    std::size_t size = 1;
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      size = 2;
    }
    lines.push_back({text.substr(start, at - start), text.substr(at, size)});
    at += size - 1;
    start = at + 1;
  }
  if (start < text.size()) {
    lines.push_back({text.substr(start), {}});
  }
  return lines;
}

// The automatic mode's output for `text` under `conventions` and `options`.
inline std::string ReferenceUnwrap(std::string_view text, const TextConventions& conventions,
                                   const UnwrapOptions& options) {
  const std::vector<ModelLine> lines = ModelLines(text);
  std::vector<LineFeatures> features;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view described = lines[i].text;
    if (i == 0 && described.starts_with("\xEF\xBB\xBF")) {
      described.remove_prefix(3);
    }
    LineFeatures line =
        DescribeLine(described, conventions.script, conventions.unit == CountingUnit::kChars);
    // The first line after a blank line, or more indented than the line before.
    line.opensBlock = i == 0 || features.back().blank || line.indent > features.back().indent;
    // The first line, or one after a blank line or a line that ended short.
    line.afterShortLine =
        i == 0 || features.back().blank || EndsShort(features.back().length, line, conventions);
    // A last line too long to hold counts as longer than any width.
    if (lines[i].lineBreak.empty() && lines[i].text.size() > LineSplitter::kLongestHeldLine) {
      line.length = std::numeric_limits<std::uint32_t>::max();
    }
    features.push_back(line);
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ModelLine& line = lines[i];
    const LineFeatures& a = features[i];
    if (line.lineBreak.empty()) {
      out += line.text;
      break;
    }
    const bool hyphenHeld =
        options.dehyphenate && a.closing == Closing::kHyphenAfterLetter && !a.trailingSpace;
    out += line.text.substr(0, line.text.size() - (hyphenHeld ? 1 : 0));
    BreakDecision decision = BreakDecision::kKeep;
    if (i + 1 < lines.size()) {
      const BreakContext context{i > 0 ? &features[i - 1] : nullptr, a, features[i + 1],
                                 i + 2 < lines.size() ? &features[i + 2] : nullptr};
      decision = DecideBreak(context, conventions, options);
    }
    if (hyphenHeld && decision != BreakDecision::kDehyphenate) {
      out += '-';
    }
    switch (decision) {
      case BreakDecision::kKeep:
        out += options.eol == EolChoice::kLf     ? std::string_view("\n")
               : options.eol == EolChoice::kCrLf ? std::string_view("\r\n")
                                                 : line.lineBreak;
        break;
      case BreakDecision::kJoinWithSpace:
        out += a.trailingSpace ? "" : " ";
        break;
      case BreakDecision::kJoinWithoutSpace:
      case BreakDecision::kDehyphenate:
        break;
    }
  }
  return out;
}

// Where `output` first differs from `input` in anything but white space (spaces, tabs, CR, LF),
// and with `hyphensMayGo` but removed '-' bytes; npos when it does not.
inline std::size_t FirstChangeButWhiteSpace(std::string_view input, std::string_view output,
                                            bool hyphensMayGo) {
  const auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t out = 0;
  for (std::size_t in = 0; in < input.size(); ++in) {
    if (white(input[in])) {
      continue;
    }
    while (out < output.size() && white(output[out])) {
      ++out;
    }
    if (out < output.size() && output[out] == input[in]) {
      ++out;
    } else if (!(hyphensMayGo && input[in] == '-')) {
      return in;
    }
  }
  while (out < output.size() && white(output[out])) {
    ++out;
  }
  return out == output.size() ? std::string_view::npos : input.size();
}

}  // namespace linejoin::testing
