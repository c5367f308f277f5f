// BlockTracker on justified text: which lines go on with a cell of a table's row.
#include "convert/unwrap/block_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace linejoin {
namespace {

std::vector<bool> CellLines(const std::vector<std::string>& lines) {
  TextConventions conventions;
  conventions.justified = true;
  BlockTracker tracker(conventions, {});
  std::vector<bool> inCell;
  for (const std::string& line : lines) {
    LineFeatures features = DescribeLine(line, Script::kUtf8, true);
    tracker.Track(features);
    inCell.push_back(features.inCell);
  }
  return inCell;
}

TEST(BlockTracker, ACellGoesOnUnderItsTextToAnotherIndentOrABlankLine) {
  const std::vector<std::string> lines = {
      "       h   -   пакет       будет",  // the row: its third cell begins at column 15
      "               зафиксирован;  он",  // under it
      "               будет  сохранен в",
      "       F   -   обновление пакета",  // the next row
      "               будет отменено.",
      "",
      "               не в ячейке",  // after a blank line, no row above
      "       Refresh    C-l    Перерисовывает",
      "                  экран с нуля.",  // under the second cell
  };
  EXPECT_EQ(CellLines(lines),
            (std::vector<bool>{false, true, true, false, true, false, false, false, true}));
}

TEST(BlockTracker, ALineIndentedElsewhereIsNoCell) {
  EXPECT_EQ(CellLines({"       -v     explain what is done", "              and more",
                       "          deeper than the text"}),
            (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace linejoin
