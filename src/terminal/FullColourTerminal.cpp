#include "terminal/FullColourTerminal.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/TextRules.h"
#include "terminal/AnsiRenderer.h"
#include "terminal/LineKinds.h"
#include "terminal/SurfaceRuns.h"
#include "terminal/TerminalColours.h"
#include "terminal/TerminalOptions.h"

namespace kelda {

FullColourTerminal::FullColourTerminal(const TerminalParts& parts, const TerminalOptions& options)
    : Terminal(parts, options),
      surface_(parts.surface),
      barContext_(std::make_unique<QObject>()),
      model_(options.scrollback),
      wrap_(options.wrap) {
  surface_.SetBackColour(kDarkBackground);
  surface_.Clear();
  generation_ = surface_.Generation();
  surface_.beforePaint = [this] { DrawPending(); };
  UpdateScrollBar();
}

FullColourTerminal::~FullColourTerminal() { surface_.beforePaint = nullptr; }

void FullColourTerminal::Print(const std::string& text, std::string_view kind, std::span<const Highlight> highlights) {
  // ANSI handling or the line count may have changed since the last line.
  Fit();
  PrintLines(text, kind, highlights);
}

void FullColourTerminal::PrintLines(std::string_view text, std::string_view kind, std::span<const Highlight> given) {
  const bool gameLine = kind == kRecv || kind == kRecvHighlighted;
  // In a batch, a wide line's rows are cut when they come on screen.
  model_.CutLater(surface_.Batched());
  std::optional<std::uint64_t> waiting;
  if (gameLine) waiting = std::exchange(waiting_, std::nullopt);
  // Each line end inside the text starts a line of its own; those at its
  // very start and end only keep it on a row of its own.
  std::string_view rest = RowText(text);
  // The highlights stand on the line as the triggers saw it: with its
  // sequences read, a line end is no part of what is seen; shown as it came,
  // a line end dropped at its start moves them.
  std::vector<Highlight> highlights(given.begin(), given.end());
  if (const std::size_t dropped = static_cast<std::size_t>(rest.data() - text.data());
      dropped > 0 && display_.ansiHandling == 0) {
    for (Highlight& highlight : highlights) {
      highlight.begin = highlight.begin > dropped ? highlight.begin - dropped : 0;
      if (highlight.end != std::string::npos) highlight.end = highlight.end > dropped ? highlight.end - dropped : 0;
    }
  }
  for (;;) {
    // Most texts hold no line end: two quick looks tell.
    const void* cr = std::memchr(rest.data(), CR, rest.size());
    const void* lf = std::memchr(rest.data(), LF, rest.size());
    std::size_t end = std::min(cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - rest.data()) : rest.size(),
                               lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - rest.data()) : rest.size());
    if (waiting) {
      FillWaiting(*waiting, rest.substr(0, end), kind, highlights);
      waiting.reset();
    } else {
      ShowNewest(model_.Push(rest.substr(0, end), kind, gameLine, highlights));
    }
    // Only the first line of the text is the one the triggers saw.
    highlights.clear();
    if (end == rest.size()) break;
    std::size_t after = (rest[end] == CR && end + 1 < rest.size() && rest[end + 1] == LF) ? end + 2 : end + 1;
    rest.remove_prefix(after);
  }
  ScrollBarChanged();
  SettleLater();
}

void FullColourTerminal::ShowWaiting(const std::string& text) {
  Fit();
  model_.CutLater(surface_.Batched());
  if (waiting_) {
    waiting_ = FillWaiting(*waiting_, text, kRecv);
  } else {
    waiting_ = model_.Push(text, kRecv, true);
    ShowNewest(*waiting_);
  }
  ScrollBarChanged();
}

std::uint64_t FullColourTerminal::FillWaiting(std::uint64_t line, std::string_view text, std::string_view kind,
                                              std::span<const Highlight> highlights) {
  if (!model_.Lines().Holds(line)) {
    line = model_.Push(text, kind, true, highlights);
    ShowNewest(line);
    return line;
  }
  model_.ReplaceGameLine(line, text, kind, highlights);
  RedrawOnceShown();
  return line;
}

void FullColourTerminal::ShowNewest(std::uint64_t line) {
  if (!model_.Following()) {
    // The window stands; it moves only when its top line is let go.
    if (!shown_.empty() && !model_.Lines().Holds(shown_.front().place.line)) RedrawOnceShown();
    return;
  }
  if (surface_.Batched()) {
    drawPending_ = true;
    return;
  }
  // The surface shows the window up to the line before: add this one's rows
  // and let as many go at the top.
  const bool continues = reuse && generation_ == surface_.Generation() && !shown_.empty() && line > 0 &&
                         model_.Lines().Holds(line - 1) &&
                         shown_.back().place == RowPlace{line - 1, model_.RowsOf(line - 1) - 1};
  if (!continues) {
    Redraw();
    return;
  }
  DrawRows(line, 0, SIZE_MAX);
  std::size_t dropped = 0;
  while (shown_.size() > model_.RowsShown()) {
    dropped += shown_.front().runs;
    shown_.pop_front();
  }
  if (dropped > 0) surface_.DropFront(dropped);
  generation_ = surface_.Generation();
}

