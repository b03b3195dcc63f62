// What the terminal window does beyond showing lines: the paging keys, the
// mouse selection and copying, the find bar, and a window that fills the
// workspace.

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "session/Session.h"
#include "screen/SessionTerminal.h"
#include "speech/Speech.h"
#include "terminal/Terminal.h"
#include "ui/FindBar.h"
#include "ui/TerminalWindow.h"
#include "ui/TerminalSurface.h"
#include "ui/Windows.h"
#include "ui/dialogs/HistoryWindow.h"

namespace kelda {

namespace {

// The selection and the find match, on the dark surface and on the white one.
constexpr Colour kSelectionOnDark = 0x2E4C7A;
constexpr Colour kMatchOnDark = 0x7A5A00;
constexpr Colour kSelectionOnLight = 0xA8C8F0;
constexpr Colour kMatchOnLight = 0xFFE060;

}  // namespace

bool TerminalWindow::TerminalKey(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_PageUp) {
    PageBack(session_);
    return true;
  }
  if (key == Qt::Key_PageDown) {
    PageForward(session_);
    return true;
  }
  if (key == Qt::Key_End && (event->modifiers() & Qt::ControlModifier)) {
    ScrollToNewest(session_);
    return true;
  }
  if (event->matches(QKeySequence::Find)) {
    OpenFindBar();
    return true;
  }
  // Ctrl+C copies what is selected in the command line if anything is, and
  // the terminal's selection otherwise.
  if (event->matches(QKeySequence::Copy) && !commandBox->hasSelectedText() && !SelectedText().isEmpty()) {
    CopySelection();
    return true;
  }
  if (key == Qt::Key_Escape && findBar->isVisible()) {
    findBar->Close();
    return true;
  }
  return false;
}

void TerminalWindow::Select(LinePlace place, bool extend) {
  if (!extend || !selectionAnchor_) selectionAnchor_ = place;
  selectionCaret_ = place;
  ShowMarks();
  // A drag shares its text once, when the button comes up: the text of a
  // long selection made afresh at every move of the mouse would hold the window.
  if (!terminalSurface->Dragging()) ShareSelection();
}

void TerminalWindow::ShareSelection() {
  // On X a selection is also the primary selection, which the middle button pastes.
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (session_.state.desktop.primarySelection && clipboard->supportsSelection()) {
    const QString text = SelectedText();
    if (!text.isEmpty()) clipboard->setText(text, QClipboard::Selection);
  }
}

void TerminalWindow::ForgetMarks() {
  selectionAnchor_.reset();
  match_.reset();
  ShowMarks();
}

void TerminalWindow::ShowMarks() {
  const bool dark = session_.terminal->FullColour();
  std::vector<TerminalSurface::Highlight> highlights;
  if (selectionAnchor_ && !(*selectionAnchor_ == selectionCaret_)) {
    LinePlace from = *selectionAnchor_;
    LinePlace to = selectionCaret_;
    if (to.line < from.line || (to.line == from.line && to.column < from.column)) std::swap(from, to);
    highlights.push_back({from, to, dark ? kSelectionOnDark : kSelectionOnLight});
  }
  if (match_) {
    LinePlace end{match_->at.line, match_->at.column + match_->columns};
    highlights.push_back({match_->at, end, dark ? kMatchOnDark : kMatchOnLight});
  }
  terminalSurface->SetHighlights(std::move(highlights));
}

QString TerminalWindow::SelectedText() const {
  if (!selectionAnchor_ || *selectionAnchor_ == selectionCaret_) return {};
  LinePlace from = *selectionAnchor_;
  LinePlace to = selectionCaret_;
  if (to.line < from.line || (to.line == from.line && to.column < from.column)) std::swap(from, to);
  SearchedLines lines = session_.terminal->Lines();
  FindOptions as = session_.terminal->ShownAs();
  QStringList parts;
  for (std::uint64_t line = std::max(from.line, lines.first); line <= to.line && line < lines.end; ++line) {
    std::u32string shown = ShownCharacters(lines.text(line), as.interpretSequences, as.encoding);
    std::size_t begin = line == from.line ? std::min(from.column, shown.size()) : 0;
    std::size_t end = line == to.line ? std::min(to.column, shown.size()) : shown.size();
    parts << QString::fromUcs4(shown.data() + begin, static_cast<qsizetype>(std::max(end, begin) - begin));
  }
  return parts.join(QLatin1Char('\n'));
}

