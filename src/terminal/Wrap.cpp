#include "terminal/Wrap.h"

#include <algorithm>

namespace kelda {

namespace {

// A place between characters: byte `byte` of run `run`, and its column.
// Characters never span two runs: the bytes between runs were escapes or
// control characters, which no character holds.
struct Place {
  std::size_t run = 0;
  std::size_t byte = 0;
  std::uint32_t column = 0;
};

class RowCutter {
 public:
  RowCutter(std::span<const StyledRun> runs, TextCoding coding, WrappedLine& out)
      : runs_(runs), coding_(coding), out_(out) {}

  // The same place, moved past the ends of runs, so that it stands on a
  // character unless the line is done.
  Place Settled(Place p) const {
    while (p.run < runs_.size() && p.byte >= runs_[p.run].text.size()) p = {p.run + 1, 0, p.column};
    return p;
  }
  bool AtEnd(const Place& p) const { return p.run >= runs_.size(); }
  bool BlankAt(const Place& p) const { return runs_[p.run].text[p.byte] == ' '; }

  // Steps from `p` over characters until `limit` columns are passed or the
  // line ends; `lastBlank` becomes the last blank seen at column `fromColumn`
  // or later.
  Place Walk(Place p, std::uint32_t limit, std::uint32_t fromColumn, Place& lastBlank, bool& sawBlank) const {
    while (p.run < runs_.size() && p.column < limit) {
      std::string_view text = runs_[p.run].text;
      while (p.byte < text.size() && p.column < limit) {
        if (text[p.byte] == ' ' && p.column >= fromColumn) {
          lastBlank = p;
          sawBlank = true;
        }
        p.byte += DecodeChar(text, p.byte, coding_).length;
        ++p.column;
      }
      p = Settled(p);
    }
    return p;
  }

  Place SkipBlanks(Place p) const {
    while (!AtEnd(p) && BlankAt(p)) p = Settled({p.run, p.byte + 1, p.column + 1});
    return p;
  }

  void EmitRow(const Place& from, const Place& to) {
    WrappedRow row;
    row.firstPiece = static_cast<std::uint32_t>(out_.pieces.size());
    row.column = from.column;
    row.columns = to.column - from.column;
    for (std::size_t r = from.run; r < runs_.size() && r <= to.run; ++r) {
      std::size_t begin = r == from.run ? from.byte : 0;
      std::size_t end = r == to.run ? to.byte : runs_[r].text.size();
      if (end <= begin) continue;
      StyledRun piece = runs_[r];
      piece.text = piece.text.substr(begin, end - begin);
      out_.pieces.push_back(piece);
    }
    row.pieceCount = static_cast<std::uint32_t>(out_.pieces.size()) - row.firstPiece;
    out_.rows.push_back(row);
  }

 private:
  std::span<const StyledRun> runs_;
  TextCoding coding_;
  WrappedLine& out_;
};

std::size_t ColumnCount(std::span<const StyledRun> runs, TextCoding coding) {
  std::size_t columns = 0;
  for (const StyledRun& run : runs) columns += CharCount(run.text, coding);
  return columns;
}

}  // namespace

void WrapRuns(std::span<const StyledRun> runs, int width, TextCoding coding, WrappedLine& out) {
  out.pieces.clear();
  out.rows.clear();
  const auto columns = static_cast<std::uint32_t>(std::max(width, 1));
  std::size_t total = ColumnCount(runs, coding);
  if (total <= columns) {
    // Most lines fit: one row of the runs as they are.
    out.pieces.assign(runs.begin(), runs.end());
    out.rows.push_back({0, static_cast<std::uint32_t>(runs.size()), 0, static_cast<std::uint32_t>(total)});
    return;
  }

  RowCutter cutter(runs, coding, out);
  // A blank this far into a row or further makes a good end for it.
  const std::uint32_t nearEdge = columns - columns / 4;
  Place start = cutter.Settled({});
  while (!cutter.AtEnd(start)) {
    Place lastBlank;
    bool sawBlank = false;
    Place edge = cutter.Walk(start, start.column + columns, start.column + nearEdge, lastBlank, sawBlank);
    if (cutter.AtEnd(edge)) {
      cutter.EmitRow(start, edge);
      break;
    }
    if (cutter.BlankAt(edge)) {
      // The blank just past the edge: the row is full and ends there.
      cutter.EmitRow(start, edge);
      start = cutter.SkipBlanks(edge);
    } else if (sawBlank) {
      cutter.EmitRow(start, lastBlank);
      start = cutter.SkipBlanks(lastBlank);
    } else {
      cutter.EmitRow(start, edge);
      start = edge;
    }
  }
}

}  // namespace kelda