void FullColourTerminal::DrawRows(std::uint64_t line, std::uint32_t firstRow, std::size_t limit) {
  model_.StyleRows(line, rows_);
  surface_.SetCoding(model_.CodingOf(line));
  for (std::uint32_t row = firstRow; row < rows_.rows.size() && shown_.size() < limit; ++row) {
    std::size_t before = surface_.RunCount();
    surface_.BeginRow(line, rows_.rows[row].column);
    surface_.DrawStyled(rows_.PiecesOf(rows_.rows[row]));
    surface_.EndLine();
    shown_.push_back({{line, row}, surface_.RunCount() - before});
  }
}

void FullColourTerminal::DrawPending() {
  if (!drawPending_) return;
  // The pages just above are cut too, so that the first pages back from
  // the burst move by exactly a page; the rest is cut while the window idles.
  model_.SettleShown(2);
  Redraw();
}

void FullColourTerminal::RedrawOnceShown() {
  if (surface_.Batched()) {
    drawPending_ = true;
  } else {
    Redraw();
  }
}

void FullColourTerminal::Redraw() {
  drawPending_ = false;
  // Rows a batch left uncut are cut where they come on screen.
  model_.SettleShown(0);
  surface_.Clear();
  shown_.clear();
  const LineRing& lines = model_.Lines();
  if (!lines.Empty()) {
    RowPlace top = model_.Top();
    for (std::uint64_t line = top.line; line < lines.End() && shown_.size() < model_.RowsShown(); ++line) {
      DrawRows(line, line == top.line ? top.row : 0, model_.RowsShown());
    }
  }
  generation_ = surface_.Generation();
  UpdateScrollBar();
}

void FullColourTerminal::ScrollBarChanged() {
  // Lines come in bursts; the bar is brought up to date once the burst is
  // done rather than line by line, which costs more than the line itself.
  if (barPending_) return;
  barPending_ = true;
  QMetaObject::invokeMethod(barContext_.get(), [this] { UpdateScrollBar(); }, Qt::QueuedConnection);
}

void FullColourTerminal::UpdateScrollBar() {
  barPending_ = false;
  auto clamp = [](std::uint64_t value) { return static_cast<int>(std::min<std::uint64_t>(value, INT32_MAX)); };
  ScrollBarState& bar = display_.scrollBar;
  bar.SetRange(0, clamp(model_.MaxTopIndex()));
  bar.pageStep = static_cast<int>(model_.RowsShown());
  bar.singleStep = 1;
  bar.SetValue(clamp(model_.TopIndex()));
  outlet_.ShowScrollBar(bar);
}

void FullColourTerminal::ScrollTo(int position) {
  Fit();
  model_.ScrollTo(static_cast<std::uint64_t>(std::max(position, 0)));
  Redraw();
}

void FullColourTerminal::ScrollToNewest() {
  model_.FollowNewest();
  Redraw();
}

void FullColourTerminal::Reveal(LinePlace place) {
  model_.Reveal(place.line, place.column);
  Redraw();
}

void FullColourTerminal::Fit() {
  const int linesPerScreen = display_.linesPerScreen;
  const bool fillHeight = options.followWindow;
  const bool interpretSequences = display_.ansiHandling != 0;
  const TerminalSize size = outlet_.Fits();
  LineLook look;
  look.columns = size.columns;
  look.wrap = wrap_;
  look.interpretSequences = interpretSequences;
  look.encoding = options.encoding;
  // The fixed layout shows the line count the settings ask for, as far as
  // the surface holds them; a window that follows its height shows all it holds.
  std::size_t fit = static_cast<std::size_t>(size.rows);
  std::size_t rows =
      fillHeight ? fit : std::min(fit, static_cast<std::size_t>(RowsOfLinesPerScreen(std::max(linesPerScreen, 0))));
  bool changed = model_.SetLook(look);
  if (rows != model_.RowsShown()) {
    model_.SetRowsShown(rows);
    changed = true;
  }
  surface_.SetShowControls(!interpretSequences);
  if (changed) Redraw();
  SettleLater();
}

void FullColourTerminal::SettleLater() {
  if (settlePending_ || model_.RowsSettled()) return;
  settlePending_ = true;
  QTimer::singleShot(0, barContext_.get(), [this] {
    settlePending_ = false;
    // A slice short enough that keys and paints wait for it no longer than a frame.
    model_.SettleRows(std::chrono::milliseconds(4));
    UpdateScrollBar();
    SettleLater();
  });
}

SearchedLines FullColourTerminal::Lines() const { return LinesOf(model_.Lines()); }

const std::string& FullColourTerminal::SeenText(const std::string& line, std::string& scratch) const {
  // Most lines hold no sequence: they are seen as they are, not copied.
  if (display_.ansiHandling == 0 || !HoldsControls(line)) return line;
  VisibleText(line, scratch);
  return scratch;
}

std::function<bool(std::string& line)> FullColourTerminal::GameLinesNewestFirst() const {
  return [this, line = model_.Lines().End()](std::string& seen) mutable {
    const LineRing& lines = model_.Lines();
    while (line > lines.First() && line <= lines.End()) {
      const LineRing::Line stored = lines.At(--line);
      if (stored.kind != kRecv && stored.kind != kRecvHighlighted) continue;
      if (display_.ansiHandling == 0 || !HoldsControls(stored.text)) {
        seen.assign(stored.text);
      } else {
        VisibleText(stored.text, seen);
      }
      return true;
    }
    return false;
  };
}

}  // namespace kelda
