/*
 * Keeps drawn text as runs over one shared byte arena and paints them from the top down, as many
 * rows as the height holds. Drawing calls append bytes, a run pointing at them and, at a line end,
 * a break and the next row's tag; they only ask for a paint, which lays the rows out and keeps
 * each layout under a key made of what the row shows. BeginRow has to come before its row's text,
 * since it tags the row still open. Each paint also notes where its rows landed, and mouse points
 * are turned into line places from those notes.
 */
#include "terminal/TerminalSurface.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "platform/Latin1.h"
#include "platform/TextRules.h"

namespace kelda {

namespace {

// A size of zero or less becomes 9.75 points. The TypeWriter hint steers Qt to a monospace
// substitute when the named family is missing, which the column arithmetic relies on.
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

// Faint text: halfway from its colour to its background.
Colour Faded(Colour fore, Colour back) {
  // Each channel is averaged on its own and shifted back into place, so channels cannot carry into
  // each other: 0xFF over 0x00 gives 0x7F.
  auto mix = [&](int shift) { return (((fore >> shift) & 0xFF) + ((back >> shift) & 0xFF)) / 2 << shift; };
  return mix(16) | mix(8) | mix(0);
}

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
      // The pictures lie in the same order as the control codes, so escape, 0x1B, becomes U+241B.
      // Delete is outside that range and has its own case below.
      c = QChar(static_cast<char16_t>(0x2400 + code));
    } else if (code == 0x7F) {
      c = QChar(u'\u2421');
    }
  }
  return shown;
}

}  // namespace

TerminalSurface::TerminalSurface(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the widget before a paint, so paintEvent must fill the whole of it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  font_.name = "DejaVu Sans Mono";
}

// The laid-out rows and the paint's fonts are kept, so the same text drawn again needs no new
// layout. fonts_ is emptied, so both remembered kinds of index into it are dropped with it. One
// tag remains for the row now open.
void TerminalSurface::Clear() {
  ++generation_;
  arena_.clear();
  runs_.clear();
  fonts_.clear();
  fontIndexValid_ = false;
  styledFontsKnown_ = 0;
  rowTags_.assign(1, RowTag{});
  column_ = 0;
  Changed();
}

void TerminalSurface::SetShowControls(bool on) {
  if (on == showControls_) return;
  showControls_ = on;
  // The row key does not hold showControls_, so kept rows would go on showing the old form.
  rows_.clear();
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
  FontChanged();
}
void TerminalSurface::SetFontSize(double size) {
  font_.size = size;
  FontChanged();
}
void TerminalSurface::SetBold(bool on) {
  font_.bold = on;
  FontChanged();
}
void TerminalSurface::SetItalic(bool on) {
  font_.italic = on;
  FontChanged();
}
void TerminalSurface::SetUnderline(bool on) {
  font_.underline = on;
  FontChanged();
}
void TerminalSurface::SetStrikethru(bool on) {
  font_.strikethru = on;
  FontChanged();
}

// A zero row height makes Measure take the metrics again, and both index caches were worked out
// from the old font_. Runs already stored keep the font they were drawn in; drawing them again is
// left to whoever hears the signal.
void TerminalSurface::FontChanged() {
  rowHeight_ = 0;
  fontIndexValid_ = false;
  styledFontsKnown_ = 0;
  ++generation_;
  emit fontChanged();
}

// Finds font_ in fonts_ or adds it, then remembers the index until the font changes or Clear
// empties the list, so that most runs cost no search.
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

