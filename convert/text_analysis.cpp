// TextAnalyzer: placeholder that finds nothing yet.
#include "convert/text_analysis.h"

namespace linejoin {

// Lays the user's width, layout and unit over default conventions; the text fed leaves no trace in
// the result.
struct TextAnalyzer::State {};

TextAnalyzer::TextAnalyzer() : state_(std::make_unique<State>()) {}
// Defaulted here, where State is complete, since deleting it through a unique_ptr needs that.
TextAnalyzer::~TextAnalyzer() = default;

void TextAnalyzer::Feed(std::string_view) {}

TextConventions TextAnalyzer::Result(const UnwrapOptions& overrides) const {
  TextConventions found;
  // Tests presence, not value: a given width of 0 is copied too.
  if (overrides.width) {
    found.width = *overrides.width;
  }
  if (overrides.layout) {
    found.layout = *overrides.layout;
  }
  if (overrides.unit) {
    found.unit = *overrides.unit;
  }
  return found;
}

TextConventions AnalyzeText(std::string_view text, const UnwrapOptions& overrides) {
  TextAnalyzer analyzer;
  analyzer.Feed(text);
  return analyzer.Result(overrides);
}

}  // namespace linejoin
