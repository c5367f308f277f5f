// DecideBreak: a break is joined only where the text was wrapped, that is where the next line's
// first word would not have fitted on the line, or, after a wrapper that leaves room, where the
// line is nearly full and nothing marks the end of a paragraph.
#include "convert/unwrap/unwrap_rules.h"

#include <algorithm>

#include "convert/unwrap/block_rules.h"

namespace linejoin {

namespace {

bool StartsWithLetter(const LineFeatures& line) {
  return line.opening == Opening::kLowercase || line.opening == Opening::kUppercase;
}

bool IndentMarksParagraphs(Layout layout) {
  return layout == Layout::kIndent || layout == Layout::kMixed;
}

// A heading or a list item: it stands on its own line whatever came before it.
bool StandsAlone(const LineFeatures& line, std::size_t width) {
  return line.allCaps && line.length * 2 <= width;
}

// A title or heading centred on the width: as much room on its left as on its right, and far
// shorter than a paragraph's first line, whose indent is small.
bool IsCentred(const LineFeatures& line, std::size_t width) {
  if (line.indent == 0 || line.length >= width) {
    return false;
  }
  const std::size_t left = line.indent;
  const std::size_t right = width - line.length;
  const std::size_t text = line.length - line.indent;
  return (left > right ? left - right : right - left) <= 2 && text * 3 <= width * 2;
}

// `c` goes on the block of lines that `b` is in: no blank line or indented start comes between.
bool FollowedInBlock(const LineFeatures& b, const LineFeatures* c) {
  return c != nullptr && !c->blank && c->indent <= b.indent;
}

// Far shorter than any line a wrapper that leaves room would make: verse rather than prose.
bool IsFarShort(const LineFeatures& line, const TextConventions& style) {
  const std::size_t room = style.width > line.length ? style.width - line.length : 0;
  return room > std::max(style.slack + style.slack / 2, style.width / 4);
}

// After a sentence's end, `b` begins a heading, a list or a stanza rather than the sentences
// that follow in the same paragraph: it is a heading or a list item, or it is a short line that
// is no paragraph's last line (no sentence ends it, or another short line follows it).
bool BeginsStructure(const LineFeatures& b, const LineFeatures* c, const TextConventions& style) {
  if (StandsAlone(b, style.width) || b.sectionNumber) {
    return true;
  }
  if (!OpensSentence(b.opening) || b.indent > 0 || !IsShort(b.length, c, style)) {
    return false;
  }
  // Another short line in the same block: a stanza or a list goes on.
  const bool shortFollows = c != nullptr && !c->blank && c->indent == 0 &&
                            !StandsAlone(*c, style.width) && IsShort(c->length, nullptr, style);
  if (b.closing != Closing::kSentenceEnd) {
    // Verse goes on into a lowercase line only from a line far shorter than prose.
    const bool stanzaGoesOn =
        shortFollows && (c->opening != Opening::kLowercase || IsFarShort(b, style));
    // A heading, never in brackets or quotation marks, stands before a new start; a line that the
    // sentence runs on from does not.
    const bool headingBeforeStart =
        b.opening != Opening::kQuote &&
        (c == nullptr || c->blank || c->indent > b.indent || OpensSentence(c->opening) ||
         c->listItem || c->opening == Opening::kBullet);
    return headingBeforeStart || stanzaGoesOn;
  }
  // A stanza goes on into a line that opens a sentence, but not into a numbered heading.
  return shortFollows && !c->listItem && OpensSentence(c->opening) && c->opening != Opening::kDigit;
}

// The wrapper broke a word where no space was: after a hyphen, a typesetter's hyphen or a slash.
bool BrokenInAWord(const LineFeatures& a, const TextConventions& style) {
  if (a.trailingSpace) {
    return false;
  }
  return a.closing == Closing::kHyphenAfterLetter || a.closing == Closing::kTypesetHyphen ||
         (a.closing == Closing::kSlash && style.slashBreaks);
}

// A browser that cuts a word longer than its line (an address, most often) cuts it at the line's
// last column, where the rest of it runs on: the word, whole, would not have fitted on a line of
// its own, and its cut part fills most of the line. Markdown shows a break as a space, so there
// the space stays.
bool CutAtTheEdge(const LineFeatures& a, const LineFeatures& b, const TextConventions& style) {
  if (!style.cutsLongWords || style.markup == Markup::kMarkdown || a.trailingSpace ||
      a.indent == 0 || a.length != style.width || a.indent >= style.width) {
    return false;
  }
  const std::size_t room = style.width - a.indent;
  return a.lastWord * 2 > room && a.lastWord + b.firstWord > room;
}

BreakDecision Joined(const LineFeatures& a, const LineFeatures& b, const TextConventions& style,
                     const UnwrapOptions& options) {
  if (CutAtTheEdge(a, b, style)) {
    return BreakDecision::kJoinWithoutSpace;
  }
  // A typesetter's hyphen stays where it broke the word, and so does a slash, but not in
  // Markdown, which shows a break as a space: "`debian/` _package_" joined without it would run
  // the path into the emphasis and change what renders.
  const bool slashBreak = ((a.closing == Closing::kSlash && style.slashBreaks) ||
                           (a.closing == Closing::kLoneSlash && style.loneSlashBreaks)) &&
                          style.markup != Markup::kMarkdown;
  if (!a.trailingSpace && (a.closing == Closing::kTypesetHyphen || slashBreak)) {
    return BreakDecision::kJoinWithoutSpace;
  }
  // A wrapper that breaks lines beside marks: "see (" + "page 4" in a text that writes "(page",
  // where the word with its mark did not fit either; one that breaks at spaces leaves a line
  // before a spaced mark (the key "." in "by pressing .") that the mark alone would have fitted.
  // Markdown shows a break as a space, so there the space stays.
  const bool gluedDidNotFit = a.length + b.firstWord > style.width;
  if (!a.trailingSpace && style.markup != Markup::kMarkdown && gluedDidNotFit &&
      ((a.endsWithOpeningMark && style.gluedOpenings) ||
       (b.opensWithClosingMark && style.gluedClosings))) {
    return BreakDecision::kJoinWithoutSpace;
  }
  // A browser sets a superscript after a caret, glued to it ("^[12]", a footnote's number): a
  // line that ends in the caret before one that opens with the bracket broke the mark there.
  if (a.closing == Closing::kCaret && !a.trailingSpace && style.markup != Markup::kMarkdown &&
      gluedDidNotFit && b.opening == Opening::kQuote) {
    return BreakDecision::kJoinWithoutSpace;
  }
  // A converter that breaks an option after its dashes ("--" + "diff-filter"), in a text whose
  // options outnumber its spaced dashes, broke a word. Markdown shows a break as a space.
  if (a.closing == Closing::kSpacedDashes && style.optionBreaks && !a.trailingSpace &&
      style.markup != Markup::kMarkdown && StartsWithLetter(b)) {
    return BreakDecision::kJoinWithoutSpace;
  }
  // A wrapper that breaks after hyphens breaks after a dash of hyphens too: "anyway--" + "he".
  if (a.closing == Closing::kDashAfterWord && style.hyphenBreaks && !a.trailingSpace) {
    return BreakDecision::kJoinWithoutSpace;
  }
  if (a.closing == Closing::kHyphenAfterLetter && !a.trailingSpace && StartsWithLetter(b)) {
    return options.dehyphenate && b.opening == Opening::kLowercase
               ? BreakDecision::kDehyphenate
               : BreakDecision::kJoinWithoutSpace;
  }
  return BreakDecision::kJoinWithSpace;
}

// A definition's text of one line between two terms of one word each, which a converter sets a
// few columns out from their texts (`opendiff` / `    Use FileMerge (requires a session)` /
// `p4merge`): the next term is no rest of the text, however full the text's line, where the term's
// own text follows as deep again. A text that ends in a hyphen, a slash or a mark may go on.
bool TextBetweenTerms(const BreakContext& context) {
  const LineFeatures& a = context.a;
  const LineFeatures& b = context.b;
  const LineFeatures* above = context.before;
  const LineFeatures* c = context.after;
  if (above == nullptr || above->blank || c == nullptr || c->blank) {
    return false;
  }
  const bool terms = above->oneWord && b.oneWord && b.indent > 0 && above->indent == b.indent &&
                     above->closing != Closing::kSentenceEnd && b.opening != Opening::kDigit;
  return terms && a.closing == Closing::kLetter && a.indent >= b.indent + kShallowestHang &&
         c->indent == a.indent;
}

// A line `a` set deeper than the lines on both sides of it, that ends a sentence, is a block of
// its own: a definition's text between two terms, a quotation between two paragraphs. One column
// in is a typesetter's first-line indent. A term may open in lowercase (`vendor`); its own text
// under it, as deep as the text above, shows it one, where a converter sets a definition's text a
// few columns under its term. So is a definition's text between terms that ends no sentence.
bool SetApart(const BreakContext& context, Layout layout) {
  constexpr std::uint32_t kDefinitionIndentLeast = 3;
  constexpr std::uint32_t kDefinitionIndentMost = 5;
  const LineFeatures& a = context.a;
  const LineFeatures& b = context.b;
  const LineFeatures* above = context.before;
  const LineFeatures* c = context.after;
  if (IndentMarksParagraphs(layout)) {
    return false;
  }
  if (a.closing != Closing::kSentenceEnd) {
    return TextBetweenTerms(context);
  }
  if (above == nullptr || above->blank || a.indent < above->indent + kShallowestHang ||
      b.indent != above->indent) {
    return false;
  }
  const bool termWithText = c != nullptr && !c->blank && c->indent == a.indent &&
                            a.indent >= b.indent + kDefinitionIndentLeast &&
                            a.indent <= b.indent + kDefinitionIndentMost;
  return OpensSentence(b.opening) || termWithText;
}

// A browser sets a numbered heading at the flush margin and wraps it at its full width, a few
// columns past where its prose wraps: the heading's rest, going on in lowercase on a line of its
// own that ends the heading's block, goes with it.
bool WrappedNumberedHeading(const BreakContext& context, std::size_t width) {
  const LineFeatures& a = context.a;
  const LineFeatures& b = context.b;
  const LineFeatures* c = context.after;
  return a.sectionNumber && a.indent == 0 && b.indent == 0 && width > 0 && a.length > width &&
         a.length <= width + width / 8 + 1 && b.opening == Opening::kLowercase && !b.listItem &&
         (c == nullptr || c->blank);
}

// A hyphen a line ends in is a compound's, broken there, only where the text's wrapper breaks so.
BreakDecision JoinedInMarkdown(const LineFeatures& a, const LineFeatures& b,
                               const TextConventions& style, const UnwrapOptions& options) {
  if (a.closing == Closing::kHyphenAfterLetter && !style.hyphenBreaks) {
    return BreakDecision::kJoinWithSpace;
  }
  return Joined(a, b, style, options);
}

}  // namespace

// The rules of paragraphs, for a break inside a block of prose whose lines wrap at
// `conventions.width`; a line longer than `longest` is none of the wrapper's.
BreakDecision DecideInProse(const BreakContext& context, const TextConventions& conventions,
                            const UnwrapOptions& options, std::size_t longest) {
  const LineFeatures& a = context.a;
  const LineFeatures& b = context.b;
  const LineFeatures* c = context.after;
  // Short lines one after another in a block are verse or a list, whatever their wrapper.
  const bool shortRun = IsFarShort(a, conventions) &&
                        ((IsFarShort(b, conventions) && FollowedInBlock(b, c)) ||
                         (context.before != nullptr && IsFarShort(*context.before, conventions) &&
                          FollowedInBlock(*context.before, &a)));
  const std::size_t width = conventions.width;
  // The width is read off the lines a wrapper ended, which may all stop a little short of it; a
  // line longer by more is not its work, but for a word longer than the width, which was put on
  // a line of its own.
  const std::size_t unseen = std::max<std::size_t>(1, longest / 32);
  if (WrappedNumberedHeading(context, width)) {
    return Joined(a, b, conventions, options);
  }
  if (a.blank || b.blank || width == 0 || (a.length > longest + unseen && !a.oneWord)) {
    return BreakDecision::kKeep;
  }
  // A browser breaks its header of links before a link that does not fit whole, however short
  // the line it ends.
  if (b.inLinkHeader) {
    return Joined(a, b, conventions, options);
  }
  if (EndsBeforeListingLine(a, b, c, width, longest)) {
    return BreakDecision::kKeep;
  }
  // A line indented deeper opens a block; one that goes back to a margin may go on with the
  // indented first line before it, but not with a later line of an indented block, nor with a
  // list item set in, whose lines hang under its text, unless its sentence goes on in lowercase
  // (the rest of a preformatted line that a converter wrapped); a program's line after the item's
  // sentence does not. A dash is dialogue, set in as the first lines of paragraphs are.
  const bool itemEnded = a.listItem && a.opening != Opening::kDash &&
                         (b.opening != Opening::kLowercase || a.closing == Closing::kSentenceEnd);
  const bool firstOfBlock =
      !itemEnded &&
      (a.opensBlock ||
       (b.indent == 0 && (a.afterShortLine || IndentMarksParagraphs(conventions.layout))));
  if ((b.indent > 0 && (IndentMarksParagraphs(conventions.layout) || b.indent > a.indent ||
                        (b.indent < a.indent && b.listItem))) ||
      (b.indent < a.indent && (!firstOfBlock || SetApart(context, conventions.layout)))) {
    return BreakDecision::kKeep;
  }
  // Lines of one word each, names, links or commands, with room left on them: a list. A wrapper
  // makes such lines only of words longer than the room, and prose has few; a word longer than
  // the width, which it puts on a line of its own anyway, tells nothing.
  if (a.oneWord && b.oneWord && a.firstWord >= kLongWord && a.length + kLongWord < width &&
      b.length <= width) {
    return BreakDecision::kKeep;
  }
  // Entries of a table of contents whose titles a converter wrote as one word each, underscores
  // for their spaces ("14.7.1._Detecting_the_Intrusion"), however full: one after another.
  if (a.oneWord && b.oneWord && a.sectionNumber && b.sectionNumber) {
    return BreakDecision::kKeep;
  }
  // Three such lines in a row are a list, however full, where the later ones open as entries do:
  // prose seldom puts one word on a line, and never on three one after another, but for words
  // longer than the width, which a browser cuts at the width, and an entry's wrapped rest.
  constexpr std::size_t kRoomOfWholeWords = 2;
  const auto wholeWord = [&a, width](const LineFeatures* line) {
    return line != nullptr && !line->blank && line->oneWord && line->indent == a.indent &&
           line->length + kRoomOfWholeWords <= width;
  };
  const auto entry = [&wholeWord](const LineFeatures* line) {
    return wholeWord(line) && OpensSentence(line->opening);
  };
  if (wholeWord(&a) && b.oneWord && b.indent == a.indent && b.length <= width &&
      OpensSentence(b.opening) && (wholeWord(context.before) || (entry(&b) && entry(c)))) {
    return BreakDecision::kKeep;
  }
  // A title centred, or a line set right of the middle, is no paragraph's first line.
  if (a.indent > b.indent && (IsCentred(a, width) || a.indent * 2 >= width)) {
    return BreakDecision::kKeep;
  }
  // A browser keeps a link's text on one line: a paragraph's last line that opens with a link
  // may be that text whole, which did not fit.
  const bool lastLink = b.opensWithLink && (c == nullptr || c->blank) && b.length > b.indent;
  const std::size_t nextWord = std::max<std::size_t>(
      conventions.hyphenBreaks ? b.firstChunk : b.firstWord, lastLink ? b.length - b.indent : 0);
  const bool hyphenated = BrokenInAWord(a, conventions);
  // "well-" + "known": the rest of the word, without a space, did not fit either.
  const std::size_t needed = hyphenated ? nextWord : nextWord + 1;
  const bool full = a.length + needed > width;
  if (a.closing == Closing::kSentenceEnd && BeginsStructure(b, c, conventions)) {
    return BreakDecision::kKeep;
  }
  // One list item after another; a wrapped line may begin with "7. " only where it was full.
  // A dash is dialogue, decided below by the line before it alone; after a full list item it is
  // a spaced dash that wrapped to the line's start.
  if (b.listItem &&
      ((a.listItem && (b.opening != Opening::kDash || IsShort(a.length, &b, conventions))) ||
       (b.opening != Opening::kDash && (!full || a.closing == Closing::kSentenceEnd)))) {
    return BreakDecision::kKeep;
  }
  const bool sentenceBreak =
      a.closing == Closing::kSentenceEnd && OpensSentence(b.opening) && !b.dashBeforeLowercase;
  const bool onlyLengthsMark = conventions.layout == Layout::kFlush;
  // A line after a short one is a paragraph's first line, and seldom its last too; so is the
  // second line, but for a numbered heading's rest. Where only the prose shows its paragraphs
  // long, the next line must go on into the one after it: a short line there may be a paragraph
  // of one line, which a join would lose with this one.
  const bool firstLine = a.afterShortLine;
  // A line longer than the width goes on whatever follows it: a break before one is decided
  // without the line after it.
  const bool nextGoesOn =
      b.length > conventions.width ||
      (c != nullptr && !c->blank && c->indent == b.indent && !IsShort(b.length, c, conventions));
  const bool secondLine =
      !firstLine && context.before != nullptr && context.before->afterShortLine &&
      !context.before->sectionNumber &&
      (conventions.secondLinesGoOn || (conventions.proseSecondLinesGoOn && nextGoesOn));
  if (full) {
    if (sentenceBreak && onlyLengthsMark && conventions.sentenceEndsParagraph && !firstLine &&
        !secondLine) {
      return BreakDecision::kKeep;
    }
    return Joined(a, b, conventions, options);
  }
  // Where blank lines part the paragraphs, a line three quarters full that its sentence goes on
  // from in lowercase was wrapped, though the few breaks of a short text (a mail) may not show
  // that its wrapper leaves room. A justified text shows it: its wrapped lines are full.
  const bool lowercaseGoesOn =
      b.opening == Opening::kLowercase && a.closing != Closing::kSentenceEnd && !b.listItem;
  if (conventions.greedy && !conventions.justified && conventions.layout == Layout::kBlank &&
      lowercaseGoesOn && a.length * 4 >= width * 3 && !IsFarShort(b, conventions)) {
    return Joined(a, b, conventions, options);
  }
  if (conventions.greedy) {
    return BreakDecision::kKeep;
  }
  // A wrapper that balances its lines ends some of them early, but never by much.
  const std::size_t slack = width - a.length;
  // Where blank lines or indents mark the paragraphs, a block's first line that a full line
  // follows is its paragraph's first line, however early the wrapper ended it. Verse lines reach
  // half the width and more, so before a capital the line must be two thirds full.
  if (!onlyLengthsMark && a.opensBlock &&
      (a.length * 3 >= width * 2 || (a.length * 2 >= width && b.opening == Opening::kLowercase)) &&
      !IsFarShort(b, conventions) &&
      b.indent == (IndentMarksParagraphs(conventions.layout) ? 0 : a.indent) && !b.listItem &&
      b.opening != Opening::kDash) {
    return Joined(a, b, conventions, options);
  }
  // Dialogue opens after a sentence's end; a dash after an open sentence goes on with it.
  if ((b.opening == Opening::kDash && !b.dashBeforeLowercase && a.closing != Closing::kLetter &&
       a.closing != Closing::kComma && a.closing != Closing::kSpacedDashes) ||
      (StandsAlone(b, width) && b.opening != Opening::kDash)) {
    return BreakDecision::kKeep;
  }
  // The sentence goes on into `b`: it begins with a lowercase letter, or with a path, a number
  // or a sign after a line that ended mid-sentence.
  const bool continues = a.closing != Closing::kSentenceEnd &&
                         (b.opening == Opening::kLowercase || b.opening == Opening::kOther ||
                          b.opening == Opening::kDash || b.opening == Opening::kQuote);
  if (continues) {
    // The sentence goes on: only a line far shorter than the rest ends here, unless short lines
    // follow one another, as in verse.
    const std::size_t allowed = shortRun ? conventions.slack : 2 * conventions.slack;
    return slack <= allowed ? Joined(a, b, conventions, options) : BreakDecision::kKeep;
  }
  if (sentenceBreak && onlyLengthsMark) {
    return !conventions.sentenceEndsParagraph && slack < conventions.sentenceSlack
               ? Joined(a, b, conventions, options)
               : BreakDecision::kKeep;
  }
  // Where blank lines or indents mark the paragraphs, a line that is not far short, before
  // another such line, is prose in the same paragraph. A capital after an open sentence may
  // begin a line of verse instead, unless the line is longer than verse lines run.
  const bool capital = b.opening == Opening::kUppercase && a.closing != Closing::kSentenceEnd;
  if (!onlyLengthsMark && (!capital || a.length * 3 >= width * 2) && !IsFarShort(a, conventions) &&
      !IsFarShort(b, conventions)) {
    return Joined(a, b, conventions, options);
  }
  // No sentence ends, yet the next line begins with a capital: a name, or a line of verse.
  const bool capitalRun = b.opening == Opening::kUppercase && a.closing != Closing::kSentenceEnd &&
                          IsFarShort(b, conventions) && FollowedInBlock(b, c);
  if (slack > conventions.slack || capitalRun) {
    return BreakDecision::kKeep;
  }
  return Joined(a, b, conventions, options);
}

// The rules of paragraphs for a break in a block of prose; a line that goes on with a list item's
// text is read as if that text began at the margin, where the item's first line begins.
BreakDecision DecideInBlock(const BreakContext& context, BlockVerdict verdict,
                            const TextConventions& style, const UnwrapOptions& options,
                            std::size_t longest) {
  if (verdict == BlockVerdict::kHangingProse) {
    LineFeatures b = context.b;
    b.indent = context.a.indent;
    return DecideInProse({context.before, context.a, b, context.after}, style, options, longest);
  }
  return DecideInProse(context, style, options, longest);
}

BreakDecision DecideBreak(const BreakContext& context, const TextConventions& conventions,
                          const UnwrapOptions& options) {
  return DecideByVerdict(context, ReadBlocks(context.a, context.b, context.after, conventions),
                         conventions, options);
}

BreakDecision DecideByVerdict(const BreakContext& context, BlockVerdict verdict,
                              const TextConventions& conventions, const UnwrapOptions& options) {
  const LineFeatures& a = context.a;
  if (verdict == BlockVerdict::kKeep) {
    return BreakDecision::kKeep;
  }
  if (verdict == BlockVerdict::kCutGoesOn) {
    return BreakDecision::kJoinWithoutSpace;
  }
  if (verdict == BlockVerdict::kSpaceAfterCut) {
    return BreakDecision::kJoinWithSpace;
  }
  if (verdict == BlockVerdict::kJoin) {
    return Joined(a, context.b, conventions, options);
  }
  if (verdict == BlockVerdict::kRowGoesOn) {
    const bool full = a.length + context.b.firstWord + 1 > conventions.width;
    return full && conventions.width > 0 ? Joined(a, context.b, conventions, options)
                                         : BreakDecision::kKeep;
  }
  // Markdown shows the lines of a paragraph as one, whatever their lengths: they are joined.
  if (conventions.markup == Markup::kMarkdown) {
    return JoinedInMarkdown(a, context.b, conventions, options);
  }
  // Quoted lines wrap at the width of their level, and a margin's lines may wrap at its own,
  // short of the text's: a line of the margin longer than that is still prose.
  std::size_t width = WidthOfLine(conventions, a.quoteDepth, a.indent);
  // A list item's or an entry's lines end at one edge: where its hanging lines wrap, where their
  // margin shows a width of its own.
  if (verdict == BlockVerdict::kHangingProse) {
    width = std::min(width, WidthOfLine(conventions, context.b.quoteDepth, context.b.indent));
  }
  const std::size_t longest = LongestWrapped(width, conventions);
  if (width != conventions.width) {
    TextConventions style = conventions;
    style.width = width;
    return DecideInBlock(context, verdict, style, options, longest);
  }
  return DecideInBlock(context, verdict, conventions, options, longest);
}

}  // namespace linejoin
