// Options checked, read from words, and turned into the runs' own.
#include "convert/library/library_options.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace linejoin {

namespace {

// Matches exactly, case included: "LF" for eol raises "eol takes keep, lf or crlf, not 'LF'".
// `takes` is only message text, so a word added to `choices` has to be added there too.
template <typename Value>
Value ParseWord(std::string_view option, std::string_view word, std::string_view takes,
                std::initializer_list<std::pair<std::string_view, Value>> choices) {
  for (const auto& [name, value] : choices) {
    if (word == name) {
      return value;
    }
  }
  throw EOptionError(std::string(option) + " takes " + std::string(takes) + ", not '" +
                     std::string(word) + "'");
}

// The first option of the automatic mode that `options` gives, in the order of the command
// line's help; empty when none.
std::string_view FirstAutomaticOption(const Options& options) {
  // The tests ask whether an option was given, not what it holds: an eol of kKeep counts, though
  // it is also the default. With both width and eol given, width is the one named.
  if (options.width) {
    return "width";
  }
  if (options.layout) {
    return "layout";
  }
  if (options.count) {
    return "count";
  }
  if (options.eol) {
    return "eol";
  }
  if (options.dehyphenate) {
    return "dehyphenate";
  }
  if (options.markup) {
    return "markup";
  }
  return {};
}

}  // namespace

void CheckOptions(const Options& options) {
  if (options.fixed) {
    if (const std::string_view given = FirstAutomaticOption(options); !given.empty()) {
      throw EOptionError(std::string(given) + " cannot be used with fixed");
    }
    // No override is left to check once the fixed rule has got this far.
    return;
  }
  // Both ends are allowed and an unset width passes; 0 is refused here, not taken as "unset".
  if (options.width && (*options.width < 1 || *options.width > kMaxWrapWidth)) {
    throw EOptionError("width takes a whole number from 1 to " + std::to_string(kMaxWrapWidth) +
                       ", not " + std::to_string(*options.width));
  }
  // An unset layout compares unequal and passes. ParseLayout never yields kMixed, but a caller who
  // fills Options directly can.
  if (options.layout == Layout::kMixed) {
    throw EOptionError("layout takes indent, blank or flush, not mixed");
  }
  if (options.markup == Markup::kPlain) {
    throw EOptionError("markup takes markdown or none, not plain");
  }
}

Layout ParseLayout(std::string_view word) {
  return ParseWord<Layout>(
      "layout", word, "indent, blank or flush",
      {{"indent", Layout::kIndent}, {"blank", Layout::kBlank}, {"flush", Layout::kFlush}});
}

CountingUnit ParseCount(std::string_view word) {
  return ParseWord<CountingUnit>(
      "count", word, "chars or bytes",
      {{"chars", CountingUnit::kChars}, {"bytes", CountingUnit::kBytes}});
}

EolChoice ParseEol(std::string_view word) {
  return ParseWord<EolChoice>(
      "eol", word, "keep, lf or crlf",
      {{"keep", EolChoice::kKeep}, {"lf", EolChoice::kLf}, {"crlf", EolChoice::kCrLf}});
}

Markup ParseMarkup(std::string_view word) {
  return ParseWord<Markup>("markup", word, "markdown or none",
                           {{"markdown", Markup::kMarkdown}, {"none", Markup::kNone}});
}

// Checks nothing itself, so CheckOptions has to run first, as the library's entry points see to.
// Only eol gets its default here; the other options are handed on as given, unset ones included.
UnwrapOptions ToUnwrapOptions(const Options& options) {
  UnwrapOptions unwrap;
  unwrap.width = options.width;
  unwrap.layout = options.layout;
  unwrap.unit = options.count;
  unwrap.eol = options.eol.value_or(EolChoice::kKeep);
  unwrap.dehyphenate = options.dehyphenate;
  unwrap.markup = options.markup;
  return unwrap;
}

// Threads and buffering keep their defaults here; RunConversion sets them afterwards from its
// ConversionShare.
ConversionMode ToConversionMode(const Options& options) {
  ConversionMode mode;
  mode.automatic = !options.fixed;
  mode.unwrap = ToUnwrapOptions(options);
  return mode;
}

}  // namespace linejoin
