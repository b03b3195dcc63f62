#pragma once
// A line's styled runs cut into the rows of a terminal so many columns wide.
// The terminal font is monospace, so a row is a count of characters: one
// column each.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/TextEncoding.h"
#include "terminal/ControlSequences.h"

namespace kelda {

struct WrappedRow {
  std::uint32_t firstPiece = 0;
  std::uint32_t pieceCount = 0;
  // Where the row starts in the line's visible text, and how wide it is, in
  // characters; blanks dropped at a wrap point belong to no row.
  std::uint32_t column = 0;
  std::uint32_t columns = 0;
  bool operator==(const WrappedRow&) const = default;
};

// The rows of one line. The pieces are the runs cut at the row ends (their
// texts still point into the line), so a row is drawn from its pieces alone.
struct WrappedLine {
  std::vector<StyledRun> pieces;
  std::vector<WrappedRow> rows;

  std::span<const StyledRun> PiecesOf(const WrappedRow& row) const {
    return std::span<const StyledRun>(pieces).subspan(row.firstPiece, row.pieceCount);
  }
};

// Cuts `runs` into rows of at most `width` columns (a width below 1 counts
// as 1), into `out` (emptied first; its storage is reused). A row ends at a
// blank when one stands in its last quarter, or at the blank just past its
// end; otherwise it is cut hard at the width. The blanks at a wrap point
// start no row. A line with no visible text is one empty row.
void WrapRuns(std::span<const StyledRun> runs, int width, TextCoding coding, WrappedLine& out);

}  // namespace kelda
