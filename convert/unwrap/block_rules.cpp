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
  return a.hardBreak || a.markdownBlock || b.markdownBlock || b.listItem;
}

// `b` goes on with the text of the list item or tagged paragraph that `a` opens. Where indents
// open paragraphs, an indented line after a dash opens one rather than hanging from the dash.
bool HangsFrom(const LineFeatures& a, const LineFeatures& b, const TextConventions& conventions) {
  const bool indentsOpen =
      conventions.layout == Layout::kIndent || conventions.layout == Layout::kMixed;
  if (indentsOpen) {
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

}  // namespace

BlockVerdict ReadBlocks(const LineFeatures& a, const LineFeatures& b, const LineFeatures* after,
                        const TextConventions& conventions) {
  if (a.blank || b.blank || a.quoteDepth != b.quoteDepth || a.preformatted || b.preformatted) {
    return BlockVerdict::kKeep;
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
  // A field of a list of options or settings opens with its label, beside another such field.
  const bool field = b.opensWithLabel && (a.opensWithLabel || (after && after->opensWithLabel));
  // One link after another, as a table of contents or a bar of links lists them; one numbered
  // line after another, as a listing of a program numbers them.
  const bool links = a.opensWithLink && b.opensWithLink;
  const bool numbered = a.leadingNumber != 0 && b.leadingNumber == a.leadingNumber + 1;
  // A converter that wraps every line wraps the rows of tables too; what follows such a row
  // without a cell of its own is the rest of it.
  if (a.tableRow && !a.separator && !b.tableRow && !b.separator && b.fenceMark == '\0' &&
      !b.listItem && b.indent == 0) {
    return BlockVerdict::kRowGoesOn;
  }
  if (a.separator || b.separator || a.tableRow || b.tableRow || a.fenceMark != '\0' ||
      b.fenceMark != '\0' || a.programText || b.programText || field || links || numbered) {
    return BlockVerdict::kKeep;
  }
  // A converter that wraps every line wraps Markdown's headings too: the rest of one, before the
  // blank line that follows every heading, goes on with it.
  const bool heading = a.markdownBlock && !a.opensHtml && a.opening == Opening::kOther;
  if (conventions.markup == Markup::kMarkdown && heading && !b.markdownBlock && !b.listItem &&
      (after == nullptr || after->blank)) {
    return BlockVerdict::kRowGoesOn;
  }
  if (conventions.markup == Markup::kMarkdown && MarkdownKeeps(a, b)) {
    return BlockVerdict::kKeep;
  }
  const bool hanging = HangsFrom(a, b, conventions);
  if ((SetInColumns(a, conventions) && !hanging) || SetInColumns(b, conventions)) {
    return BlockVerdict::kKeep;
  }
  return hanging ? BlockVerdict::kHangingProse : BlockVerdict::kProse;
}

}  // namespace linejoin
