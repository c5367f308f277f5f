// Where a line stands among the blocks of Markdown that span many lines: fenced code, indented
// code, and the list items whose text it may go on with.
#pragma once

#include <array>
#include <cstdint>

#include "convert/text/text_conventions.h"
#include "convert/unwrap/line_features.h"

namespace linejoin {

// What the lines before have left open, at a line's start. A small value: a part of a text
// unwrapped apart is started from it.
struct BlockState {
  char fenceMark = '\0';  // '`' or '~' while a fence is open
  std::uint8_t fenceLength = 0;
  std::uint8_t fenceDepth = 0;  // the quoting depth of the fence's lines
  std::uint8_t quoteDepth = 0;  // of the line before
  bool previousBlank = true;
  bool indentedCode = false;
  bool html = false;                               // an HTML block, which a blank line ends
  bool table = false;                              // a table, under its delimiter row
  bool rowsEndInBreaks = false;                    // a table whose rows end in a hard break
  std::uint8_t lists = 0;                          // open list items, the innermost last
  std::array<std::uint16_t, 4> listTextIndents{};  // where the text of each begins
  std::uint16_t cellIndent = 0;                    // of the cell the line before went on with
  std::array<std::uint16_t, 3> rowColumns{};       // the line before's column starts
  bool linkHeader = false;  // the header of links that opens the text, down to a blank line

  friend bool operator==(const BlockState&, const BlockState&) = default;
};

// Reads the lines of a text in order and marks those inside code as preformatted, and those of a
// table whose rows end in hard breaks. Only Markdown has such blocks; in it, a line is a table's
// row only in a table. In a justified text it marks the lines that go on with a cell of a table,
// which a typesetter fills within its column as it fills the page.
class BlockTracker {
 public:
  BlockTracker(const TextConventions& conventions, const BlockState& start)
      : markdown_(conventions.markup == Markup::kMarkdown),
        justified_(conventions.justified),
        state_(start) {}

  // Sets `line.preformatted`, `line.inCell` and `line.inLinkHeader`, and moves on past the line.
  void Track(LineFeatures& line) {
    if (state_.linkHeader) [[unlikely]] {
      state_.linkHeader = !line.blank;
      line.inLinkHeader = !line.blank;
    }
    if (markdown_) {
      TrackMarkdown(line);
    }
    if (justified_) {
      TrackCells(line);
    }
  }
  const BlockState& State() const noexcept { return state_; }

  // The line just tracked, the text's first, opens a header of links: the lines after it go on
  // with it.
  void OpenLinkHeader() noexcept { state_.linkHeader = true; }

  // Whether a quoting mark `indent` columns in, past the three of the margin, opens a block quote
  // inside a list item: within three columns of the text of the item that the line stays in.
  bool QuoteOpensInItem(std::uint32_t indent) const noexcept;

 private:
  void TrackMarkdown(LineFeatures& line);
  void CloseListsLeftBy(const LineFeatures& line);
  void TrackQuoteInItem(const LineFeatures& line);
  void TrackCells(LineFeatures& line);

  bool markdown_;
  bool justified_;
  BlockState state_;
};

}  // namespace linejoin