void TerminalWindow::CopySelection() {
  QString text = SelectedText();
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

std::unique_ptr<QMenu> TerminalWindow::ContextMenu() {
  auto menu = std::make_unique<QMenu>(this);
  menu->setObjectName("terminalMenu");
  QAction* copy = menu->addAction("&Copy", this, [this] { CopySelection(); });
  copy->setObjectName("terminalCopy");
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(!SelectedText().isEmpty());
  QAction* find = menu->addAction("&Find...", this, [this] { OpenFindBar(); });
  find->setObjectName("terminalFind");
  find->setShortcut(QKeySequence::Find);
  return menu;
}

void TerminalWindow::ShowContextMenu(QPoint at) { ContextMenu()->exec(terminalSurface->mapToGlobal(at)); }

void TerminalWindow::OpenFindBar() {
  findBar->adjustSize();
  findBar->resize(std::min(std::max(findBar->sizeHint().width(), 420), terminalSurface->width()), findBar->sizeHint().height());
  findBar->move(terminalSurface->x() + std::max(terminalSurface->width() - findBar->width(), 0), terminalSurface->y());
  findBar->Open();
}

void TerminalWindow::Find(bool older, bool again) {
  // A new key or a new search takes the place of the one under way.
  search_.reset();
  ++searchNumber_;
  const std::string needle = findBar->Text();
  if (needle.empty()) {
    match_.reset();
    findBar->SetStatus({});
    ShowMarks();
    return;
  }
  FindOptions as = session_.terminal->ShownAs();
  as.matchCase = findBar->MatchCase();
  const TextSearch::Way way = !again || !match_ ? TextSearch::Way::FromNewest
                              : older           ? TextSearch::Way::Older
                                                : TextSearch::Way::Newer;
  search_ = std::make_unique<TextSearch>(needle, as, way, match_);
  GoOnFinding();
}

void TerminalWindow::GoOnFinding() {
  // In slices, so that the window answers keys and paints between them.
  if (!search_->Step(session_.terminal->Lines(), findSlice)) {
    findBar->SetStatus("Searching...");
    QTimer::singleShot(0, this, [this, number = searchNumber_] {
      if (search_ && number == searchNumber_) GoOnFinding();
    });
    return;
  }
  match_ = search_->Found();
  findBar->SetStatus(!match_ ? "Not found" : search_->Wrapped() ? "Wrapped" : "");
  SpeakFound();
  search_.reset();
  if (match_) Reveal(match_->at);
  ShowMarks();
}

void TerminalWindow::SpeakFound() {
  // The find bar's answer is a label no screen reader reads out by itself.
  if (!match_) {
    SpeakNotice(session_, QStringLiteral("Not found"));
    return;
  }
  const SearchedLines lines = session_.terminal->Lines();
  const QString line = SpokenText(session_, std::string(lines.text(match_->at.line)));
  SpeakNotice(session_, search_->Wrapped() ? QStringLiteral("Wrapped. ") + line : line);
}

void TerminalWindow::Reveal(LinePlace place) { session_.terminal->Reveal(place); }

void TerminalWindow::FillWorkspace() {
  if (!FollowsWindow() || subWindow_->isMinimized() || subWindow_->isMaximized()) return;
  const QSize area = workspace_->size();
  // The history window keeps its place beside the terminal, at the right.
  const int history = windows_.history != nullptr ? windows_.history->StandAtRight(area) : 0;
  subWindow_->setGeometry(0, 0, area.width() - history, area.height());
}

}  // namespace kelda
