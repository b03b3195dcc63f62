#pragma once
// The terminal surface `terminalSurface`: the widget that paints what the
// terminal has drawn (SurfaceRuns) and turns the mouse into places for the
// selection. The paint event lays the runs out; a row's layout is kept
// until the row changes.

#include <QColor>
#include <QStaticText>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Colour.h"
#include "terminal/Find.h"
#include "terminal/SurfaceRuns.h"

class QPainter;

namespace kelda {

class TerminalSurface : public QWidget {
  Q_OBJECT

 public:
  using Run = SurfaceRuns::Run;
  using RowTag = SurfaceRuns::RowTag;
  // A stretch of lines' text painted with a background of its own: the
  // selection, a find match.
  struct Highlight {
    LinePlace from;
    LinePlace to;  // one past the last character
    Colour colour = 0;
  };

  TerminalSurface(SurfaceRuns& runs, QWidget* parent = nullptr);
  ~TerminalSurface() override;

  const SurfaceRuns& Drawn() const { return runs_; }

  // Repaint from what is kept: at once, or once at the end of a batch.
  void Refresh();
  // How many times the surface has been painted, and the generation the last
  // paint showed (for the burst measure).
  std::uint64_t PaintCount() const { return paintCount_; }
  std::uint64_t PaintedGeneration() const { return paintedGeneration_; }

  // What the mouse selects (in the terms of the rows' tags) and the find
  // match; painted over the text's own background.
  void SetHighlights(std::vector<Highlight> highlights);
  const std::vector<Highlight>& Highlights() const { return highlights_; }
  // The place of the character boundary nearest to `point`, in the terms of
  // the rows' tags, as the surface was last painted; none over no line.
  std::optional<LinePlace> PlaceAt(QPoint point) const;
  // How many rows of the surface's font fit its height (at least 1), and
  // how many characters its width.
  int RowsThatFit() const;
  int ColumnsThatFit() const;
  // The height of one row of the surface's font.
  int RowHeight() const;

  // While set, the surface keeps the focus it gets (the keyboard reads the
  // terminal); otherwise the focus goes on to the command line.
  bool keepsFocus = false;
  // Keys pressed while the surface has the focus go here.
  std::function<bool(QKeyEvent* event)> onKey;
  // The mouse: a press starts a selection at a place, a drag extends it,
  // and the release ends it.
  std::function<void(LinePlace place, bool extend)> onSelect;
  std::function<void()> onSelectEnd;
  // Whether the left button is down on the surface, a selection being dragged.
  bool Dragging() const { return dragging_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 signals:
  void gotFocus();

 private:
  using StoredRun = SurfaceRuns::StoredRun;

  bool dragging_ = false;

  // One visual row laid out for painting, kept until the row changes.
  struct PaintedRun {
    QStaticText text;
    QColor pen;
    QColor back;  // invalid: the surface's own
    int font = 0;  // index into the paint's fonts
    int x = 0;
    int width = 0;
    int ascent = 0;
  };
  struct RowLayout {
    std::vector<PaintedRun> runs;
    int height = 0;
    int ascent = 0;
    int charWidth = 1;
    std::uint32_t columns = 0;  // characters in the row
    std::uint64_t lastPaint = 0;
  };
  // Where each row was painted, for the mouse.
  struct PaintedRow {
    int top = 0;
    int height = 0;
    int charWidth = 1;
    std::uint32_t columns = 0;
    RowTag tag;
  };

  void Measure() const;
  void PaintHighlights(QPainter& painter, const PaintedRow& row);
  const RowLayout& LayOutRow(std::size_t first, std::size_t end);

  SurfaceRuns& runs_;
  std::vector<Highlight> highlights_;
  std::vector<PaintedRow> paintedRows_;
  // The size of one character of the font, measured once per font.
  mutable std::uint64_t measuredFont_ = UINT64_MAX;
  mutable int rowHeight_ = 0;
  mutable int charWidth_ = 0;
  std::uint64_t paintCount_ = 0;
  std::uint64_t paintedGeneration_ = 0;

  // Every font the paint has met, and the rows it has laid out, found again
  // by what they show.
  std::vector<SurfaceFont> paintFonts_;
  std::vector<QFont> qfonts_;
  std::vector<QFontMetrics> metrics_;
  std::vector<std::uint32_t> fontMap_;  // fonts_ index -> paintFonts_ index
  std::unordered_map<std::string, RowLayout> rows_;
  std::string rowKey_;
  bool rowsShowControls_ = false;  // how the rows kept were laid out
};

}  // namespace kelda
