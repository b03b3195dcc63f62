#include "terminal/TerminalSurface.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "platform/Latin1.h"
#include "platform/TextRules.h"

namespace kelda {

TerminalSurface::TerminalSurface(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  font_.name = "DejaVu Sans Mono";
}

void TerminalSurface::Clear() {
  ++generation_;
  arena_.clear();
  runs_.clear();
  fonts_.clear();
  fontIndexValid_ = false;
  Changed();
}

void TerminalSurface::SetBackColour(Colour colour) {
  ++generation_;
  if (colour == back_) return;
  back_ = colour;
  Changed();
}

void TerminalSurface::SetFontName(const std::string& name) {
  font_.name = name;
  fontIndexValid_ = false;
  ++generation_;
}
void TerminalSurface::SetFontSize(double size) {
  font_.size = size;
  fontIndexValid_ = false;
  ++generation_;
}
void TerminalSurface::SetBold(bool on) {
  font_.bold = on;
  fontIndexValid_ = false;
  ++generation_;
}
void TerminalSurface::SetItalic(bool on) {
  font_.italic = on;
  fontIndexValid_ = false;
  ++generation_;
}
void TerminalSurface::SetUnderline(bool on) {
  font_.underline = on;
  fontIndexValid_ = false;
  ++generation_;
}
void TerminalSurface::SetStrikethru(bool on) {
  font_.strikethru = on;
  fontIndexValid_ = false;
  ++generation_;
}

std::uint32_t TerminalSurface::CurrentFontIndex() {
  if (!fontIndexValid_) {
    auto it = std::find(fonts_.begin(), fonts_.end(), font_);
    if (it == fonts_.end()) {
      fonts_.push_back(font_);
      it = fonts_.end() - 1;
    }
    fontIndex_ = static_cast<std::uint32_t>(it - fonts_.begin());
    fontIndexValid_ = true;
  }
  return fontIndex_;
}

void TerminalSurface::AppendText(std::string_view text) {
  if (text.empty()) return;
  StoredRun run;
  run.offset = static_cast<std::uint32_t>(arena_.size());
  run.length = static_cast<std::uint32_t>(text.size());
  run.fore = fore_;
  run.font = CurrentFontIndex();
  arena_.append(text);
  runs_.push_back(run);
}

void TerminalSurface::AppendBreak() {
  StoredRun run;
  run.offset = static_cast<std::uint32_t>(arena_.size());
  run.fore = fore_;
  run.font = CurrentFontIndex();
  run.lineBreak = true;
  runs_.push_back(run);
}

void TerminalSurface::DropFront(std::size_t count) {
  ++generation_;
  runs_.erase(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(std::min(count, runs_.size())));
  Changed();
}

void TerminalSurface::Draw(std::string_view text) {
  ++generation_;
  // Every drawn line passes here many times over (each new line redraws the
  // window), so line ends are found with memchr rather than a character loop.
  const char* data = text.data();
  const std::size_t size = text.size();
  auto next = [&](char wanted, std::size_t from) {
    const void* found = from < size ? std::memchr(data + from, wanted, size - from) : nullptr;
    return found == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(found) - data);
  };
  std::size_t start = 0;
  std::size_t cr = next(CR, 0);
  std::size_t lf = next(LF, 0);
  while (cr < size || lf < size) {
    std::size_t end = std::min(cr, lf);
    AppendText(text.substr(start, end - start));
    AppendBreak();
    // A CR LF pair is one line end.
    start = (end == cr && end + 1 < size && data[end + 1] == LF) ? end + 2 : end + 1;
    if (cr < start) cr = next(CR, start);
    if (lf < start) lf = next(LF, start);
  }
  AppendText(text.substr(start));
  Changed();
}

void TerminalSurface::DrawLine(std::string_view text) {
  Draw(text);
  AppendBreak();
}

void TerminalSurface::EndLine() {
  ++generation_;
  AppendBreak();
  Changed();
}

void TerminalSurface::Refresh() {
  if (batchDepth_ > 0) {
    Changed();
  } else {
    repaint();
  }
}

std::vector<TerminalSurface::Run> TerminalSurface::Runs() const {
  std::vector<Run> runs;
  runs.reserve(runs_.size());
  for (const StoredRun& stored : runs_) {
    runs.push_back({std::string_view(arena_).substr(stored.offset, stored.length), stored.fore,
                    &fonts_[stored.font], stored.lineBreak});
  }
  return runs;
}

std::string TerminalSurface::DrawnText() const {
  std::string text;
  for (const StoredRun& stored : runs_) {
    if (stored.lineBreak) {
      text += '\n';
    } else {
      text.append(arena_, stored.offset, stored.length);
    }
  }
  return text;
}

void TerminalSurface::Changed() {
  if (updatePending_) return;
  updatePending_ = true;
  update();
}

