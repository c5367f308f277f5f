// BlockTracker: Markdown's rules for code blocks and list items, as far as they decide which lines
// are code.
#include "convert/unwrap/block_tracker.h"

#include <algorithm>

namespace linejoin {

namespace {

// Code is indented this much more than the text of the list item it is in.
constexpr std::uint32_t kCodeIndent = 4;

}  // namespace

void BlockTracker::CloseListsLeftBy(const LineFeatures& line) {
  // A line less indented than an item's text leaves the item after a blank line, or where it
  // opens an item of its own; otherwise it goes on with the item's paragraph.
  while (state_.lists > 0 && line.indent < state_.listTextIndents[state_.lists - 1] &&
         (state_.previousBlank || line.markdownListItem)) {
    --state_.lists;
  }
}

bool BlockTracker::QuoteOpensInItem(std::uint32_t indent) const noexcept {
  const BlockState& s = state_;
  // Inside code or HTML a mark is text, but for a fence that a quote inside an item opened.
  if (!markdown_ || s.html || s.quoteDepth != 0 || (s.fenceMark != '\0' && s.fenceDepth == 0)) {
    return false;
  }
  for (std::size_t level = s.lists; level > 0; --level) {
    const std::uint32_t text = s.listTextIndents[level - 1];
    if (text <= indent) {
      return indent < text + kCodeIndent;
    }
  }
  return false;
}

// A block quote inside a list item leaves the item open, and closes the items inside it whose
// text it is not set in to; a fence inside it opens code.
void BlockTracker::TrackQuoteInItem(const LineFeatures& line) {
  BlockState& s = state_;
  while (s.lists > 0 && line.quoteMargin < s.listTextIndents[s.lists - 1]) {
    --s.lists;
  }
  s.previousBlank = line.blank;
  s.indentedCode = false;
  s.table = false;
  s.rowsEndInBreaks = false;
  if (line.fenceMark != '\0') {
    s.fenceMark = line.fenceMark;
    s.fenceLength = line.fenceLength;
    s.fenceDepth = line.quoteDepth;
  }
}

void BlockTracker::TrackMarkdown(LineFeatures& line) {
  BlockState& s = state_;
  if (s.fenceMark != '\0') {
    line.preformatted = true;
    if (line.fenceMark == s.fenceMark && line.fenceLength >= s.fenceLength &&
        line.quoteDepth == s.fenceDepth) {
      s.fenceMark = '\0';
    }
    s.previousBlank = line.blank;
    return;
  }
  if (line.quoteMargin != 0) {
    TrackQuoteInItem(line);
    return;
  }
  if (line.quoteDepth != s.quoteDepth) {
    s.lists = 0;
    s.indentedCode = false;
    s.quoteDepth = line.quoteDepth;
  }
  if (line.blank) {
    s.previousBlank = true;
    s.html = false;
    s.table = false;
    s.rowsEndInBreaks = false;
    return;
  }
  if (s.html) {
    line.preformatted = true;
    s.previousBlank = false;
    return;
  }
  const bool afterBlank = s.previousBlank;
  // Bars make a row only under a delimiter row; elsewhere they are the paragraph's text
  // ("`Long | number`").
  s.table = s.table || line.tableDelimiter;
  if (line.barredRow && !s.table) {
    line.tableRow = false;
  }
  CloseListsLeftBy(line);
  const std::uint32_t container = s.lists > 0 ? s.listTextIndents[s.lists - 1] : 0;
  const bool code = line.indent >= container + kCodeIndent;
  // Indented code opens only after a blank line: it never interrupts a paragraph.
  s.indentedCode = code && (s.indentedCode || s.previousBlank);
  line.preformatted = s.indentedCode;
  s.previousBlank = false;
  if (line.preformatted) {
    return;
  }
  if (line.fenceMark != '\0') {
    s.fenceMark = line.fenceMark;
    s.fenceLength = line.fenceLength;
    s.fenceDepth = line.quoteDepth;
  }
  // A tag of no block's name opens one only where no paragraph goes on.
  s.html = line.opensHtml || (line.htmlTagAlone && afterBlank);
  // A converter from HTML ends each row of a table, and the rule under its header, in a hard
  // break, and wraps the rows that are longer than its width.
  line.rowsEndInBreaks = s.rowsEndInBreaks;
  s.rowsEndInBreaks = s.rowsEndInBreaks || ((line.tableRow || line.separator) && line.hardBreak);
  if (line.markdownListItem && line.hangIndent > line.indent) {
    if (s.lists == s.listTextIndents.size()) {
      --s.lists;  // the deepest levels share the last place
    }
    s.listTextIndents[s.lists++] = static_cast<std::uint16_t>(line.hangIndent);
  }
}

// A cell's text wraps under where it begins on the row's first line, to the end of the cell: a
// line at another indent, or a blank line.
void BlockTracker::TrackCells(LineFeatures& line) {
  BlockState& s = state_;
  const bool underColumn = line.indent > 0 && std::find(s.rowColumns.begin(), s.rowColumns.end(),
                                                        line.indent) != s.rowColumns.end();
  if (line.blank || (line.indent != s.cellIndent && !underColumn)) {
    s.cellIndent = 0;
  } else if (line.indent != s.cellIndent) {
    s.cellIndent = static_cast<std::uint16_t>(line.indent);
  }
  line.inCell = !line.blank && s.cellIndent != 0;
  s.rowColumns = line.columnStarts;
}

}  // namespace linejoin
