#include "terminal/TerminalModel.h"

#include <algorithm>

#include "terminal/TerminalColours.h"

namespace kelda {

namespace {

LineDefaults DefaultsOf(std::string_view kind) { return {DarkKindColour(kind), kDarkBackground, true}; }

}  // namespace

TerminalModel::TerminalModel(std::size_t capacity) : ring_(capacity) {}

std::uint64_t TerminalModel::Push(std::string_view text, std::string_view kind, bool gameLine) {
  TextAttributes start = gameLine ? game_ : TextAttributes{};
  std::uint64_t line = ring_.End();
  bool filling = ring_.Size() < ring_.Capacity();
  std::uint64_t rowsBefore = ring_.Empty() ? 0 : Layout(line - 1).rowsBefore + Layout(line - 1).rows;
  ring_.Push(text, kind, start);
  if (filling) layouts_.emplace_back();
  // The line is read once here for where the game's attributes stand after
  // it; the runs are kept, since the newest line is drawn next.
  TextAttributes end = StyleLine(ring_.At(line).text, start, DefaultsOf(kind), runs_);
  styled_ = line;
  if (gameLine) game_ = end;
  Layout(line).rowsBefore = rowsBefore;
  Measure(line, true);
  if (!following_ && !ring_.Holds(top_.line)) top_ = {ring_.First(), 0};
  return line;
}

void TerminalModel::ReplaceGameLine(std::uint64_t line, std::string_view text, std::string_view kind) {
  ring_.Replace(line, text, kind);
  const LineRing::Line& stored = ring_.At(line);
  // No game line follows it: where its attributes end, the next one starts.
  game_ = StyleLine(stored.text, stored.start, DefaultsOf(kind), runs_);
  styled_ = line;
  Measure(line, true);
  for (std::uint64_t next = line + 1; next < ring_.End(); ++next) {
    Layout(next).rowsBefore = Layout(next - 1).rowsBefore + Layout(next - 1).rows;
  }
  if (!following_ && top_.line == line) top_.row = std::min(top_.row, RowsOf(line) - 1);
}

void TerminalModel::StyleRuns(std::uint64_t line) {
  if (styled_ == line) return;
  const LineRing::Line& stored = ring_.At(line);
  StyleLine(stored.text, stored.start, DefaultsOf(stored.kind), runs_);
  styled_ = line;
}

void TerminalModel::StyleRows(std::uint64_t line, WrappedLine& out) {
  const LineRing::Line& stored = ring_.At(line);
  const LineLayout& layout = Layout(line);
  std::vector<StyledRun> plain;
  std::span<const StyledRun> runs;
  if (look_.interpretSequences) {
    StyleRuns(line);
    runs = runs_;
  } else {
    // Shown as it came, escapes and all, in the colour of its kind.
    LineDefaults defaults = DefaultsOf(stored.kind);
    if (!stored.text.empty()) plain.push_back({stored.text, defaults.fore, defaults.back});
    runs = plain;
  }
  if (look_.wrap && layout.columns > static_cast<std::uint32_t>(look_.columns)) {
    WrapRuns(runs, look_.columns, layout.coding, out);
    return;
  }
  out.pieces.assign(runs.begin(), runs.end());
  out.rows.assign(1, {0, static_cast<std::uint32_t>(runs.size()), 0, layout.columns});
}

void TerminalModel::Measure(std::uint64_t line, bool restyle) {
  LineLayout& layout = Layout(line);
  const std::string& text = ring_.At(line).text;
  if (restyle) {
    layout.coding = CodingOfLine(look_.encoding, text);
    std::size_t columns = 0;
    if (look_.interpretSequences) {
      StyleRuns(line);
      for (const StyledRun& run : runs_) columns += CharCount(run.text, layout.coding);
    } else {
      columns = CharCount(text, layout.coding);
    }
    layout.columns = static_cast<std::uint32_t>(columns);
  }
  layout.rows = CountRows(line);
}

std::uint32_t TerminalModel::CountRows(std::uint64_t line) {
  const LineLayout& layout = Layout(line);
  // Most lines fit the width: no need to cut them to know it.
  if (!look_.wrap || layout.columns <= static_cast<std::uint32_t>(look_.columns)) return 1;
  StyleRows(line, scratch_);
  return static_cast<std::uint32_t>(scratch_.rows.size());
}

bool TerminalModel::SetLook(const LineLook& look) {
  LineLook wanted = look;
  wanted.columns = std::max(wanted.columns, 1);
  if (wanted == look_) return false;
  bool restyle = wanted.interpretSequences != look_.interpretSequences || wanted.encoding != look_.encoding;
  RowPlace top = Top();
  look_ = wanted;
  std::uint64_t rowsBefore = ring_.Empty() ? 0 : Layout(ring_.First()).rowsBefore;
  for (std::uint64_t line = ring_.First(); line < ring_.End(); ++line) {
    Measure(line, restyle);
    Layout(line).rowsBefore = rowsBefore;
    rowsBefore += Layout(line).rows;
  }
  // A window that stood keeps its top line in view.
  if (!following_) top_ = {top.line, std::min(top.row, ring_.Holds(top.line) ? RowsOf(top.line) - 1 : 0)};
  return true;
}

std::uint64_t TerminalModel::TotalRows() const {
  if (ring_.Empty()) return 0;
  const LineLayout& newest = Layout(ring_.End() - 1);
  return newest.rowsBefore + newest.rows - Layout(ring_.First()).rowsBefore;
}

std::uint64_t TerminalModel::RowIndex(RowPlace place) const {
  if (ring_.Empty()) return 0;
  return Layout(place.line).rowsBefore - Layout(ring_.First()).rowsBefore + place.row;
}

RowPlace TerminalModel::PlaceOfRow(std::uint64_t index) const {
  if (ring_.Empty()) return {};
  const std::uint64_t wanted = Layout(ring_.First()).rowsBefore + index;
  // The last line whose first row is at or before the wanted one.
  std::uint64_t low = ring_.First();
  std::uint64_t high = ring_.End();
  while (high - low > 1) {
    std::uint64_t middle = low + (high - low) / 2;
    if (Layout(middle).rowsBefore <= wanted) {
      low = middle;
    } else {
      high = middle;
    }
  }
  std::uint64_t row = std::min<std::uint64_t>(wanted - Layout(low).rowsBefore, RowsOf(low) - 1);
  return {low, static_cast<std::uint32_t>(row)};
}

void TerminalModel::SetRowsShown(std::size_t rows) { rowsShown_ = std::max<std::size_t>(rows, 1); }

std::uint64_t TerminalModel::MaxTopIndex() const {
  std::uint64_t total = TotalRows();
  return total > rowsShown_ ? total - rowsShown_ : 0;
}

std::uint64_t TerminalModel::TopIndex() const {
  if (following_ || ring_.Empty()) return MaxTopIndex();
  return std::min(RowIndex(top_), MaxTopIndex());
}

void TerminalModel::ScrollTo(std::uint64_t index) {
  following_ = index >= MaxTopIndex();
  if (!following_) top_ = PlaceOfRow(index);
}

void TerminalModel::Reveal(std::uint64_t line, std::size_t column) {
  if (!ring_.Holds(line)) return;
  std::uint32_t row = 0;
  if (RowsOf(line) > 1) {
    StyleRows(line, scratch_);
    for (std::uint32_t i = 0; i < scratch_.rows.size(); ++i) {
      if (scratch_.rows[i].column <= column) row = i;
    }
  }
  std::uint64_t index = RowIndex({line, row});
  std::uint64_t top = TopIndex();
  if (index >= top && index < top + rowsShown_) return;
  ScrollTo(index > rowsShown_ / 3 ? index - rowsShown_ / 3 : 0);
}

}  // namespace kelda
