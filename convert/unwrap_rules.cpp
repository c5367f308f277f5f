// DecideBreak: a break is joined only where the text was wrapped, that is where the next line's
// first word would not have fitted on the line, or, after a wrapper that leaves room, where the
// line is nearly full and nothing marks the end of a paragraph.
#include "convert/unwrap_rules.h"

namespace linejoin {

namespace {

bool StartsWithLetter(const LineFeatures& line) {
  return line.opening == Opening::kLowercase || line.opening == Opening::kUppercase;
}

bool OpensSentence(Opening opening) {
  return opening == Opening::kUppercase || opening == Opening::kQuote ||
         opening == Opening::kDash || opening == Opening::kDigit;
}

bool IndentMarksParagraphs(Layout layout) {
  return layout == Layout::kIndent || layout == Layout::kMixed;
}

// A heading or a list item: it stands on its own line whatever came before it.
bool StandsAlone(const LineFeatures& line, std::size_t width) {
  return line.listItem || (line.allCaps && line.length * 2 <= width);
}

BreakDecision Joined(const LineFeatures& a, const LineFeatures& b, const UnwrapOptions& options) {
  if (a.closing == Closing::kHyphenAfterLetter && !a.trailingSpace && StartsWithLetter(b)) {
    return options.dehyphenate && b.opening == Opening::kLowercase
               ? BreakDecision::kDehyphenate
               : BreakDecision::kJoinWithoutSpace;
  }
  return BreakDecision::kJoinWithSpace;
}

}  // namespace

BreakDecision DecideBreak(const LineFeatures& a, const LineFeatures& b,
                          const TextConventions& conventions, const UnwrapOptions& options) {
  const std::size_t width = conventions.width;
  if (a.blank || b.blank || width == 0 || a.length > width) {
    return BreakDecision::kKeep;
  }
  if (b.indent > 0 && (IndentMarksParagraphs(conventions.layout) || b.indent != a.indent)) {
    return BreakDecision::kKeep;
  }
  const std::size_t nextWord = conventions.hyphenBreaks ? b.firstChunk : b.firstWord;
  const bool hyphenated = a.closing == Closing::kHyphenAfterLetter && !a.trailingSpace;
  // "well-" + "known": the rest of the word, without a space, did not fit either.
  const std::size_t needed = hyphenated ? nextWord : nextWord + 1;
  const bool full = a.length + needed > width;
  if (full && a.closing == Closing::kSentenceEnd && StandsAlone(b, width)) {
    return BreakDecision::kKeep;
  }
  const bool sentenceBreak = a.closing == Closing::kSentenceEnd && OpensSentence(b.opening);
  const bool onlyLengthsMark = conventions.layout == Layout::kFlush;
  if (full) {
    if (sentenceBreak && onlyLengthsMark && conventions.shunsSentenceEnds) {
      return BreakDecision::kKeep;
    }
    return Joined(a, b, options);
  }
  if (conventions.greedy) {
    return BreakDecision::kKeep;
  }
  // A wrapper that balances its lines ends some of them early, but never by much.
  const std::size_t slack = width - a.length;
  if (b.opening == Opening::kDash || StandsAlone(b, width)) {
    return BreakDecision::kKeep;
  }
  if (b.opening == Opening::kLowercase && a.closing != Closing::kSentenceEnd) {
    // The sentence goes on: only a line far shorter than the rest ends here.
    return slack <= 2 * conventions.slack ? Joined(a, b, options) : BreakDecision::kKeep;
  }
  if (sentenceBreak && onlyLengthsMark) {
    return !conventions.shunsSentenceEnds && slack < conventions.sentenceSlack
               ? Joined(a, b, options)
               : BreakDecision::kKeep;
  }
  if (slack > conventions.slack) {
    return BreakDecision::kKeep;
  }
  return Joined(a, b, options);
}

}  // namespace linejoin
