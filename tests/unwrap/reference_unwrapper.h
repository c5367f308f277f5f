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
#include "convert/unwrap/block_tracker.h"
#include "convert/unwrap/line_features.h"
#include "convert/unwrap/link_header.h"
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
  BlockTracker blocks(conventions, {});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view described = lines[i].text;
    if (i == 0 && described.starts_with("\xEF\xBB\xBF")) {
      described.remove_prefix(3);
    }
    LineFeatures line;
    DescribeLine(described, ReadingOf(conventions), line);
    blocks.Track(line);
    if (i == 0 && OpensLinkHeader(described)) {
      blocks.OpenLinkHeader();
    }
    // The first line after a blank line, or more indented than the line before and not under
    // the text of its list item or tag; a line too long to hold shows no such text.
    const bool underText = i > 0 && lines[i - 1].text.size() <= LineSplitter::kLongestHeldLine &&
                           line.indent == features.back().hangIndent;
    line.opensBlock =
        i == 0 || features.back().blank || (line.indent > features.back().indent && !underText);
    // The first line, or one after a blank line or a line that ended short.
    line.afterShortLine =
        i == 0 || features.back().blank || EndsShort(features.back().length, line, conventions);
    // A line too long to hold is no word of a wrapper's; a last one counts as longer than any
    // width.
    if (lines[i].text.size() > LineSplitter::kLongestHeldLine) {
      line.oneWord = false;
      if (lines[i].lineBreak.empty()) {
        line.length = std::numeric_limits<std::uint32_t>::max();
      }
    }
    features.push_back(line);
  }
  std::string out;
  bool joined = false;  // the break before the line was joined: its margin goes
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ModelLine& line = lines[i];
    const LineFeatures& a = features[i];
    const std::string_view text =
        joined ? line.text.substr(std::min<std::size_t>(a.contentStart, line.text.size()))
               : line.text;
    if (line.lineBreak.empty()) {
      out += text;
      break;
    }
    const bool hyphenHeld =
        options.dehyphenate && a.closing == Closing::kHyphenAfterLetter && !a.trailingSpace;
    // A join takes the spaces and tabs a line ends in with its break, but of a line too long to
    // hold.
    std::string_view blanks;
    if (a.trailingSpace && !a.blank && line.text.size() <= LineSplitter::kLongestHeldLine) {
      const std::size_t content = text.find_last_not_of(" \t");
      blanks = text.substr(content == std::string_view::npos ? 0 : content + 1);
    }
    out += text.substr(0, text.size() - (hyphenHeld ? 1 : 0) - blanks.size());
    BreakDecision decision = BreakDecision::kKeep;
    if (i + 1 < lines.size()) {
      const BreakContext context{i > 0 ? &features[i - 1] : nullptr, a, features[i + 1],
                                 i + 2 < lines.size() ? &features[i + 2] : nullptr};
      decision = DecideBreak(context, conventions, options);
    }
    if (hyphenHeld && decision != BreakDecision::kDehyphenate) {
      out += '-';
    }
    joined = decision != BreakDecision::kKeep;
    switch (decision) {
      case BreakDecision::kKeep:
        out += blanks;
        out += options.eol == EolChoice::kLf     ? std::string_view("\n")
               : options.eol == EolChoice::kCrLf ? std::string_view("\r\n")
                                                 : line.lineBreak;
        break;
      case BreakDecision::kJoinWithSpace:
        out += a.trailingSpace && blanks.empty() ? "" : " ";
        break;
      case BreakDecision::kJoinWithoutSpace:
      case BreakDecision::kDehyphenate:
        break;
    }
  }
  return out;
}

// Where `output` first stops being `input` with some line breaks joined: each joined break, with
// the white space around it (and, after a quoting prefix of '>' or '|' marks, that prefix and the
// white space after it), replaced by one space or by nothing; a kept break may be written as any
// line break; with `hyphensMayGo`, a '-' before a joined break may be gone too. The white space
// is spaces, tabs and the no-break space of `script`. npos when it is so throughout.
inline std::size_t FirstChangeButJoins(std::string_view input, std::string_view output,
                                       bool hyphensMayGo, Script script = Script::kUtf8) {
  const std::string_view noBreakSpace = script == Script::kUtf8          ? "\xC2\xA0"
                                        : script == Script::kWindows1251 ? "\xA0"
                                                                         : "\x9A";
  const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  const auto breakSize = [](std::string_view text, std::size_t at) -> std::size_t {
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
  };
  std::size_t in = 0;
  std::size_t out = 0;
  while (in < input.size()) {
    const bool hyphenGone = hyphensMayGo && input[in] == '-' && in + 1 < input.size() &&
                            isBreak(input[in + 1]) && (out == output.size() || output[out] != '-');
    if (hyphenGone) {
      ++in;
      continue;
    }
    // Spaces and tabs before a break that was joined may be gone with it.
    if (isBlank(input[in])) {
      std::size_t end = in;
      while (end < input.size() && isBlank(input[end])) {
        ++end;
      }
      const bool beforeJoin = end < input.size() && isBreak(input[end]) &&
                              output.substr(out, end - in) != input.substr(in, end - in) &&
                              out < output.size() && !isBreak(output[out]);
      if (beforeJoin) {
        in = end;
        continue;
      }
    }
    if (!isBreak(input[in])) {
      if (out == output.size() || output[out] != input[in]) {
        return in;
      }
      ++in;
      ++out;
      continue;
    }
    const std::size_t after = in + breakSize(input, in);
    if (out < output.size() && isBreak(output[out])) {
      in = after;
      out += breakSize(output, out);
      continue;
    }
    // A joined break: the continuation goes on after its margin, or after its prefix.
    if (out < output.size() && output[out] == ' ') {
      ++out;
    }
    std::size_t next = after;
    for (;;) {
      if (next < input.size() && isBlank(input[next])) {
        ++next;
      } else if (input.substr(next).starts_with(noBreakSpace)) {
        next += noBreakSpace.size();
      } else {
        break;
      }
    }
    if (out < output.size() && next < input.size() && input[next] != output[out]) {
      while (next < input.size() &&
             (input[next] == '>' || input[next] == '|' || isBlank(input[next]))) {
        ++next;
      }
    }
    in = next;
  }
  return out == output.size() ? std::string_view::npos : input.size();
}

}  // namespace linejoin::testing