// The four styles form a number from 0 to 15, such as 5 for bold and underline, which picks a slot
// in styledFonts_; the same bit of styledFontsKnown_ tells whether that slot is filled. Styles
// only add to font_: a plain piece is still bold when font_ is.
std::uint32_t TerminalSurface::StyledFontIndex(const StyledRun& piece) {
  unsigned flags = (piece.bold ? 1u : 0u) | (piece.italic ? 2u : 0u) | (piece.underline ? 4u : 0u) |
                   (piece.strikethrough ? 8u : 0u);
  if (!(styledFontsKnown_ & (1u << flags))) {
    SurfaceFont font = font_;
    font.bold = font.bold || piece.bold;
    font.italic = font.italic || piece.italic;
    font.underline = font.underline || piece.underline;
    font.strikethru = font.strikethru || piece.strikethrough;
    auto it = std::find(fonts_.begin(), fonts_.end(), font);
    if (it == fonts_.end()) {
      fonts_.push_back(font);
      it = fonts_.end() - 1;
    }
    styledFonts_[flags] = static_cast<std::uint32_t>(it - fonts_.begin());
    styledFontsKnown_ = static_cast<std::uint16_t>(styledFontsKnown_ | (1u << flags));
  }
  return styledFonts_[flags];
}

void TerminalSurface::AppendRun(std::string_view text, Colour fore, Colour back, bool ownBack, std::uint32_t font) {
  if (text.empty()) return;
  StoredRun run;
  // Taken before the append, while the arena's end is still where this text will start. An offset
  // also stays right when the arena moves as it grows.
  run.offset = static_cast<std::uint32_t>(arena_.size());
  run.length = static_cast<std::uint32_t>(text.size());
  run.fore = fore;
  run.back = back;
  run.ownBack = ownBack;
  run.font = font;
  run.coding = coding_;
  arena_.append(text);
  runs_.push_back(run);
  column_ += static_cast<std::uint32_t>(CharCount(text, coding_));
}

void TerminalSurface::AppendText(std::string_view text) {
  if (text.empty()) return;
  AppendRun(text, fore_, 0, false, CurrentFontIndex());
}

// A break is a run without text. It still carries a font, from which an empty row gets its height,
// and an offset, which CompactArena needs when a break is the first run left.
void TerminalSurface::AppendBreak() {
  StoredRun run;
  run.offset = static_cast<std::uint32_t>(arena_.size());
  run.fore = fore_;
  run.font = CurrentFontIndex();
  run.lineBreak = true;
  runs_.push_back(run);
  // The new row continues the same line at the column reached: after 80 characters from column 0
  // it is tagged with column 80. BeginRow replaces the tag when another line starts there.
  rowTags_.push_back({rowTags_.back().line, column_});
}

void TerminalSurface::BeginRow(std::uint64_t line, std::uint32_t column) {
  rowTags_.back() = {line, column};
  column_ = column;
}

void TerminalSurface::DrawStyled(std::span<const StyledRun> pieces) {
  ++generation_;
  for (const StyledRun& piece : pieces) {
    Colour fore = piece.faint ? Faded(piece.fore, piece.back) : piece.fore;
    // A piece on the surface's own background is left to the fill that starts each paint. The
    // comparison is made now and stored with the run.
    AppendRun(piece.text, fore, piece.back, piece.back != back_, StyledFontIndex(piece));
  }
  Changed();
}

// `count` is in runs, not rows, and is capped at the runs held. One tag goes for each break
// dropped, so tags and rows stay in step, and the open row's tag always remains.
void TerminalSurface::DropFront(std::size_t count) {
  ++generation_;
  count = std::min(count, runs_.size());
  std::size_t rows = 0;
  for (std::size_t i = 0; i < count; ++i) rows += runs_[i].lineBreak ? 1 : 0;
  runs_.erase(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(count));
  rowTags_.erase(rowTags_.begin(), rowTags_.begin() + static_cast<std::ptrdiff_t>(std::min(rows, rowTags_.size() - 1)));
  CompactArena();
  Changed();
}

void TerminalSurface::CompactArena() {
  // A window that only ever moves on (never cleared) would otherwise keep the
  // text of every line it ever showed.
  std::size_t live = runs_.empty() ? arena_.size() : runs_.front().offset;
  // `live` is where the first run's text starts, so all before it is unused. Waiting until that is
  // at least 64 KiB and half the arena means an erase moves about as many bytes as it frees, at
  // most: 100,000 unused of 150,000 are erased, 40,000 are not.
  if (live < 65536 || live < arena_.size() / 2) return;
  arena_.erase(0, live);
  for (StoredRun& run : runs_) run.offset -= static_cast<std::uint32_t>(live);
}

