/*
 * Paints the stored terminal runs as rows of text and turns mouse positions back into a line and
 * column. A paint maps the fonts, splits the runs at line breaks, fetches or builds each row's
 * layout, then draws run backgrounds, highlights and text in that order. It also records where
 * each row landed, and the mouse handlers answer from that record, so a place refers to the last
 * paint even if the runs have changed since. Layouts are cached by content and hold indexes into
 * the paint's font lists, so the two must be dropped together.
 */
#include "ui/TerminalSurface.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "platform/TextRules.h"
#include "ui/Latin1.h"

namespace kelda {

namespace {

QFont MakeQFont(const SurfaceFont& font) {
  QFont qfont(ToQt(font.name));
  qfont.setStyleHint(QFont::TypeWriter);
  qfont.setPointSizeF(font.size > 0 ? font.size : 9.75);
  qfont.setBold(font.bold);
  qfont.setItalic(font.italic);
  qfont.setUnderline(font.underline);
  qfont.setStrikeOut(font.strikethru);
  return qfont;
}

// The width of one character of a monospace font.
int CharWidth(const QFontMetrics& metrics) { return std::max(1, metrics.horizontalAdvance(QLatin1Char('M'))); }

// The characters a run shows; with `controls`, control characters become
// their pictures (one character each, so columns stay as counted).
QString Shown(std::string_view text, TextCoding coding, bool controls) {
  QString shown = ToQt(text, coding);
  if (!controls) return shown;
  for (QChar& c : shown) {
    char16_t code = c.unicode();
    if (code == '\t') {
      c = QChar(u' ');
    } else if (code < 0x20) {
      // The pictures lie in the order of the codes: escape, 0x1B, becomes U+241B. Delete falls
      // outside that row and has its own case below.
      c = QChar(static_cast<char16_t>(0x2400 + code));
    } else if (code == 0x7F) {
      c = QChar(u'\u2421');
    }
  }
  return shown;
}

}  // namespace

TerminalSurface::TerminalSurface(SurfaceRuns& runs, QWidget* parent) : QWidget(parent), runs_(runs) {
  // Qt no longer erases the widget before a paint, so paintEvent must fill the whole rectangle
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  runs_.onChanged = [this] { update(); };
}

// The callback holds `this`, and the runs outlive the widget, so a later change would otherwise
// call into a destroyed object.
TerminalSurface::~TerminalSurface() { runs_.onChanged = nullptr; }

void TerminalSurface::Refresh() {
  if (runs_.Batched()) {
    runs_.Changed();
  } else {
    repaint();
  }
}

void TerminalSurface::SetHighlights(std::vector<Highlight> highlights) {
  highlights_ = std::move(highlights);
  runs_.Changed();
}

namespace {

// Rows laid out and no longer on screen are forgotten beyond this many.
constexpr std::size_t kKeptRows = 256;
// Fonts seen by the paint beyond this many start the paint's caches afresh.
constexpr std::size_t kKeptFonts = 64;

// Copies the value's raw bytes, so use it only with types without padding; padding bytes could
// make equal rows get different keys.
template <typename T>
void AppendBytes(std::string& key, T value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

}  // namespace

// Lays out the runs in [first, end), where `end` is the line break or the end of the runs.
// fontMap_ must already be filled for this paint. The reference stays good while other rows are
// added, since an unordered_map does not move its elements; paintEvent drops rows only after its
// drawing loop.
const TerminalSurface::RowLayout& TerminalSurface::LayOutRow(std::size_t first, std::size_t end) {
  // The row is found by what it shows: its runs' fonts, colours and text.
  // Text past the right edge is never seen, so only what can fit counts.
  std::size_t budget = static_cast<std::size_t>(std::max(width(), 0)) / 2 + 2;
  rowKey_.clear();
  const std::vector<StoredRun>& stored = runs_.Stored();
  const std::string_view arena = runs_.Arena();
  for (std::size_t i = first; i < end; ++i) {
    const StoredRun& run = stored[i];
    // At a width of 800 the budget starts at 402: runs of 300 and 200 bytes count for 300 and 102,
    // and later ones for 0.
    std::size_t length = std::min<std::size_t>(run.length, budget);
    budget -= length;
    // The paint's own font index goes into the key, because run.font can mean another font after a
    // clear.
    AppendBytes(rowKey_, fontMap_[run.font]);
    AppendBytes(rowKey_, run.fore);
    AppendBytes(rowKey_, run.ownBack ? run.back : UINT32_MAX);
    AppendBytes(rowKey_, run.coding);
    AppendBytes(rowKey_, static_cast<std::uint32_t>(length));
    rowKey_.append(arena.substr(run.offset, length));
  }
  // An empty row takes its height from the font of its line break.
  std::uint32_t breakFont = end < stored.size() ? fontMap_[stored[end].font] : UINT32_MAX;
  AppendBytes(rowKey_, breakFont);

  auto [found, added] = rows_.try_emplace(rowKey_);
  RowLayout& row = found->second;
  // Reused rows are stamped too; the clean-up at the end of the paint drops those without the
  // current count.
  row.lastPaint = paintCount_;
  if (!added) return row;

  int x = 0;
  // The budget starts again from the same value, so the text laid out is exactly the text in the
  // key.
  budget = static_cast<std::size_t>(std::max(width(), 0)) / 2 + 2;
  for (std::size_t i = first; i < end; ++i) {
    const StoredRun& run = stored[i];
    const std::uint32_t font = fontMap_[run.font];
    const QFontMetrics& metrics = metrics_[font];
    // Height and ascent are taken before empty runs are skipped, so a run without visible text can
    // still make the row taller.
    row.height = std::max(row.height, metrics.height());
    row.ascent = std::max(row.ascent, metrics.ascent());
    if (row.runs.empty()) row.charWidth = CharWidth(metrics);
    std::size_t length = std::min<std::size_t>(run.length, budget);
    budget -= length;
    if (length == 0) continue;
    QString text = Shown(arena.substr(run.offset, length), run.coding, runs_.ShowControls());
    PaintedRun painted;
    painted.text.setTextFormat(Qt::PlainText);
    painted.text.setText(text);
    painted.text.prepare(QTransform(), qfonts_[font]);
    painted.pen = QColor(static_cast<QRgb>(run.fore));
    if (run.ownBack) painted.back = QColor(static_cast<QRgb>(run.back));
    painted.font = static_cast<int>(font);
    painted.x = x;
    painted.width = metrics.horizontalAdvance(text);
    painted.ascent = metrics.ascent();
    x += painted.width;
    row.columns += static_cast<std::uint32_t>(CharCount(arena.substr(run.offset, length), run.coding));
    row.runs.push_back(std::move(painted));
  }
  if (breakFont != UINT32_MAX) {
    if (row.height == 0) row.height = metrics_[breakFont].height();
    if (row.runs.empty()) row.charWidth = CharWidth(metrics_[breakFont]);
  }
  return row;
}

void TerminalSurface::paintEvent(QPaintEvent*) {
  // The hook runs before the generation, fonts and runs are read, so what it changes in them shows
  // in this paint.
  if (runs_.beforePaint) runs_.beforePaint();
  runs_.Painted();
  ++paintCount_;
  paintedGeneration_ = runs_.Generation();
  QPainter painter(this);
  painter.fillRect(rect(), QColor(static_cast<QRgb>(runs_.BackColour())));
  // Control characters shown as pictures or not: every row looks otherwise.
  if (runs_.ShowControls() != rowsShowControls_) {
    // The key does not say how control characters are shown, so the old layouts would still be
    // found.
    rows_.clear();
    rowsShowControls_ = runs_.ShowControls();
  }
  const std::vector<SurfaceFont>& fonts = runs_.Fonts();
  const std::vector<StoredRun>& stored = runs_.Stored();
  const std::vector<RowTag>& rowTags = runs_.RowTags();

  // The paint keeps every font it has met, so that a row laid out before a
  // clear is found again after it; fonts_ numbers them afresh at each clear.
  if (paintFonts_.size() + fonts.size() > kKeptFonts) {
    // Rows hold indexes into these lists, so all four go together. The test adds both counts
    // without looking for shared fonts: 40 known and 25 in use make 65 and start afresh.
    paintFonts_.clear();
    qfonts_.clear();
    metrics_.clear();
    rows_.clear();
  }
  fontMap_.resize(fonts.size());
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    auto known = std::find(paintFonts_.begin(), paintFonts_.end(), fonts[i]);
    if (known == paintFonts_.end()) {
      // The three lists grow in step, so one index serves for the font, its QFont and its metrics.
      paintFonts_.push_back(fonts[i]);
      qfonts_.push_back(MakeQFont(fonts[i]));
      metrics_.emplace_back(qfonts_.back());
      known = paintFonts_.end() - 1;
    }
    fontMap_[i] = static_cast<std::uint32_t>(known - paintFonts_.begin());
  }

