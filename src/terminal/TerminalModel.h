#pragma once
// The full-colour terminal's scrollback as the player sees it: the ring of
// lines, each line cut into rows at the terminal's width, and the window of
// rows on screen. Rows are counted over the whole scrollback so that a scroll
// position is a row, as the player sees them; the window either follows the
// newest line or stands at a row of its own while newer lines come.
//
// Knows nothing of widgets: the terminal window draws the rows it says are on
// screen and tells it the width, the height and the scroll bar's moves.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/TextEncoding.h"
#include "terminal/ControlSequences.h"
#include "terminal/LineRing.h"
#include "terminal/Wrap.h"

namespace kelda {

// How lines are turned into rows.
struct LineLook {
  int columns = 80;  // the terminal's width in characters
  bool wrap = false;
  bool interpretSequences = true;
  EncodingSetting encoding = EncodingSetting::SingleBytes;
  bool operator==(const LineLook&) const = default;
};

// A row: row `row` (from 0) of line `line`.
struct RowPlace {
  std::uint64_t line = 0;
  std::uint32_t row = 0;
  bool operator==(const RowPlace&) const = default;
};

class TerminalModel {
 public:
  explicit TerminalModel(std::size_t capacity);

  const LineRing& Lines() const { return ring_; }
  const LineLook& Look() const { return look_; }
  // Lays every line out again when the look changes; true when it did.
  bool SetLook(const LineLook& look);

  // Stores a line without line ends. Game lines carry the game's attributes
  // from one to the next; the program's own lines start plain and leave the
  // game's attributes alone.
  std::uint64_t Push(std::string_view text, std::string_view kind, bool gameLine);
  // Stores a game line in place of line `line`, the newest game line held
  // (only the program's own lines may follow it), and counts the rows again
  // from it on.
  void ReplaceGameLine(std::uint64_t line, std::string_view text, std::string_view kind);

  TextCoding CodingOf(std::uint64_t line) const { return Layout(line).coding; }
  std::uint32_t RowsOf(std::uint64_t line) const { return Layout(line).rows; }
  // Rows of the lines held, and a row's index among them (0: the oldest
  // line's first row).
  std::uint64_t TotalRows() const;
  std::uint64_t RowIndex(RowPlace place) const;
  RowPlace PlaceOfRow(std::uint64_t index) const;  // index < TotalRows()

  // The styled rows of a line, as they are drawn.
  void StyleRows(std::uint64_t line, WrappedLine& out);

  // The window on the rows.
  void SetRowsShown(std::size_t rows);  // at least 1
  std::size_t RowsShown() const { return rowsShown_; }
  bool Following() const { return following_; }
  std::uint64_t TopIndex() const;
  std::uint64_t MaxTopIndex() const;
  RowPlace Top() const { return PlaceOfRow(TopIndex()); }
  // The window's top at row `index` (kept within the rows); at the last
  // possible top the window follows the newest line again.
  void ScrollTo(std::uint64_t index);
  void FollowNewest() { following_ = true; }
  // Brings the row holding character `column` of `line` on screen, a third
  // of the window from its top, unless it is on screen already.
  void Reveal(std::uint64_t line, std::size_t column);

 private:
  struct LineLayout {
    std::uint64_t rowsBefore = 0;  // rows of every older line since the first
    std::uint32_t columns = 0;     // characters of the visible text
    std::uint32_t rows = 1;
    TextCoding coding = TextCoding::Latin1;
  };
  const LineLayout& Layout(std::uint64_t line) const { return layouts_[line % ring_.Capacity()]; }
  LineLayout& Layout(std::uint64_t line) { return layouts_[line % ring_.Capacity()]; }
  // The runs of a line into runs_ (the newest line's are kept from Push).
  void StyleRuns(std::uint64_t line);
  void Measure(std::uint64_t line, bool restyle);
  std::uint32_t CountRows(std::uint64_t line);

  LineRing ring_;
  std::vector<LineLayout> layouts_;
  LineLook look_;
  TextAttributes game_;  // where the next game line starts
  std::vector<StyledRun> runs_;
  std::uint64_t styled_ = UINT64_MAX;  // the line runs_ holds, if any
  WrappedLine scratch_;
  std::size_t rowsShown_ = 1;
  bool following_ = true;
  RowPlace top_;  // while not following
};

}  // namespace kelda