void TerminalSurface::SetHighlights(std::vector<Highlight> highlights) {
  highlights_ = std::move(highlights);
  Changed();
}

void TerminalSurface::Draw(std::string_view text) {
  ++generation_;
  // Every drawn line passes here many times over (each new line redraws the
  // window), so line ends are found with memchr rather than a character loop.
  const char* data = text.data();
  const std::size_t size = text.size();
  // Gives `size` when there is none, so the loop ends once both positions have reached it.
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
    // A position is looked for again only once it has been passed, so a text with no CR is not
    // scanned anew at every LF. For "a", CR, LF, "b", the start moves to 3, both searches give 4,
    // and "b" is left for the last append.
    if (cr < start) cr = next(CR, start);
    if (lf < start) lf = next(LF, start);
  }
  // Text after the last line end leaves its row open, and the next Draw continues it.
  AppendText(text.substr(start));
  Changed();
}

// The break comes after Draw has called Changed, yet the same paint shows it, because update()
// only schedules the paint.
void TerminalSurface::DrawLine(std::string_view text) {
  Draw(text);
  AppendBreak();
}

void TerminalSurface::EndLine() {
  ++generation_;
  AppendBreak();
  Changed();
}

// repaint() paints before it returns; inside a batch the paint is only scheduled, so the batch's
// changes are shown together.
void TerminalSurface::Refresh() {
  if (batchDepth_ > 0) {
    Changed();
  } else {
    repaint();
  }
}