  int y = 0;
  int lastFont = -1;
  std::size_t lineStart = 0;
  std::size_t rowIndex = 0;
  paintedRows_.clear();
  // Only the rows on screen are laid out; each is laid out once and kept.
  while (lineStart < stored.size() && y < height()) {
    // Two line breaks in a row leave lineEnd equal to lineStart, which gives an empty row.
    std::size_t lineEnd = lineStart;
    while (lineEnd < stored.size() && !stored[lineEnd].lineBreak) ++lineEnd;
    const RowLayout& row = LayOutRow(lineStart, lineEnd);
    PaintedRow painted{y, row.height, row.charWidth, row.columns,
                       rowIndex < rowTags.size() ? rowTags[rowIndex] : RowTag{}};
    paintedRows_.push_back(painted);
    // All backgrounds are filled before any text, so a run's background cannot cover the overhang
    // of its neighbour's letters, and highlights fit between the two.
    for (const PaintedRun& run : row.runs) {
      if (run.back.isValid()) painter.fillRect(run.x, y, run.width, row.height, run.back);
    }
    if (!highlights_.empty()) PaintHighlights(painter, painted);
    for (const PaintedRun& run : row.runs) {
      if (run.x >= width()) break;
      if (run.font != lastFont) {
        painter.setFont(qfonts_[static_cast<std::size_t>(run.font)]);
        lastFont = run.font;
      }
      painter.setPen(run.pen);
      // Static text is placed by its top, so smaller fonts are lowered to share a baseline: with a
      // row ascent of 15 and a run ascent of 12, the run starts 3 pixels down.
      painter.drawStaticText(run.x, y + row.ascent - run.ascent, run.text);
    }
    y += row.height;
    lineStart = lineEnd + 1;
    ++rowIndex;
  }

