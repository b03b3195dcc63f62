/*
 * Keeps row counts at three levels, the line, its block of 256 lines and the whole scrollback, so
 * that a row's index comes from a block's base and a short walk rather than a sum over all lines.
 * Push and ReplaceGameLine store a line, style it, measure it and add its rows to those counts,
 * while SetLook rebuilds them all. Lines counted from their width alone are cut later by
 * SettleWindow or SettleRows. Whatever changes the rows of a line with later blocks after it must
 * be followed by Rebase, since those blocks' bases are stored sums.
 */
#include "terminal/TerminalModel.h"

#include <algorithm>

#include "terminal/TerminalColours.h"

namespace kelda {

namespace {

LineDefaults DefaultsOf(std::string_view kind) { return {DarkKindColour(kind), kDarkBackground, true}; }

}  // namespace

TerminalModel::TerminalModel(std::size_t capacity, std::size_t bytes)
    : ring_(capacity, bytes), blockSlots_(ring_.Capacity() / kBlockLines + 2) {
  // The lines held can begin and end in the middle of a block, hence the two extra slots: 5000
  // lines fill 19 whole blocks but can touch 21, and no two of those may share a slot.
  rowBase_.Reach(blockSlots_);
  blockRows_.Reach(blockSlots_);
}

std::uint32_t TerminalModel::RowsOf(std::uint64_t line) const {
  const LineLayout& layout = Layout(line);
  return (layout.flags & kWide) != 0 ? wide_.at(line).rows : layout.rows;
}

std::uint32_t TerminalModel::ColumnsOf(std::uint64_t line) const {
  const LineLayout& layout = Layout(line);
  return (layout.flags & kWide) != 0 ? wide_.at(line).columns : layout.columns;
}

void TerminalModel::SetWidth(std::uint64_t line, std::size_t columns, std::uint32_t rows) {
  LineLayout& layout = Layout(line);
  // Sizes that fit 16 bits go back into the small layout, and a wide entry left from before is
  // erased with its flag. RowsOf and ColumnsOf look in wide_ with at(), so flag and entry must
  // come and go together.
  if (columns < 0xFFFF && rows < 0xFFFF) {
    if ((layout.flags & kWide) != 0) wide_.erase(line);
    layout.flags &= static_cast<std::uint8_t>(~kWide);
    layout.columns = static_cast<std::uint16_t>(columns);
    layout.rows = static_cast<std::uint16_t>(rows);
    return;
  }
  layout.flags |= kWide;
  wide_[line] = {static_cast<std::uint32_t>(std::min<std::size_t>(columns, UINT32_MAX)), rows};
}

// Leaves the bases of later blocks as they were: the caller rebases from the next block on, once,
// after all its changes.
void TerminalModel::SetRows(std::uint64_t line, std::uint32_t rows) {
  const std::uint32_t old = RowsOf(line);
  BlockRows(Block(line)) += rows;
  BlockRows(Block(line)) -= old;
  totalRows_ += rows;
  totalRows_ -= old;
  SetWidth(line, ColumnsOf(line), rows);
}

// The oldest block's base is the anchor the others are summed from, so the walk starts no earlier
// than the block after it.
void TerminalModel::Rebase(std::uint64_t block) {
  if (ring_.Empty()) return;
  const std::uint64_t first = Block(ring_.First());
  const std::uint64_t last = Block(ring_.End() - 1);
  for (std::uint64_t b = std::max(block, first + 1); b <= last; ++b) RowBase(b) = RowBase(b - 1) + BlockRows(b - 1);
}

std::uint64_t TerminalModel::RowsBefore(std::uint64_t line) const {
  std::uint64_t rows = RowBase(Block(line));
  for (std::uint64_t m = std::max(Block(line) * kBlockLines, ring_.First()); m < line; ++m) rows += RowsOf(m);
  return rows;
}

// What the block loses its base gains, so their sum stays and no later base needs changing. With
// base 0 and 300 rows, letting a line of 3 rows go leaves base 3 and 297 rows, and the next block
// still starts at 300.
void TerminalModel::LetOldestGo() {
  const std::uint64_t oldest = ring_.First();
  const std::uint32_t rows = RowsOf(oldest);
  BlockRows(Block(oldest)) -= rows;
  RowBase(Block(oldest)) += rows;
  totalRows_ -= rows;
  if ((Layout(oldest).flags & kRowsAtLeast) != 0) --unsettled_;
  if ((Layout(oldest).flags & kWide) != 0) wide_.erase(oldest);
  if (!highlights_.empty()) highlights_.erase(oldest);
  Layout(oldest) = {};
  ring_.LetOldestGo();
}

// An empty list also erases what the line had, so a replaced line does not keep the highlights of
// its former text.
void TerminalModel::KeepHighlights(std::uint64_t line, std::span<const Highlight> highlights) {
  if (highlights.empty()) {
    if (!highlights_.empty()) highlights_.erase(line);
    return;
  }
  highlights_[line].assign(highlights.begin(), highlights.end());
}

std::span<const Highlight> TerminalModel::HighlightsOf(std::uint64_t line) const {
  if (highlights_.empty()) return {};
  auto found = highlights_.find(line);
  return found == highlights_.end() ? std::span<const Highlight>() : std::span<const Highlight>(found->second);
}

std::uint64_t TerminalModel::Push(std::string_view text, std::string_view kind, bool gameLine,
                                  std::span<const Highlight> highlights) {
  TextAttributes start = gameLine ? game_ : TextAttributes{};
  while (ring_.MustLetGoFor(text.size())) LetOldestGo();
  const std::uint64_t line = ring_.Push(text, kind, start);
  layouts_.Reach(std::min<std::uint64_t>(line + 1, ring_.Capacity()));
  // Block slots are used again as the ring moves on, so a new block takes its base from the end of
  // the one before it and starts its row count at nothing.
  if (line % kBlockLines == 0) {
    RowBase(Block(line)) = line == 0 ? 0 : RowBase(Block(line) - 1) + BlockRows(Block(line) - 1);
    BlockRows(Block(line)) = 0;
  }
  Layout(line) = {};
  KeepHighlights(line, highlights);
  // The line is read once here for where the game's attributes stand after
  // it; the runs are kept, since the newest line is drawn next.
  TextAttributes end = StyleLine(ring_.TextOf(line), start, DefaultsOf(kind), runs_);
  ApplyHighlights(runs_, highlights);
  // Set before Measure, which would otherwise style the same line a second time through StyleRuns.
  styled_ = line;
  if (gameLine) game_ = end;
  Measure(line);
  BlockRows(Block(line)) += RowsOf(line);
  totalRows_ += RowsOf(line);
  // A standing window whose top line was just let go moves to the oldest line still held.
  if (!following_ && !ring_.Holds(top_.line)) top_ = {ring_.First(), 0};
  return line;
}

void TerminalModel::ReplaceGameLine(std::uint64_t line, std::string_view text, std::string_view kind,
                                    std::span<const Highlight> highlights) {
  const std::uint32_t oldRows = RowsOf(line);
  // Measure rebuilds the flags and may count the line as unsettled again, so its old share of
  // unsettled_ is taken off first.
  if ((Layout(line).flags & kRowsAtLeast) != 0) --unsettled_;
  ring_.Replace(line, text, kind);
  KeepHighlights(line, highlights);
  const LineRing::Line stored = ring_.At(line);
  // No game line follows it: where its attributes end, the next one starts.
  game_ = StyleLine(stored.text, stored.start, DefaultsOf(kind), runs_);
  ApplyHighlights(runs_, highlights);
  styled_ = line;
  Measure(line);
  const std::uint32_t rows = RowsOf(line);
  BlockRows(Block(line)) += rows;
  BlockRows(Block(line)) -= oldRows;
  totalRows_ += rows;
  totalRows_ -= oldRows;
  Rebase(Block(line) + 1);
  if (!following_ && top_.line == line) top_.row = std::min(top_.row, RowsOf(line) - 1);
}

// The runs depend on the stored line and its highlights, not on the look, so the ones kept stay
// good through a SetLook. Whoever changes a line's text must refill runs_ or reset styled_.
void TerminalModel::StyleRuns(std::uint64_t line) {
  if (styled_ == line) return;
  const LineRing::Line stored = ring_.At(line);
  StyleLine(stored.text, stored.start, DefaultsOf(stored.kind), runs_);
  ApplyHighlights(runs_, HighlightsOf(line));
  styled_ = line;
}

void TerminalModel::StyleRows(std::uint64_t line, WrappedLine& out) {
  std::vector<StyledRun> plain;
  std::span<const StyledRun> runs;
  if (look_.interpretSequences) {
    StyleRuns(line);
    runs = runs_;
  } else {
    // Shown as it came, escapes and all, in the colour of its kind.
    const LineRing::Line stored = ring_.At(line);
    LineDefaults defaults = DefaultsOf(stored.kind);
    if (!stored.text.empty()) plain.push_back({stored.text, defaults.fore, defaults.back});
    ApplyHighlights(plain, HighlightsOf(line));
    runs = plain;
  }
  const std::uint32_t columns = ColumnsOf(line);
  if (look_.wrap && columns > static_cast<std::uint32_t>(look_.columns)) {
    WrapRuns(runs, look_.columns, CodingOf(line), out);
    return;
  }
  // Unwrapped or fitting, the line is a single row over all its runs; an empty line still gets
  // that one row.
  out.pieces.assign(runs.begin(), runs.end());
  out.rows.assign(1, {0, static_cast<std::uint32_t>(runs.size()), 0, columns});
}

// Sets the line's columns, rows and flags but not the block and total counts, which the caller
// brings up to date. Only kWide survives in the flags, because SetWidth needs it to find and erase
// the old wide entry.
void TerminalModel::Measure(std::uint64_t line) {
  LineLayout& layout = Layout(line);
  const LineRing::Bytes bytes = ring_.BytesOf(line);
  const std::string_view text = bytes.text;
  // An ASCII line reads in every coding as the empty one does.
  const TextCoding coding = CodingOfLine(look_.encoding, bytes.allAscii ? std::string_view() : text);
  layout.flags = static_cast<std::uint8_t>((layout.flags & kWide) | (coding == TextCoding::Utf8 ? kUtf8 : 0));
  // ASCII is a character a byte in every coding.
  auto characters = [&](std::string_view shown) { return bytes.allAscii ? shown.size() : CharCount(shown, coding); };
  std::size_t columns = 0;
  if (look_.interpretSequences && !bytes.shownAsStored) {
    // What shows is its runs, the sequences left out.
    StyleRuns(line);
    for (const StyledRun& run : runs_) columns += characters(run.text);
  } else {
    columns = characters(text);  // shown as stored
  }
  SetWidth(line, columns, 1);  // the width first: cutting reads it
  const auto width = static_cast<std::size_t>(look_.columns);
  if (cutLater_ && look_.wrap && columns > width) {
    // The width divided and rounded up: 200 characters at 80 columns count as 3 rows until the
    // line is cut.
    SetWidth(line, columns, static_cast<std::uint32_t>(columns / width + (columns % width != 0 ? 1 : 0)));
    Layout(line).flags |= kRowsAtLeast;
    ++unsettled_;
    // SettleRows looks below its cursor: this line is to be looked at too.
    settleCursor_ = std::max(settleCursor_, line + 1);
    return;
  }
  SetWidth(line, columns, CutRows(line));
}

std::uint32_t TerminalModel::CutRows(std::uint64_t line) {
  // Most lines fit the width: no need to cut them to know it.
  if (!look_.wrap || ColumnsOf(line) <= static_cast<std::uint32_t>(look_.columns)) return 1;
  StyleRows(line, scratch_);
  return static_cast<std::uint32_t>(scratch_.rows.size());
}

bool TerminalModel::Settle(std::uint64_t line) {
  LineLayout& layout = Layout(line);
  if ((layout.flags & kRowsAtLeast) == 0) return false;
  layout.flags &= static_cast<std::uint8_t>(~kRowsAtLeast);
  --unsettled_;
  SetRows(line, CutRows(line));
  return true;
}

void TerminalModel::SettleShown(std::size_t screensAbove) { SettleWindow(screensAbove * rowsShown_); }

// Each walk settles a line before adding its rows, so that it goes by exact counts and stops once
// the window is filled. Bases are not read on the way, so one Rebase from the lowest changed line
// is enough at the end.
void TerminalModel::SettleWindow(std::size_t extraRows) {
  if (ring_.Empty() || unsettled_ == 0) return;
  std::uint64_t lowest = UINT64_MAX;
  auto settle = [&](std::uint64_t line) {
    if (Settle(line)) lowest = std::min(lowest, line);
  };
  if (following_) {
    // The window ends at the newest row.
    std::uint64_t rows = 0;
    for (std::uint64_t line = ring_.End(); line-- > ring_.First() && rows < rowsShown_ + extraRows;) {
      settle(line);
      rows += RowsOf(line);
    }
  } else {
    settle(top_.line);
    top_.row = std::min(top_.row, RowsOf(top_.line) - 1);
    // Only the top line's rows from the window's top down count towards filling the window.
    std::uint64_t rows = RowsOf(top_.line) - top_.row;
    for (std::uint64_t line = top_.line + 1; line < ring_.End() && rows < rowsShown_; ++line) {
      settle(line);
      rows += RowsOf(line);
    }
    rows = 0;
    for (std::uint64_t line = top_.line; line-- > ring_.First() && rows < extraRows;) {
      settle(line);
      rows += RowsOf(line);
    }
  }
  if (lowest != UINT64_MAX) Rebase(Block(lowest) + 1);
}

// Walks down from settleCursor_, which stays where it stopped, so the next call goes on from
// there. The clock is read once in 64 lines, so even a budget of zero looks at up to 64.
bool TerminalModel::SettleRows(std::chrono::nanoseconds budget) {
  if (unsettled_ == 0) return true;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + budget;
  std::uint64_t lowest = UINT64_MAX;
  settleCursor_ = std::min(settleCursor_, ring_.End());
  for (int looked = 0; unsettled_ > 0 && settleCursor_ > ring_.First(); ++looked) {
    if (Settle(--settleCursor_)) lowest = settleCursor_;
    if (looked % 64 == 63 && Clock::now() >= deadline) break;
  }
  if (lowest != UINT64_MAX) Rebase(Block(lowest) + 1);
  return unsettled_ == 0;
}

bool TerminalModel::SetLook(const LineLook& look) {
  LineLook wanted = look;
  // At least one column, since the row counts divide by the width.
  wanted.columns = std::max(wanted.columns, 1);
  if (wanted == look_) return false;
  const bool restyle = wanted.interpretSequences != look_.interpretSequences || wanted.encoding != look_.encoding;
  // Taken while the old look and its counts still hold; afterwards the same row index would mean
  // another place.
  const RowPlace top = Top();
  look_ = wanted;
  unsettled_ = 0;
  totalRows_ = 0;
  const auto width = static_cast<std::uint32_t>(look_.columns);
  if (!ring_.Empty()) {
    // One pass over every line, the slots walked in order, counting each
    // block's rows as it goes.
    const std::size_t capacity = ring_.Capacity();
    std::size_t slot = ring_.First() % capacity;
    std::uint64_t blockRows = 0;
    for (std::uint64_t line = ring_.First(); line < ring_.End(); ++line) {
      LineLayout& layout = layouts_[slot];
      layout.flags &= static_cast<std::uint8_t>(~kRowsAtLeast);
      if (restyle) {
        // What the line shows changes: read it again.
        Measure(line);
      } else if ((layout.flags & kWide) == 0 && (!look_.wrap || layout.columns <= width)) {
        // The common case touches neither the text nor the wide map: the stored character count
        // alone shows that the line is one row.
        layout.rows = 1;
      } else if (!look_.wrap || ColumnsOf(line) <= width) {
        SetWidth(line, ColumnsOf(line), 1);
      } else {
        // At least the rows its width needs; cut when it is needed.
        const std::uint32_t columns = ColumnsOf(line);
        SetWidth(line, columns, columns / width + (columns % width != 0 ? 1 : 0));
        layout.flags |= kRowsAtLeast;
        ++unsettled_;
      }
      blockRows += (layout.flags & kWide) != 0 ? wide_.at(line).rows : layout.rows;
      if ((line + 1) % kBlockLines == 0 || line + 1 == ring_.End()) {
        BlockRows(Block(line)) = blockRows;
        totalRows_ += blockRows;
        blockRows = 0;
      }
      slot = slot + 1 == capacity ? 0 : slot + 1;
    }
    // With all blocks counted afresh, the row numbering starts again at the oldest line held, and
    // Rebase sums the rest.
    RowBase(Block(ring_.First())) = 0;
    Rebase(Block(ring_.First()) + 1);
  }
  settleCursor_ = ring_.End();
  // A window that stood keeps its top line in view.
  if (!following_) top_ = {top.line, std::min(top.row, ring_.Holds(top.line) ? RowsOf(top.line) - 1 : 0)};
  SettleWindow();
  return true;
}

// Bases go on counting rows already let go, so the oldest block's base is taken off: with 3 rows
// gone, a line with 10 rows before it has index 7.
std::uint64_t TerminalModel::RowIndex(RowPlace place) const {
  if (ring_.Empty()) return 0;
  return RowsBefore(place.line) - RowBase(Block(ring_.First())) + place.row;
}

RowPlace TerminalModel::PlaceOfRow(std::uint64_t index) const {
  if (ring_.Empty()) return {};
  const std::uint64_t wanted = RowBase(Block(ring_.First())) + index;
  // The last block whose first row is at or before the wanted one.
  std::uint64_t low = Block(ring_.First());
  std::uint64_t high = Block(ring_.End() - 1) + 1;
  // Halves the blocks until one is left. With bases 0, 300 and 560, row 310 ends in the second
  // block, and the walk below starts there at row 300.
  while (high - low > 1) {
    std::uint64_t middle = low + (high - low) / 2;
    if (RowBase(middle) <= wanted) {
      low = middle;
    } else {
      high = middle;
    }
  }
  std::uint64_t row = RowBase(low);
  const std::uint64_t end = std::min((low + 1) * kBlockLines, ring_.End());
  for (std::uint64_t line = std::max(low * kBlockLines, ring_.First()); line < end; ++line) {
    const std::uint32_t rows = RowsOf(line);
    // The last line of the block takes whatever is left, so an index past the end gives the last
    // row of the newest line.
    if (wanted < row + rows || line + 1 == end) {
      return {line, static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted - row, rows - 1))};
    }
    row += rows;
  }
  return {ring_.End() - 1, 0};
}