namespace {

// Rows laid out and no longer on screen are forgotten beyond this many.
constexpr std::size_t kKeptRows = 256;
// Fonts seen by the paint beyond this many start the paint's caches afresh.
constexpr std::size_t kKeptFonts = 64;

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

template <typename T>
void AppendBytes(std::string& key, T value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

}  // namespace

const TerminalSurface::RowLayout& TerminalSurface::LayOutRow(std::size_t first, std::size_t end) {
  // The row is found by what it shows: its runs' fonts, colours and text.
  // Text past the right edge is never seen, so only what can fit counts.
  std::size_t budget = static_cast<std::size_t>(std::max(width(), 0)) / 2 + 2;
  rowKey_.clear();
  for (std::size_t i = first; i < end; ++i) {
    const StoredRun& run = runs_[i];
    std::size_t length = std::min<std::size_t>(run.length, budget);
    budget -= length;
    AppendBytes(rowKey_, fontMap_[run.font]);
    AppendBytes(rowKey_, run.fore);
    AppendBytes(rowKey_, static_cast<std::uint32_t>(length));
    rowKey_.append(arena_, run.offset, length);
  }
  // An empty row takes its height from the font of its line break.
  std::uint32_t breakFont = end < runs_.size() ? fontMap_[runs_[end].font] : UINT32_MAX;
  AppendBytes(rowKey_, breakFont);

  auto [found, added] = rows_.try_emplace(rowKey_);
  RowLayout& row = found->second;
  row.lastPaint = paintCount_;
  if (!added) return row;

  int x = 0;
  budget = static_cast<std::size_t>(std::max(width(), 0)) / 2 + 2;
  for (std::size_t i = first; i < end; ++i) {
    const StoredRun& run = runs_[i];
    const std::uint32_t font = fontMap_[run.font];
    const QFontMetrics& metrics = metrics_[font];
    row.height = std::max(row.height, metrics.height());
    row.ascent = std::max(row.ascent, metrics.ascent());
    std::size_t length = std::min<std::size_t>(run.length, budget);
    budget -= length;
    if (length == 0) continue;
    QString text = ToQt(std::string_view(arena_).substr(run.offset, length));
    PaintedRun painted;
    painted.text.setTextFormat(Qt::PlainText);
    painted.text.setText(text);
    painted.text.prepare(QTransform(), qfonts_[font]);
    painted.pen = QColor(static_cast<QRgb>(run.fore));
    painted.font = static_cast<int>(font);
    painted.x = x;
    painted.ascent = metrics.ascent();
    x += metrics.horizontalAdvance(text);
    row.runs.push_back(std::move(painted));
  }
  if (row.height == 0 && breakFont != UINT32_MAX) row.height = metrics_[breakFont].height();
  return row;
}

void TerminalSurface::paintEvent(QPaintEvent*) {
  updatePending_ = false;
  ++paintCount_;
  paintedGeneration_ = generation_;
  QPainter painter(this);
  painter.fillRect(rect(), QColor(static_cast<QRgb>(back_)));

  // The paint keeps every font it has met, so that a row laid out before a
  // clear is found again after it; fonts_ numbers them afresh at each clear.
  if (paintFonts_.size() + fonts_.size() > kKeptFonts) {
    paintFonts_.clear();
    qfonts_.clear();
    metrics_.clear();
    rows_.clear();
  }
  fontMap_.resize(fonts_.size());
  for (std::size_t i = 0; i < fonts_.size(); ++i) {
    auto known = std::find(paintFonts_.begin(), paintFonts_.end(), fonts_[i]);
    if (known == paintFonts_.end()) {
      paintFonts_.push_back(fonts_[i]);
      qfonts_.push_back(MakeQFont(fonts_[i]));
      metrics_.emplace_back(qfonts_.back());
      known = paintFonts_.end() - 1;
    }
    fontMap_[i] = static_cast<std::uint32_t>(known - paintFonts_.begin());
  }

  int y = 0;
  int lastFont = -1;
  std::size_t lineStart = 0;
  // Only the rows on screen are laid out; each is laid out once and kept.
  while (lineStart < runs_.size() && y < height()) {
    std::size_t lineEnd = lineStart;
    while (lineEnd < runs_.size() && !runs_[lineEnd].lineBreak) ++lineEnd;
    const RowLayout& row = LayOutRow(lineStart, lineEnd);
    for (const PaintedRun& run : row.runs) {
      if (run.x >= width()) break;
      if (run.font != lastFont) {
        painter.setFont(qfonts_[static_cast<std::size_t>(run.font)]);
        lastFont = run.font;
      }
      painter.setPen(run.pen);
      painter.drawStaticText(run.x, y + row.ascent - run.ascent, run.text);
    }
    y += row.height;
    lineStart = lineEnd + 1;
  }

  if (rows_.size() > kKeptRows) {
    for (auto it = rows_.begin(); it != rows_.end();) {
      it = it->second.lastPaint == paintCount_ ? std::next(it) : rows_.erase(it);
    }
  }
}

void TerminalSurface::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  emit gotFocus();
}

void TerminalSurface::keyPressEvent(QKeyEvent* event) {
  if (onKey && onKey(event->key())) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace kelda