  // Rows used in this paint stay even if they alone exceed the limit.
  if (rows_.size() > kKeptRows) {
    for (auto it = rows_.begin(); it != rows_.end();) {
      it = it->second.lastPaint == paintCount_ ? std::next(it) : rows_.erase(it);
    }
  }
}

void TerminalSurface::PaintHighlights(QPainter& painter, const PaintedRow& row) {
  if (row.tag.line == SurfaceRuns::kNoLine) return;
  const std::size_t rowStart = row.tag.column;
  const std::size_t rowEnd = rowStart + row.columns;
  for (const Highlight& highlight : highlights_) {
    if (row.tag.line < highlight.from.line || row.tag.line > highlight.to.line) continue;
    // The range is cut to this row's part of the line. For a row of 40 characters from column 80,
    // a highlight from 90 to 200 on that line covers 90 to 120, drawn from the 10th character
    // width on.
    std::size_t from = row.tag.line == highlight.from.line ? std::max(highlight.from.column, rowStart) : rowStart;
    std::size_t to = row.tag.line == highlight.to.line ? std::min(highlight.to.column, rowEnd) : rowEnd;
    // A selection that goes on to a later line covers the rest of the row.
    bool toRowEnd = row.tag.line < highlight.to.line;
    // An empty row inside a selection of several lines has from equal to to, yet still gets its
    // half-character mark.
    if (from > to || (from == to && !toRowEnd)) continue;
    int left = static_cast<int>(from - rowStart) * row.charWidth;
    // The line end a selection goes past shows as a little more than the text.
    int right = static_cast<int>(to - rowStart) * row.charWidth + (toRowEnd ? row.charWidth / 2 : 0);
    painter.fillRect(left, row.top, right - left, row.height, QColor(static_cast<QRgb>(highlight.colour)));
  }
}

// Takes the first row whose bottom lies below the point, so a point above the text counts as in
// the first row and one below it as in the last.
std::optional<LinePlace> TerminalSurface::PlaceAt(QPoint point) const {
  if (paintedRows_.empty()) return std::nullopt;
  const PaintedRow* found = &paintedRows_.back();
  for (const PaintedRow& row : paintedRows_) {
    if (point.y() < row.top + row.height) {
      found = &row;
      break;
    }
  }
  if (found->tag.line == SurfaceRuns::kNoLine) return std::nullopt;
  // Half a character is added to round to the nearest boundary: at 8 pixels a character, x = 11
  // gives column 1 and x = 12 gives column 2.
  int column = (std::max(point.x(), 0) + found->charWidth / 2) / found->charWidth;
  column = std::min(column, static_cast<int>(found->columns));
  // Below the last row: the end of it.
  if (point.y() >= found->top + found->height) column = static_cast<int>(found->columns);
  return LinePlace{found->tag.line, found->tag.column + static_cast<std::size_t>(column)};
}

void TerminalSurface::Measure() const {
  // The starting value UINT64_MAX makes the first call measure; after that only a new font
  // generation does.
  if (measuredFont_ == runs_.FontGeneration()) return;
  measuredFont_ = runs_.FontGeneration();
  QFontMetrics metrics(MakeQFont(runs_.Font()));
  // Both sizes are kept at 1 or more because the callers divide by them.
  rowHeight_ = std::max(1, metrics.height());
  charWidth_ = CharWidth(metrics);
}

int TerminalSurface::RowsThatFit() const {
  Measure();
  return std::max(1, height() / rowHeight_);
}

int TerminalSurface::RowHeight() const {
  Measure();
  return rowHeight_;
}

int TerminalSurface::ColumnsThatFit() const {
  Measure();
  return std::max(1, width() / charWidth_);
}

void TerminalSurface::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton || !onSelect) return;
  // Set even when the press hits no line, so the release still reports the end of the drag.
  dragging_ = true;
  std::optional<LinePlace> place = PlaceAt(event->position().toPoint());
  if (place) onSelect(*place, (event->modifiers() & Qt::ShiftModifier) != 0);
}

void TerminalSurface::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  // A move event names no button of its own, so the buttons held down are tested instead.
  if (!(event->buttons() & Qt::LeftButton) || !onSelect) return;
  std::optional<LinePlace> place = PlaceAt(event->position().toPoint());
  if (place) onSelect(*place, true);
}

void TerminalSurface::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !dragging_) return;
  // Cleared before the callback, so Dragging() is already false inside it.
  dragging_ = false;
  if (onSelectEnd) onSelectEnd();
}

void TerminalSurface::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (!keepsFocus) emit gotFocus();
}

void TerminalSurface::keyPressEvent(QKeyEvent* event) {
  if (onKey && onKey(event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace kelda