void TerminalModel::SetRowsShown(std::size_t rows) {
  rowsShown_ = std::max<std::size_t>(rows, 1);
  SettleWindow();
}

std::uint64_t TerminalModel::MaxTopIndex() const {
  std::uint64_t total = TotalRows();
  return total > rowsShown_ ? total - rowsShown_ : 0;
}

std::uint64_t TerminalModel::TopIndex() const {
  if (following_ || ring_.Empty()) return MaxTopIndex();
  return std::min(RowIndex(top_), MaxTopIndex());
}

void TerminalModel::ScrollTo(std::uint64_t index) {
  // Judged by the counts before the settling below, which may raise the total; once following, the
  // window stays at the newest row all the same.
  following_ = index >= MaxTopIndex();
  if (!following_) top_ = PlaceOfRow(index);
  SettleWindow();
}

void TerminalModel::FollowNewest() {
  following_ = true;
  SettleWindow();
}

void TerminalModel::Reveal(std::uint64_t line, std::size_t column) {
  if (!ring_.Holds(line)) return;
  // Cut first, because the row that holds the column and the line's place in the window both
  // depend on where its rows really end.
  if (Settle(line)) Rebase(Block(line) + 1);
  std::uint32_t row = 0;
  if (RowsOf(line) > 1) {
    StyleRows(line, scratch_);
    for (std::uint32_t i = 0; i < scratch_.rows.size(); ++i) {
      // The last row starting at or before the column wins: with rows starting at 0, 80 and 160,
      // column 100 is in row 1.
      if (scratch_.rows[i].column <= column) row = i;
    }
  }
  std::uint64_t index = RowIndex({line, row});
  std::uint64_t top = TopIndex();
  if (index >= top && index < top + rowsShown_) return;
  const bool readingBack = !following_;
  // With 24 rows shown, row 50 puts the top at 42; rows too near the start put it at 0.
  ScrollTo(index > rowsShown_ / 3 ? index - rowsShown_ / 3 : 0);
  // A window read back stays read back, even at the newest rows: a find that
  // shows a new line on the way to an older one has not joined the player's
  // reading to the newest line.
  if (readingBack && following_) {
    following_ = false;
    top_ = PlaceOfRow(MaxTopIndex());
  }
}

}  // namespace kelda
