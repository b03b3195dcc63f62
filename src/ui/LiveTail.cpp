/*
 * Keeps a second, small view of the scrollback's end. Begin records where the line store ends, and
 * the marker's count is measured from there, so it has to run before Update for that number to be
 * right. Update copies the main surface's font and colours, then writes the last rows that fit
 * into runs_, which the surface child paints. Dragging the marker changes only the row count and
 * emits resized; a resize event draws the tail again while it is visible.
 */
#include "ui/LiveTail.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "session/Session.h"
#include "platform/TextRules.h"
#include "terminal/SurfaceRuns.h"
#include "terminal/TerminalModel.h"
#include "ui/TerminalSurface.h"

namespace kelda {

namespace {

constexpr int kFewestRows = 1;
constexpr int kMostRows = 40;

}  // namespace

LiveTail::LiveTail(Session& session, TerminalModel& model, QWidget* parent)
    : QWidget(parent), session_(session), model_(model), runs_(std::make_unique<SurfaceRuns>()) {
  setObjectName("LiveTail");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  marker = new QLabel(this);
  marker->setObjectName("liveTailMarker");
  marker->setAutoFillBackground(true);
  marker->setAlignment(Qt::AlignCenter);
  QPalette colours = marker->palette();
  colours.setColor(QPalette::Window, QColor(0x3A4A66));
  colours.setColor(QPalette::WindowText, QColor(0xF0F0F0));
  marker->setPalette(colours);
  marker->setCursor(Qt::SplitVCursor);
  marker->setToolTip("Drag to show more or fewer of the newest lines");
  marker->setContentsMargins(0, 1, 0, 1);
  marker->installEventFilter(this);
  surface = new TerminalSurface(*runs_, this);
  surface->setObjectName("liveTailSurface");
  // A click in the tail leaves the keyboard focus where it was.
  surface->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(marker);
  layout->addWidget(surface, 1);
  hide();
}

// Members are destroyed before the QWidget base deletes its children, so without this delete the
// surface would outlive runs_, which it refers to.
LiveTail::~LiveTail() {
  // The surface paints the tail's runs: it goes before they do.
  delete surface;
}

void LiveTail::Begin() { endAtBegin_ = model_.Lines().End(); }

// The comparison keeps the unsigned subtraction from wrapping: a mark of 500 and an end of 503
// give 3, while an end of 20 gives 0.
std::uint64_t LiveTail::LinesSince() const {
  const std::uint64_t end = model_.Lines().End();
  return end > endAtBegin_ ? end - endAtBegin_ : 0;
}

int LiveTail::WantedHeight() const { return marker->sizeHint().height() + rows * surface->RowHeight() + 2; }

void LiveTail::Update() {
  const std::uint64_t since = LinesSince();
  marker->setText(since == 0 ? QStringLiteral("Scrolled back \u2014 the newest lines below \u2014 "
                                              "Ctrl+End or a command joins them")
                             : QStringLiteral("\u25BC %1 new line%2 since you scrolled back \u2014 "
                                              "Ctrl+End or a command joins them \u25BC")
                                   .arg(since)
                                   .arg(since == 1 ? "" : "s"));

  // The tail draws as the terminal does: its font, its colours.
  const SurfaceRuns& main = *session_.surface;
  const SurfaceFont& font = main.Font();
  if (!(runs_->Font() == font)) {
    runs_->SetFontName(font.name);
    runs_->SetFontSize(font.size);
    runs_->SetBold(font.bold);
    runs_->SetItalic(font.italic);
    runs_->SetUnderline(font.underline);
    runs_->SetStrikethru(font.strikethru);
  }
  runs_->SetBackColour(main.BackColour());
  runs_->SetShowControls(main.ShowControls());
  runs_->Clear();
  const std::uint64_t total = model_.TotalRows();
  // The count comes from the surface's real height, not from rows, and is capped so that total -
  // shown cannot wrap: with 3 rows stored and room for 8, drawing starts at row 0.
  const std::uint64_t shown = std::min<std::uint64_t>(static_cast<std::uint64_t>(surface->RowsThatFit()), total);
  // Stands for no line yet. A line wrapped over several rows is then styled once, and its other
  // rows reuse wrapped_.
  std::uint64_t styled = UINT64_MAX;
  for (std::uint64_t index = total - shown; index < total; ++index) {
    const RowPlace place = model_.PlaceOfRow(index);
    if (place.line != styled) {
      model_.StyleRows(place.line, wrapped_);
      styled = place.line;
    }
    if (place.row >= wrapped_.rows.size()) continue;
    runs_->SetCoding(model_.CodingOf(place.line));
    runs_->BeginRow(place.line, wrapped_.rows[place.row].column);
    runs_->DrawStyled(wrapped_.PiecesOf(wrapped_.rows[place.row]));
    runs_->EndLine();
  }
  surface->Refresh();
}

void LiveTail::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isVisible()) Update();
}

bool LiveTail::eventFilter(QObject* watched, QEvent* event) {
  if (watched != marker) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    dragFrom_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
    rowsAtDrag_ = rows;
    return true;
  }
  if (event->type() == QEvent::MouseMove && dragFrom_ >= 0) {
    // Screen y grows downwards, so dragging up is positive: 40 pixels up at 16 a row add 2 rows to
    // those at the press. The divisor is at least 1 in case the row height is zero.
    const int moved = dragFrom_ - static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
    const int wanted = std::clamp(rowsAtDrag_ + moved / std::max(surface->RowHeight(), 1), kFewestRows, kMostRows);
    if (wanted != rows) {
      rows = wanted;
      emit resized();
    }
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    dragFrom_ = -1;
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kelda
