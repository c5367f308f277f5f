// Words for the conventions and counts a conversion reports.
#include "cli/explain.h"

#include <algorithm>

#include "cli/messages.h"

namespace linejoin::cli {

namespace {

// " 3:54 7:52": the widths that differ from the text's, each after its index from 1.
template <typename Widths>
std::string NumberedWidths(const Widths& widths) {
  std::string listed;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (widths[i] != 0) {
      listed += ' ';
      listed += std::to_string(i + 1);
      listed += ':';
      listed += std::to_string(widths[i]);
    }
  }
  return listed;
}

// The widths of margins and levels of quoting that differ from the text's, and what else a
// document showed: ", margins 3:54 7:52, quoted 2:84, justified, Markdown".
std::string DocumentStyle(const TextConventions& found) {
  std::string style;
  if (const std::string margins = NumberedWidths(found.marginWidths); !margins.empty()) {
    style += ", margins";
    style += margins;
  }
  if (const std::string quoted = NumberedWidths(found.quotedWidths); !quoted.empty()) {
    style += ", quoted";
    style += quoted;
  }
  style += found.justified ? ", justified" : "";
  style += found.flowed ? ", format=flowed" : "";
  style += found.markup == Markup::kMarkdown ? ", Markdown" : "";
  style += found.markup == Markup::kNone ? ", no markup" : "";
  return style;
}

}  // namespace

bool FoundNoWidth(const ConversionReport& report) {
  const bool anyWidth =
      std::any_of(report.parts.begin(), report.parts.end(),
                  [](const TextPart& part) { return part.conventions.width != 0; });
  return report.conventions && report.conventions->width == 0 && !anyWidth &&
         report.stats.breaksKept > 0;
}

std::string NoWidthLine(std::string_view file) {
  return "linejoin-cli: " + MessageName(file, false) +
         ": no wrap width found; nothing joined (give --width)";
}

namespace {

// "width 72 characters, Markdown, layout blank": how the lines of a text or a part were read.
std::string Reading(const TextConventions& found) {
  std::string reading = found.width == 0 ? std::string("no wrap width")
                                         : "width " + std::to_string(found.width) + " " +
                                               std::string(Name(found.unit));
  return reading + DocumentStyle(found) + ", layout " + std::string(Name(found.layout));
}

}  // namespace

std::string ExplainLine(std::string_view file, const ConversionReport& report) {
  const std::string name = "linejoin-cli: " + MessageName(file, false) + ": ";
  std::string line = name;
  if (const auto& found = report.conventions) {
    line += Reading(*found) + ", encoding " + std::string(Name(found->encoding)) +
            (found->byteOrderMark ? " with BOM" : "") + ", line endings " +
            std::string(Name(found->lineEnding));
  } else {
    line += "no conventions found";
  }
  if (report.parts.size() > 1) {
    line += "; " + std::to_string(report.parts.size()) + " parts wrapped differently";
  }
  line += "; " + std::to_string(report.stats.breaksJoined) + " breaks joined, " +
          std::to_string(report.stats.breaksKept) + " kept";
  for (std::size_t i = 0; i < report.parts.size() && report.parts.size() > 1; ++i) {
    const TextPart& part = report.parts[i];
    line += "\n" + name + "part " + std::to_string(i + 1) + " from line " +
            std::to_string(part.start.line) + " (byte " + std::to_string(part.start.offset) +
            "): " + Reading(part.conventions);
  }
  return line;
}

}  // namespace linejoin::cli
