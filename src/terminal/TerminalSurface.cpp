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

void TerminalSurface::Refresh() { repaint(); }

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

void TerminalSurface::paintEvent(QPaintEvent*) {
  updatePending_ = false;
  QPainter painter(this);
  painter.fillRect(rect(), QColor(static_cast<QRgb>(back_)));

  std::vector<QFont> fonts;
  std::vector<QFontMetrics> metrics;
  fonts.reserve(fonts_.size());
  for (const SurfaceFont& font : fonts_) {
    QFont qfont(ToQt(font.name));
    qfont.setStyleHint(QFont::TypeWriter);
    qfont.setPointSizeF(font.size > 0 ? font.size : 9.75);
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikethru);
    fonts.push_back(qfont);
    metrics.emplace_back(qfont);
  }

  int x = 0;
  int y = 0;
  int lineHeight = 0;
  int lineAscent = 0;
  // Lay out one visual line at a time so that every run of a line shares
  // the baseline of the tallest font on it.
  std::size_t lineStart = 0;
  while (lineStart < runs_.size() && y < height()) {
    std::size_t lineEnd = lineStart;
    lineHeight = 0;
    lineAscent = 0;
    while (lineEnd < runs_.size() && !runs_[lineEnd].lineBreak) {
      lineHeight = std::max(lineHeight, metrics[runs_[lineEnd].font].height());
      lineAscent = std::max(lineAscent, metrics[runs_[lineEnd].font].ascent());
      ++lineEnd;
    }
    if (lineEnd < runs_.size() && lineHeight == 0) {
      lineHeight = metrics[runs_[lineEnd].font].height();
    }
    x = 0;
    for (std::size_t i = lineStart; i < lineEnd && x < width(); ++i) {
      const StoredRun& run = runs_[i];
      // Text past the right edge is never seen: convert only what can fit.
      std::size_t visible = std::min<std::size_t>(run.length, static_cast<std::size_t>(width() - x) / 2 + 2);
      QString text = ToQt(std::string_view(arena_).substr(run.offset, visible));
      painter.setFont(fonts[run.font]);
      painter.setPen(QColor(static_cast<QRgb>(run.fore)));
      painter.drawText(x, y + lineAscent, text);
      x += metrics[run.font].horizontalAdvance(text);
    }
    y += lineHeight;
    lineStart = lineEnd + 1;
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