// The texts are views into arena_ and the fonts pointers into fonts_, so the result must be used
// before anything more is drawn, dropped or cleared.
std::vector<TerminalSurface::Run> TerminalSurface::Runs() const {
  std::vector<Run> runs;
  runs.reserve(runs_.size());
  for (const StoredRun& stored : runs_) {
    runs.push_back({std::string_view(arena_).substr(stored.offset, stored.length), stored.fore,
                    &fonts_[stored.font], stored.lineBreak, stored.back, stored.ownBack, stored.coding});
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

// Many changes before a paint ask for it once; paintEvent lowers the flag as it starts, so a later
// change asks again.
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

// Appends the value's bytes as they lie in memory, so T must be a plain value without padding.
// Such keys mean something only within the running program.
template <typename T>
void AppendBytes(std::string& key, T value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

}  // namespace

// `end` is the index of the row's break, or the run count for a row still open. The budget is in
// bytes and shared by the row's runs: 402 at a width of 800 pixels. The reference points into
// rows_, which paintEvent trims only after the last row is drawn.
const TerminalSurface::RowLayout& TerminalSurface::LayOutRow(std::size_t first, std::size_t end) {
  // The row is found by what it shows: its runs' fonts, colours and text.
  // Text past the right edge is never seen, so only what can fit counts.
  std::size_t budget = static_cast<std::size_t>(std::max(width(), 0)) / 2 + 2;
  rowKey_.clear();
  for (std::size_t i = first; i < end; ++i) {
    const StoredRun& run = runs_[i];
    std::size_t length = std::min<std::size_t>(run.length, budget);
    budget -= length;
    // The paint's font number is used because a number in fonts_ may mean another font after
    // Clear, while the key outlives it.
    AppendBytes(rowKey_, fontMap_[run.font]);
    AppendBytes(rowKey_, run.fore);
    AppendBytes(rowKey_, run.ownBack ? run.back : UINT32_MAX);
    AppendBytes(rowKey_, run.coding);
    // The length before the text keeps run boundaries in the key: "ab" then "c" differs from "a"
    // then "bc".
    AppendBytes(rowKey_, static_cast<std::uint32_t>(length));
    rowKey_.append(arena_, run.offset, length);
  }
  // An empty row takes its height from the font of its line break.
  std::uint32_t breakFont = end < runs_.size() ? fontMap_[runs_[end].font] : UINT32_MAX;
  AppendBytes(rowKey_, breakFont);

  auto [found, added] = rows_.try_emplace(rowKey_);
  RowLayout& row = found->second;
  // Set for found rows too, as the trimming in paintEvent keeps only rows with the current count.
  row.lastPaint = paintCount_;
  if (!added) return row;

  int x = 0;
  // Counted down again exactly as for the key, so that the layout holds the same text the key
  // names.
  budget = static_cast<std::size_t>(std::max(width(), 0)) / 2 + 2;
  for (std::size_t i = first; i < end; ++i) {
    const StoredRun& run = runs_[i];
    const std::uint32_t font = fontMap_[run.font];
    const QFontMetrics& metrics = metrics_[font];
    // Height and ascent are the largest of any run, which lets runs in different fonts share one
    // baseline.
    row.height = std::max(row.height, metrics.height());
    row.ascent = std::max(row.ascent, metrics.ascent());
    if (row.runs.empty()) row.charWidth = CharWidth(metrics);
    std::size_t length = std::min<std::size_t>(run.length, budget);
    budget -= length;
    if (length == 0) continue;
    QString text = Shown(std::string_view(arena_).substr(run.offset, length), run.coding, showControls_);
    PaintedRun painted;
    painted.text.setTextFormat(Qt::PlainText);
    painted.text.setText(text);
    // Works out the glyph positions now, with the font the paint will set, so that drawing a kept
    // row need not.
    painted.text.prepare(QTransform(), qfonts_[font]);
    painted.pen = QColor(static_cast<QRgb>(run.fore));
    if (run.ownBack) painted.back = QColor(static_cast<QRgb>(run.back));
    painted.font = static_cast<int>(font);
    painted.x = x;
    painted.width = metrics.horizontalAdvance(text);
    painted.ascent = metrics.ascent();
    x += painted.width;
    row.columns += static_cast<std::uint32_t>(CharCount(std::string_view(arena_).substr(run.offset, length), run.coding));
    row.runs.push_back(std::move(painted));
  }
  if (breakFont != UINT32_MAX) {
    if (row.height == 0) row.height = metrics_[breakFont].height();
    if (row.runs.empty()) row.charWidth = CharWidth(metrics_[breakFont]);
  }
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
    // All four go together: the other three refer to fonts by their position in paintFonts_.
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
  std::size_t rowIndex = 0;
  paintedRows_.clear();
  // Only the rows on screen are laid out; each is laid out once and kept.
  while (lineStart < runs_.size() && y < height()) {
    std::size_t lineEnd = lineStart;
    while (lineEnd < runs_.size() && !runs_[lineEnd].lineBreak) ++lineEnd;
    const RowLayout& row = LayOutRow(lineStart, lineEnd);
    PaintedRow painted{y, row.height, row.charWidth, row.columns,
                       rowIndex < rowTags_.size() ? rowTags_[rowIndex] : RowTag{}};
    paintedRows_.push_back(painted);
    // Backgrounds come first, then highlights, then text, so a highlight covers a run's own
    // background but never its characters.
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
      // Static text is placed by its top, so a run with a smaller ascent is moved down to the
      // shared baseline: 3 pixels for an ascent of 11 in a row of 14.
      painter.drawStaticText(run.x, y + row.ascent - run.ascent, run.text);
    }
    y += row.height;
    // Steps over the break. A break that ends the list therefore starts no further row.
    lineStart = lineEnd + 1;
    ++rowIndex;
  }

  // Past the limit every row not shown by this paint goes, while those just drawn stay even if
  // they alone exceed it.
  if (rows_.size() > kKeptRows) {
    for (auto it = rows_.begin(); it != rows_.end();) {
      it = it->second.lastPaint == paintCount_ ? std::next(it) : rows_.erase(it);
    }
  }
}

// Highlights are in characters of the whole line, so each is cut to the part this row holds. With
// a row at columns 80 to 160, 8 pixels a character and a highlight from 100 to 120, the fill runs
// from 160 to 320.
void TerminalSurface::PaintHighlights(QPainter& painter, const PaintedRow& row) {
  if (row.tag.line == kNoLine) return;
  const std::size_t rowStart = row.tag.column;
  const std::size_t rowEnd = rowStart + row.columns;
  for (const Highlight& highlight : highlights_) {
    if (row.tag.line < highlight.from.line || row.tag.line > highlight.to.line) continue;
    std::size_t from = row.tag.line == highlight.from.line ? std::max(highlight.from.column, rowStart) : rowStart;
    std::size_t to = row.tag.line == highlight.to.line ? std::min(highlight.to.column, rowEnd) : rowEnd;
    // A selection that goes on to a later line covers the rest of the row.
    bool toRowEnd = row.tag.line < highlight.to.line;
    // `from` passes `to` when the highlight lies in another row of the line: 10 to 20 against a
    // row starting at 80 gives 80 and 20. An empty row inside a longer selection has them equal
    // and still gets its half character.
    if (from > to || (from == to && !toRowEnd)) continue;
    int left = static_cast<int>(from - rowStart) * row.charWidth;
    // The line end a selection goes past shows as a little more than the text.
    int right = static_cast<int>(to - rowStart) * row.charWidth + (toRowEnd ? row.charWidth / 2 : 0);
    painter.fillRect(left, row.top, right - left, row.height, QColor(static_cast<QRgb>(highlight.colour)));
  }
}

// Works from the rows of the last paint, so it answers for what is on screen, not for runs added
// since. Points below the rows fall to the last one; a row without a line gives nothing.
std::optional<LinePlace> TerminalSurface::PlaceAt(QPoint point) const {
  if (paintedRows_.empty()) return std::nullopt;
  const PaintedRow* found = &paintedRows_.back();
  for (const PaintedRow& row : paintedRows_) {
    if (point.y() < row.top + row.height) {
      found = &row;
      break;
    }
  }
  if (found->tag.line == kNoLine) return std::nullopt;
  // Half a character is added to reach the nearest gap between characters: at 8 pixels each, x = 3
  // gives column 0 and x = 5 gives column 1.
  int column = (std::max(point.x(), 0) + found->charWidth / 2) / found->charWidth;
  column = std::min(column, static_cast<int>(found->columns));
  // Below the last row: the end of it.
  if (point.y() >= found->top + found->height) column = static_cast<int>(found->columns);
  return LinePlace{found->tag.line, found->tag.column + static_cast<std::size_t>(column)};
}

// Measures font_ only when FontChanged has reset the height. Both sizes are at least 1, so the
// divisions below are defined.
void TerminalSurface::Measure() const {
  if (rowHeight_ > 0) return;
  QFontMetrics metrics(MakeQFont(font_));
  rowHeight_ = std::max(1, metrics.height());
  charWidth_ = CharWidth(metrics);
}

// Counts whole rows only, so 400 pixels at 17 a row give 23; a widget lower than one row still
// counts as one.
int TerminalSurface::RowsThatFit() const {
  Measure();
  return std::max(1, height() / rowHeight_);
}

int TerminalSurface::ColumnsThatFit() const {
  Measure();
  return std::max(1, width() / charWidth_);
}

// With Shift held the flag is true, the same as for every move of a drag.
void TerminalSurface::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton || !onSelect) return;
  std::optional<LinePlace> place = PlaceAt(event->position().toPoint());
  if (place) onSelect(*place, (event->modifiers() & Qt::ShiftModifier) != 0);
}

void TerminalSurface::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  if (!(event->buttons() & Qt::LeftButton) || !onSelect) return;
  std::optional<LinePlace> place = PlaceAt(event->position().toPoint());
  if (place) onSelect(*place, true);
}

void TerminalSurface::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  emit gotFocus();
}

// onKey sees the key first; when it returns true the base class never gets it.
void TerminalSurface::keyPressEvent(QKeyEvent* event) {
  if (onKey && onKey(event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace kelda
