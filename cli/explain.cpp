// Words for the conventions and counts a conversion reports.
#include "cli/explain.h"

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
  return report.conventions && report.conventions->width == 0 && report.stats.breaksKept > 0;
}

std::string NoWidthLine(std::string_view file) {
  return "linejoin-cli: " + MessageName(file, false) +
         ": no wrap width found; nothing joined (give --width)";
}

std::string ExplainLine(std::string_view file, const ConversionReport& report) {
  std::string line = "linejoin-cli: " + MessageName(file, false) + ": ";
  if (const auto& found = report.conventions) {
    if (found->width == 0) {
      line += "no wrap width";
    } else {
      line += "width " + std::to_string(found->width) + " " + std::string(Name(found->unit));
    }
    line += DocumentStyle(*found);
    line += ", layout " + std::string(Name(found->layout)) + ", encoding " +
            std::string(Name(found->encoding)) + (found->byteOrderMark ? " with BOM" : "") +
            ", line endings " + std::string(Name(found->lineEnding));
  } else {
    line += "no conventions found";
  }
  line += "; " + std::to_string(report.stats.breaksJoined) + " breaks joined, " +
          std::to_string(report.stats.breaksKept) + " kept";
  return line;
}

}  // namespace linejoin::cli
