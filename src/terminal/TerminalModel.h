#pragma once
// The full-colour terminal's scrollback as the player sees it: the ring of
// lines, each line cut into rows at the terminal's width, and the window of
// rows on screen. Rows are counted over the whole scrollback so that a scroll
// position is a row, as the player sees them; the window either follows the
// newest line or stands at a row of its own while newer lines come.
//
// A change of width must not hold the window while a million lines are cut
// again. A line that fits the new width is one row, which its width alone
// tells; a wider one counts at first as the rows its width needs at least,
// and is cut, which alone tells where its rows end, when it comes on screen
// or when SettleRows gets to it, the newest lines first. The rows on screen
// are always cut.
//
// Knows nothing of widgets: the terminal window draws the rows it says are on
// screen and tells it the width, the height and the scroll bar's moves.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/TextEncoding.h"
#include "terminal/ControlSequences.h"
#include "terminal/Highlight.h"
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
  // Holds `capacity` lines of at most `bytes` bytes in all.
  TerminalModel(std::size_t capacity, std::size_t bytes);
  explicit TerminalModel(std::size_t capacity) : TerminalModel(capacity, ScrollbackBytes(capacity)) {}

  const LineRing& Lines() const { return ring_; }
  const LineLook& Look() const { return look_; }
  // Lays the lines out again when the look changes; true when it did. A new
  // width or wrapping cuts only the rows on screen at once.
  bool SetLook(const LineLook& look);

  // Stores a line without line ends. Game lines carry the game's attributes
  // from one to the next; the program's own lines start plain and leave the
  // game's attributes alone.
  // A trigger's highlights colour parts of the line as it is seen.
  std::uint64_t Push(std::string_view text, std::string_view kind, bool gameLine,
                     std::span<const Highlight> highlights = {});
  // Stores a game line in place of line `line`, the newest game line held
  // (only the program's own lines may follow it), and counts the rows again
  // from it on.
  void ReplaceGameLine(std::uint64_t line, std::string_view text, std::string_view kind,
                       std::span<const Highlight> highlights = {});

  TextCoding CodingOf(std::uint64_t line) const {
    return (Layout(line).flags & kUtf8) != 0 ? TextCoding::Utf8 : TextCoding::Latin1;
  }
  std::uint32_t RowsOf(std::uint64_t line) const;
  // Rows of the lines held, and a row's index among them (0: the oldest
  // line's first row).
  std::uint64_t TotalRows() const { return totalRows_; }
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
  void FollowNewest();
  // Brings the row holding character `column` of `line` on screen, a third
  // of the window from its top, unless it is on screen already. A window
  // that stood keeps standing, at the last top if need be.
  void Reveal(std::uint64_t line, std::size_t column);

  // While on, a line stored that is wider than the terminal counts at first
  // as the rows its width needs at least, as after a change of width, and is
  // cut when it comes on screen: a burst cuts only what is shown.
  void CutLater(bool on) { cutLater_ = on; }
  // Cuts the lines the window shows and those of `screensAbove` windows above
  // it, so that the first pages back from it are counted exactly.
  void SettleShown(std::size_t screensAbove);

  // Whether every line's rows are cut at the width, and cutting them for
  // about `budget`, newest first; true once all are.
  bool RowsSettled() const { return unsettled_ == 0; }
  bool SettleRows(std::chrono::nanoseconds budget);

 private:
  // Six bytes a line: widths and row counts past 16 bits are kept apart.
  struct LineLayout {
    std::uint16_t columns = 0;  // characters of the visible text
    std::uint16_t rows = 1;
    std::uint8_t flags = 0;
  };
  enum LayoutFlag : std::uint8_t {
    kUtf8 = 1,
    kRowsAtLeast = 2,  // rows counted from the width alone; not yet cut
    kWide = 4,         // columns and rows kept in wide_
  };
  struct WideLayout {
    std::uint32_t columns = 0;
    std::uint32_t rows = 1;
  };
  static constexpr std::uint64_t kBlockLines = 256;

  const LineLayout& Layout(std::uint64_t line) const { return layouts_[line % ring_.Capacity()]; }
  LineLayout& Layout(std::uint64_t line) { return layouts_[line % ring_.Capacity()]; }
  std::uint32_t ColumnsOf(std::uint64_t line) const;
  void SetWidth(std::uint64_t line, std::size_t columns, std::uint32_t rows);
  // Gives a line its rows, keeping the counts of its block and of all up to date.
  void SetRows(std::uint64_t line, std::uint32_t rows);

  std::uint64_t Block(std::uint64_t line) const { return line / kBlockLines; }
  std::uint64_t& RowBase(std::uint64_t block) { return rowBase_[block % blockSlots_]; }
  std::uint64_t RowBase(std::uint64_t block) const { return rowBase_[block % blockSlots_]; }
  std::uint64_t& BlockRows(std::uint64_t block) { return blockRows_[block % blockSlots_]; }
  std::uint64_t BlockRows(std::uint64_t block) const { return blockRows_[block % blockSlots_]; }
  // Every block's first row from `block` on, after rows in blocks before changed.
  void Rebase(std::uint64_t block);
  std::uint64_t RowsBefore(std::uint64_t line) const;

  // The oldest line goes, with its rows.
  void LetOldestGo();
  // The runs of a line into runs_ (the newest line's are kept from Push).
  void StyleRuns(std::uint64_t line);
  // A line's highlights, kept only for the lines that have some.
  void KeepHighlights(std::uint64_t line, std::span<const Highlight> highlights);
  std::span<const Highlight> HighlightsOf(std::uint64_t line) const;
  void Measure(std::uint64_t line);
  std::uint32_t CutRows(std::uint64_t line);
  // Cuts a line counted from its width alone; true when it was one.
  bool Settle(std::uint64_t line);
  // Cuts the lines the window shows, and `extraRows` rows' worth above it.
  void SettleWindow(std::size_t extraRows = 0);

  LineRing ring_;
  PagedSlots<LineLayout> layouts_;
  std::unordered_map<std::uint64_t, WideLayout> wide_;
  std::unordered_map<std::uint64_t, std::vector<Highlight>> highlights_;
  // Per block of lines: the row index of its first line held, counted in
  // one run over every line since the last full layout, and its rows.
  std::size_t blockSlots_;
  PagedSlots<std::uint64_t> rowBase_;
  PagedSlots<std::uint64_t> blockRows_;
  std::uint64_t totalRows_ = 0;
  std::uint64_t unsettled_ = 0;      // lines still kRowsAtLeast
  std::uint64_t settleCursor_ = 0;   // SettleRows looks below this line
  LineLook look_;
  TextAttributes game_;  // where the next game line starts
  std::vector<StyledRun> runs_;
  std::uint64_t styled_ = UINT64_MAX;  // the line runs_ holds, if any
  WrappedLine scratch_;
  std::size_t rowsShown_ = 1;
  bool following_ = true;
  bool cutLater_ = false;
  RowPlace top_;  // while not following
};

}  // namespace kelda
