// ReadBlocks: what is not prose keeps its breaks, whatever its lengths say.
#include "convert/unwrap/block_rules.h"

namespace linejoin {

namespace {

// Runs of this many spaces inside a line set its text in columns; two follow many a sentence.
constexpr std::uint8_t kColumnGap = 3;

// A line that a justifying wrapper filled: its widened gaps are no columns.
bool FilledByJustifying(const LineFeatures& line, const TextConventions& conventions) {
  return conventions.justified &&
         line.length == WidthOfLine(conventions, line.quoteDepth, line.indent);
}

// A line set in columns has a wide gap, or several gaps of two spaces, where no sentence ends.
bool SetInColumns(const LineFeatures& line, const TextConventions& conventions) {
  if (conventions.justified) {
    return line.widestGap >= kColumnGap && !FilledByJustifying(line, conventions);
  }
  return line.widestGap >= kColumnGap || line.wideGaps >= 2;
}

// Markdown reads these as blocks of their own, or breaks the line there, so a join would change
// what the text shows.
bool MarkdownKeeps(const LineFeatures& a, const LineFeatures& b) {
  return a.hardBreak || a.markdownBlock || b.markdownBlock || b.markdownListItem;
}

bool IndentsOpenParagraphs(const TextConventions& conventions) {
  return conventions.layout == Layout::kIndent || conventions.layout == Layout::kMixed;
}

// `b` goes on with the text of the list item or tagged paragraph that `a` opens. Where indents
// open paragraphs, an indented line after a dash opens one rather than hanging from the dash.
bool HangsFrom(const LineFeatures& a, const LineFeatures& b, const TextConventions& conventions) {
  if (IndentsOpenParagraphs(conventions)) {
    return false;
  }
  // A numbered heading, or an entry of a table of contents ("[12]4.2. Title"), hangs its lines
  // a few columns in: under its title, where a browser puts them, the link's number not counted,
  // or at the margin of the text, as a manual page does.
  constexpr std::uint32_t kWidestEntryNumber = 12;
  const bool entry =
      a.sectionNumber && b.indent > a.indent && b.indent <= a.indent + kWidestEntryNumber;
  return (a.hangIndent > a.indent && b.indent == a.hangIndent) || entry;
}

// A paragraph set with its first line out ("c - the package was removed, but its" over
// "    configuration files remain."), as browsers set the entries of lists they do not mark and
// manual pages their tagged paragraphs: the full first line's words go on a few columns in,
// where the rest of the paragraph stays.
bool GoesOnUnderOutdentedLine(const LineFeatures& a, const LineFeatures& b,
                              const LineFeatures* after, const TextConventions& conventions) {
  constexpr std::uint32_t kDeepestHang = 8;
  if (IndentsOpenParagraphs(conventions) || b.indent < a.indent + kShallowestHang ||
      b.indent > a.indent + kDeepestHang || b.listItem ||
      (a.hangIndent > a.indent && b.indent != a.hangIndent) || a.closing == Closing::kSentenceEnd) {
    return false;
  }
  // Only a sentence going on in lowercase shows the line as wrapped: a deeper line after a label,
  // a heading or a tree's branch is a level of its own, and a short line is no wrapper's.
  const std::size_t width = WidthOfLine(conventions, a.quoteDepth, a.indent);
  const bool full = width > 0 && a.length + b.firstWord + 1 > width && a.length * 4 >= width * 3;
  if (b.opening != Opening::kLowercase || !full) {
    return false;
  }
  // A manual page sets a tag too long for its indent on a line of its own, the text under it; a
  // short tag and the text beside it, the rest under the text.
  if (conventions.justified && b.indent != a.indent + a.firstWord + 1) {
    return false;
  }
  return after == nullptr || after->blank || after->indent <= a.indent || after->indent == b.indent;
}

// A browser sets a bar of links as one row of cells two spaces apart ("Prev title  [42]Home  Next
// title"), or three where a cell is centred ("[5]Prev   Chapter 8. Title  [6] Next"); where the
// row is longer than its line, it takes the last cell, or the rest of it, to the next line, which
// ends the bar (a blank line or the page's rule follows): words that did not fit after the row
// with its gap.
bool LastCellWrapped(const LineFeatures& a, const LineFeatures& b, const LineFeatures* after,
                     const TextConventions& conventions) {
  constexpr std::uint8_t kWidestCellGap = 3;
  // Where the row's middle cell is the last that fitted, one short link ("Title  [42]Home"), the
  // last title went whole to the next line, under the row's start; text under the short cell
  // ("[[Note]]  Note" over the note) is that cell's own. A browser sets its bars in its margin,
  // no deeper.
  constexpr std::size_t kLongestLinkCell = 16;
  constexpr std::uint32_t kDeepestBar = 3;
  const bool shortLastCell = a.wideGaps == 1 && a.columnStarts[0] != 0 &&
                             a.length <= a.columnStarts[0] + kLongestLinkCell &&
                             a.indent <= kDeepestBar && b.indent <= a.indent + 1;
  if (conventions.justified || conventions.markup == Markup::kMarkdown || a.widestGap < 2 ||
      a.widestGap > kWidestCellGap || (a.wideGaps < 2 && !shortLastCell) || b.widestGap > 1 ||
      b.listItem || b.indent < a.indent ||
      (b.opening != Opening::kUppercase && b.opening != Opening::kLowercase) ||
      (after != nullptr && !after->blank && !after->separator)) {
    return false;
  }
  const std::size_t width = WidthOfLine(conventions, a.quoteDepth, a.indent);
  constexpr std::size_t kCellGap = 2;
  return width > 0 && a.length <= width && a.length + kCellGap + (b.length - b.indent) > width;
}

// A converter that wraps preformatted text as it wraps prose (html2text) sets what did not fit of
// a row of columns on the next line, at the margin. Such a rest is short, has no gap of its own
// and opens with a lowercase letter, a digit or a bracket (the rest of a name, a version, a cell);
// the row, at the margin too, would not have fitted its first word. A bar of links, whose cells
// end in spaces, a listing's numbered lines, a row set in and a heading are none of these.
bool RestOfColumnsRow(const LineFeatures& a, const LineFeatures& b, const LineFeatures* after,
                      const TextConventions& conventions) {
  if (a.widestGap < kColumnGap) {
    return false;  // most lines: decided at once
  }
  const std::size_t width = conventions.width;
  const bool row = a.indent == 0 && a.leadingNumber == 0 && !a.separator && !a.trailingSpace &&
                   a.length <= width;
  const bool opensRest = b.opening == Opening::kLowercase || b.opening == Opening::kDigit ||
                         b.opening == Opening::kQuote;
  const bool rest = b.indent == 0 && b.widestGap <= 1 && b.length * 2 <= width && opensRest &&
                    !b.sectionNumber && !b.listItem && !b.separator &&
                    b.closing != Closing::kHyphenAfterLetter;
  if (width == 0 || conventions.justified || conventions.markup == Markup::kMarkdown || !row ||
      !rest || a.length + b.firstWord + 1 <= width) {
    return false;
  }
  return after == nullptr || after->blank || b.length + after->firstWord + 1 <= width;
}

// A bar of links that opens with words ("Next: [12]Title, Up: [13]Chapter   [[14]Contents]"),
// wrapped as prose is up to its one gap before a last cell: its last line, which ends the bar,
// holds the rest of the words (no link first), the gap and the cell; the line before, full for
// the rest's first word, has no gap.
bool RestBeforeLastCell(const LineFeatures& a, const LineFeatures& b, const LineFeatures* after,
                        const TextConventions& conventions) {
  if (b.wideGaps != 1 || b.widestGap != kColumnGap || b.opensWithLink || a.widestGap > 1 ||
      a.listItem || b.listItem || b.indent != a.indent || a.closing == Closing::kSentenceEnd ||
      conventions.justified || conventions.markup == Markup::kMarkdown ||
      (after != nullptr && !after->blank && !after->separator)) {
    return false;
  }
  const std::size_t width = WidthOfLine(conventions, a.quoteDepth, a.indent);
  return width > 0 && a.length <= width && a.length + b.firstWord + 1 > width;
}

}  // namespace

BlockVerdict ReadBlocks(const LineFeatures& a, const LineFeatures& b, const LineFeatures* after,
                        const TextConventions& conventions) {
  if (a.blank || b.blank || a.quoteDepth != b.quoteDepth || a.preformatted || b.preformatted) {
    return BlockVerdict::kKeep;
  }
  // The header of links that opens a page was one line: its links are no list, its lines no rows.
  if (b.inLinkHeader) {
    return BlockVerdict::kProse;
  }
  // A browser cuts a preformatted line longer than its width at the width, mid-word, and sets
  // the rest at the start of the next line. A line that ends a sentence there, before one that
  // opens another, most likely ended so; so did a listing's numbered line before the next one,
  // and a field before the next field ("Maintainer: ..." over "Build-Depends: ...").
  const std::size_t cut = conventions.cutWidth;
  const bool sentenceEnds = a.closing == Closing::kSentenceEnd && OpensSentence(b.opening);
  const bool numbered = a.leadingNumber != 0 && b.leadingNumber == a.leadingNumber + 1;
  const bool fields = a.opensWithLabel && b.opensWithLabel;
  // A program's line that opens as the line before it did ("# comment" under "# comment"), where
  // a cut's rest opens inside a word.
  const bool programLines =
      a.programText && b.programText && a.opening == b.opening && b.opening == Opening::kOther;
  const bool cutRest = cut != 0 && b.length <= cut && !b.listItem && !a.trailingSpace &&
                       !a.separator && !b.separator && !sentenceEnds && !numbered && !fields &&
                       !programLines && conventions.markup != Markup::kMarkdown &&
                       !conventions.flowed;
  const bool restOfCut = cutRest && b.indent == 0;
  if (restOfCut && a.length == cut) {
    return BlockVerdict::kCutGoesOn;
  }
  // Where the column past the cut was a space, the browser set it at the start of the rest, which
  // opens one column in and joins with one space; a field's own text goes on so too, and so do
  // the lines of a block set one column in.
  if (cutRest && b.indent == 1 && a.indent != 1 && a.length == cut && !a.opensWithLabel) {
    return BlockVerdict::kSpaceAfterCut;
  }
  // Where the cut fell on a space, the browser dropped it: the line ends a column short, and the
  // rest, a sentence going on in lowercase, joins it with a space.
  if (restOfCut && a.length + 1 == cut && b.opening == Opening::kLowercase) {
    return BlockVerdict::kJoin;
  }
  if (conventions.flowed) {
    // "-- " opens a signature and is never a soft break.
    const bool soft = a.trailingSpace && !(a.separator && a.length == 2);
    return soft ? BlockVerdict::kJoin : BlockVerdict::kKeep;
  }
  // A heading between runs of stars stands alone; one too long for its line has its closing run
  // wrapped onto the next.
  const auto starred = [](const LineFeatures& line, const LineFeatures* next) {
    return line.opensStarredHeading &&
           (line.closesStarredHeading || (next != nullptr && next->closesStarredHeading));
  };
  if (a.opensStarredHeading && !a.closesStarredHeading && b.closesStarredHeading) {
    return BlockVerdict::kJoin;
  }
  if (starred(a, &b) || starred(b, after)) {
    return BlockVerdict::kKeep;
  }
  // A table's cell goes on under its text: it was one line at a width where nothing wraps.
  if (b.inCell) {
    return BlockVerdict::kJoin;
  }
  // A heading that links to itself ends with its pilcrow: the text after it is a block of its own.
  if (a.closing == Closing::kHeadingLink) {
    return BlockVerdict::kKeep;
  }
  // Markdown reads bars as a row only in a table: under its delimiter row, where the tracker marks
  // the rows, or above it, the header row and the rest of it where it was wrapped.
  const bool aboveDelimiter = after != nullptr && after->tableDelimiter;
  const bool aRow = a.tableRow || (a.barredRow && (b.tableDelimiter || aboveDelimiter));
  const bool bRow = b.tableRow || (b.barredRow && aboveDelimiter);
  // A field of a list of options or settings opens with its label, beside another such field.
  const bool field = b.opensWithLabel && (a.opensWithLabel || (after && after->opensWithLabel));
  // One link after another, as a table of contents or a bar of links lists them; one numbered
  // line after another, as a listing of a program numbers them (`numbered`, above).
  // A note at a page's end ("[44]^[51] Or has ...") is prose, which may wrap before a link; a
  // note after it stays apart, as one link after another does.
  const bool links = a.opensWithLink && b.opensWithLink && (b.opensNote || !a.opensNote);
  // A converter that wraps every line wraps the rows of tables too; where a hard break ends each
  // row, the row goes on to the line that ends in one, and otherwise what follows a row without
  // a cell of its own is the rest of it.
  if (a.rowsEndInBreaks && b.rowsEndInBreaks) {
    return a.hardBreak ? BlockVerdict::kKeep : BlockVerdict::kRowGoesOn;
  }
  if (aRow && !a.separator && !a.hardBreak && !bRow && !b.separator && b.fenceMark == '\0' &&
      !b.listItem && b.indent == 0) {
    return BlockVerdict::kRowGoesOn;
  }
  if (!aRow && !bRow && !a.hardBreak && b.fenceMark == '\0' &&
      RestOfColumnsRow(a, b, after, conventions)) {
    return BlockVerdict::kRowGoesOn;
  }
  // Markdown keeps its programs in code blocks, which the tracker marks: a line of it that its
  // wrapper filled was wrapped, however much it looks like a program's line or a row of columns.
  const bool markdown = conventions.markup == Markup::kMarkdown;
  const bool filled =
      markdown && conventions.width > 0 && a.length + b.firstWord + 1 > conventions.width;
  const bool laidOut = a.programText || b.programText || field || links || numbered ||
                       a.pictureAlone || b.pictureAlone;
  if (a.separator || b.separator || aRow || bRow || a.fenceMark != '\0' || b.fenceMark != '\0' ||
      (laidOut && !filled)) {
    return BlockVerdict::kKeep;
  }
  // A converter that wraps every line wraps Markdown's headings too: the rest of one, down to the
  // blank line that follows every heading, goes on with it.
  const bool heading = a.markdownBlock && !a.opensHtml && a.opening == Opening::kOther;
  const bool restWrapped = after != nullptr && b.length + after->firstWord + 1 > conventions.width;
  if (markdown && heading && !b.markdownBlock && !b.markdownListItem &&
      (after == nullptr || after->blank || restWrapped)) {
    return BlockVerdict::kRowGoesOn;
  }
  if (markdown && MarkdownKeeps(a, b)) {
    return BlockVerdict::kKeep;
  }
  if (LastCellWrapped(a, b, after, conventions) || RestBeforeLastCell(a, b, after, conventions)) {
    return BlockVerdict::kJoin;
  }
  const bool hanging =
      HangsFrom(a, b, conventions) || GoesOnUnderOutdentedLine(a, b, after, conventions);
  if (!filled && ((SetInColumns(a, conventions) && !hanging) || SetInColumns(b, conventions))) {
    return BlockVerdict::kKeep;
  }
  return hanging ? BlockVerdict::kHangingProse : BlockVerdict::kProse;
}

}  // namespace linejoin
