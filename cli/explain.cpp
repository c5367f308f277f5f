// Words for the conventions and counts a conversion reports.
#include "cli/explain.h"

#include "cli/messages.h"

namespace linejoin::cli {

namespace {

std::string_view Name(Layout layout) {
  switch (layout) {
    case Layout::kIndent:
      return "indent";
    case Layout::kBlank:
      return "blank";
    case Layout::kFlush:
      return "flush";
    case Layout::kMixed:
      return "mixed";
  }
  return "?";
}

std::string_view Name(Encoding encoding) {
  switch (encoding) {
    case Encoding::kSingleByte:
      return "single-byte";
    case Encoding::kUtf8:
      return "UTF-8";
    case Encoding::kUtf16Le:
      return "UTF-16LE";
    case Encoding::kUtf16Be:
      return "UTF-16BE";
    case Encoding::kUtf32Le:
      return "UTF-32LE";
    case Encoding::kUtf32Be:
      return "UTF-32BE";
  }
  return "?";
}

std::string_view Name(LineEnding ending) {
  switch (ending) {
    case LineEnding::kCrLf:
      return "CR LF";
    case LineEnding::kLf:
      return "LF";
    case LineEnding::kCr:
      return "CR";
    case LineEnding::kMixed:
      return "mixed";
    case LineEnding::kNone:
      return "none";
  }
  return "?";
}

}  // namespace

std::string ExplainLine(std::string_view file, const ConversionReport& report) {
  std::string line = "linejoin-cli: " + MessageName(file, false) + ": ";
  if (const auto& found = report.conventions) {
    if (found->width == 0) {
      line += "no wrap width";
    } else {
      line += "width " + std::to_string(found->width) +
              (found->unit == CountingUnit::kChars ? " characters" : " bytes");
    }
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
