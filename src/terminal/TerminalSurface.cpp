#include "terminal/TerminalSurface.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "platform/Latin1.h"
#include "platform/TextRules.h"

namespace kelda {

TerminalSurface::TerminalSurface(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  font_.name = "DejaVu Sans Mono";
}

void TerminalSurface::Clear() {
  arena_.clear();
  runs_.clear();
  fonts_.clear();
  fontIndexValid_ = false;
  Changed();
}

void TerminalSurface::SetBackColour(Colour colour) {
  if (colour == back_) return;
  back_ = colour;
  Changed();
}

void TerminalSurface::SetFontName(const std::string& name) {
  font_.name = name;
  fontIndexValid_ = false;
}
void TerminalSurface::SetFontSize(double size) {
  font_.size = size;
  fontIndexValid_ = false;
}
void TerminalSurface::SetBold(bool on) {
  font_.bold = on;
  fontIndexValid_ = false;
}
void TerminalSurface::SetItalic(bool on) {
  font_.italic = on;
  fontIndexValid_ = false;
}
void TerminalSurface::SetUnderline(bool on) {
  font_.underline = on;
  fontIndexValid_ = false;
}
void TerminalSurface::SetStrikethru(bool on) {
  font_.strikethru = on;
  fontIndexValid_ = false;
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

void TerminalSurface::Draw(std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      AppendText(text.substr(start));
      break;
    }
    AppendText(text.substr(start, end - start));
    AppendBreak();
    // A CR LF pair is one line end.
    if (text[end] == CR && end + 1 < text.size() && text[end + 1] == LF) ++end;
    start = end + 1;
  }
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
