#include "ui/TerminalWindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <QSignalBlocker>

#include "session/Session.h"
#include "command/CommandLine.h"
#include "command/WordCompletion.h"
#include "screen/Caption.h"
#include "terminal/FullColourTerminal.h"
#include "screen/SessionTerminal.h"
#include "terminal/Terminal.h"
#include "ui/FindBar.h"
#include "ui/HistorySearchBar.h"
#include "ui/LiveTail.h"
#include "ui/Latin1.h"
#include "ui/MainWindow.h"
#include "ui/TerminalSurface.h"
#include "ui/Windows.h"

namespace kelda {

namespace {

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

bool CommandLineBox::event(QEvent* event) {
  // Enter belongs to the command line, not to any shortcut of the window.
  if (event->type() == QEvent::ShortcutOverride && IsEnter(static_cast<QKeyEvent*>(event)->key())) {
    event->accept();
    return true;
  }
  // Tab completes a word when one stands before the cursor; otherwise it
  // moves the focus as ever.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && onKey && onKey(key)) {
      event->accept();
      return true;
    }
  }
  return QLineEdit::event(event);
}

void CommandLineBox::keyPressEvent(QKeyEvent* event) {
  if (onKey && onKey(event)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

TerminalWindow::TerminalWindow(Windows& windows) : QWidget(nullptr), windows_(windows), session_(windows.session) {
  Session& session = session_;
  QMdiArea* area = windows.mainWindow->mdiArea;
  setObjectName("TerminalWindow");
  setAutoFillBackground(true);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(static_cast<QRgb>(session.state.panelGrey)));
  setPalette(grey);

  terminalSurface = new TerminalSurface(*session.surface, this);
  terminalSurface->setObjectName("terminalSurface");
  terminalSurface->setGeometry(0, DesignedSize(120), DesignedSize(9495), DesignedSize(5775));

  scrollBar = new QScrollBar(Qt::Vertical, this);
  scrollBar->setObjectName("scrollBar");
  scrollBar->setGeometry(DesignedSize(9480), DesignedSize(120), DesignedSize(255), DesignedSize(5775));
  // The bar reaches as far as the newest line stored; none is yet.
  scrollBar->setRange(0, 0);
  scrollBar->setSingleStep(1);

  commandBox = new CommandLineBox(this);
  commandBox->setObjectName("commandBox");
  commandBox->setGeometry(0, DesignedSize(5880), DesignedSize(9735), DesignedSize(375));
  QFont commandFont("DejaVu Sans Mono");
  commandFont.setStyleHint(QFont::TypeWriter);
  commandFont.setPointSizeF(8.25);
  commandFont.setBold(true);
  commandBox->setFont(commandFont);
  // A command line has no length limit of its own; a long paste stays whole.
  commandBox->setMaxLength(1 << 24);

  // The invisible default button: Enter anywhere in the window presses it.
  enterButton = new QPushButton(this);
  enterButton->setObjectName("enterButton");
  enterButton->setGeometry(0, 0, DesignedSize(495), DesignedSize(195));
  enterButton->setVisible(false);

  connect(scrollBar, &QScrollBar::valueChanged, this,
          [this](int position) { ScrollBarMoved(session_, position); });
  connect(enterButton, &QPushButton::clicked, this, [this] { SubmitCommandLine(session_); });
  auto keyHandler = [this](QKeyEvent* event) {
    if ((event->modifiers() & Qt::KeypadModifier) && KeypadKeyDown(session_, event->key())) return true;
    // What is typed while the game hides the echo is a secret: no search
    // puts a sent line in its place and no completion reads it.
    const bool secret = session_.state.connection.typingSecret;
    if (event->key() == Qt::Key_R && event->modifiers() == Qt::ControlModifier && !secret) {
      OpenHistorySearch();
      return true;
    }
    if (event->key() == Qt::Key_Tab) return !secret && CompleteWord();
    if (TerminalKey(event)) return true;
    if (IsEnter(event->key())) {
      enterButton->click();
      return true;
    }
    return CommandLineKeyDown(session_, event->key());
  };
  commandBox->onKey = keyHandler;
  terminalSurface->onKey = keyHandler;
  // A login typed by hand (connect Nell lantern7) is masked from the first
  // letter of its password on, for the eye and for the screen reader.
  connect(commandBox, &QLineEdit::textChanged, this,
          [this] { windows_.MaskCommandLine(session_.state.connection.typingSecret); });
  // The surface never keeps the focus; typing always goes to the command line.
  connect(terminalSurface, &TerminalSurface::gotFocus, this, [this] { commandBox->setFocus(); });
  terminalSurface->installEventFilter(this);
  scrollBar->installEventFilter(this);
  terminalSurface->onSelect = [this](LinePlace place, bool extend) { Select(place, extend); };
  terminalSurface->onSelectEnd = [this] { ShareSelection(); };
  terminalSurface->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(terminalSurface, &QWidget::customContextMenuRequested, this, [this](QPoint at) { ShowContextMenu(at); });

  findBar = new FindBar(this);
  connect(findBar, &FindBar::find, this, [this](bool older) { Find(older, true); });
  connect(findBar, &FindBar::changed, this, [this] { Find(true, false); });
  connect(findBar, &FindBar::closed, this, [this] {
    search_.reset();
    match_.reset();
    ShowMarks();
    commandBox->setFocus();
  });

  historySearch = new HistorySearchBar(this);
  connect(historySearch, &HistorySearchBar::changed, this, [this] { SearchHistory(1); });
  connect(historySearch, &HistorySearchBar::older, this,
          [this] { SearchHistory(session_.state.commandLine.historyRecallIndex + 1); });
  connect(historySearch, &HistorySearchBar::accepted, this, [this] {
    commandBox->setFocus();
    enterButton->click();
  });
  connect(historySearch, &HistorySearchBar::cancelled, this, [this] {
    session_.state.commandLine.historyRecallIndex = 0;
    commandBox->setText(typedBeforeSearch_);
    commandBox->setFocus();
  });
  connect(historySearch, &HistorySearchBar::left, this, [this] { commandBox->setFocus(); });
  // Closed, the bar gives its rows back to the terminal.
  for (auto closed : {&HistorySearchBar::accepted, &HistorySearchBar::cancelled, &HistorySearchBar::left}) {
    connect(historySearch, closed, this, [this] { LayOut(); });
  }

  subWindow_ = area->addSubWindow(this, Qt::SubWindow | Qt::CustomizeWindowHint |
                                            Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
  subWindow_->setObjectName("TerminalSubWindow");
  subWindow_->setWindowTitle("Status");
  subWindow_->installEventFilter(this);
  workspace_ = area->viewport();
  workspace_->installEventFilter(this);
}

TerminalWindow::~TerminalWindow() = default;

bool TerminalWindow::FollowsWindow() const { return session_.terminal && session_.terminal->options.followWindow; }

void TerminalWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (FollowsWindow()) LayOut();
}

const std::string& TerminalWindow::Caption() const { return kelda::Caption(session_); }

void TerminalWindow::CaptionChanged() {
  if (captionFlushPending_) return;
  captionFlushPending_ = true;
  QMetaObject::invokeMethod(this, [this] { FlushCaption(); }, Qt::QueuedConnection);
}

void TerminalWindow::FlushCaption() {
  captionFlushPending_ = false;
  subWindow_->setWindowTitle(ToQt(ShownTerminalCaption(session_)));
  // In words, the main window says what the terminal window says.
  if (session_.state.desktop.captionsInWords) windows_.mainWindow->SetCaption(ShownMainCaption(session_, {}));
}

void TerminalWindow::ShowLiveTail() {
  if (liveTail == nullptr) return;
  const TerminalModel& model = static_cast<FullColourTerminal&>(*session_.terminal).Model();
  const bool scrolledBack = !model.Following();
  if (scrolledBack != split_) {
    split_ = scrolledBack;
    if (split_) {
      liveTail->Begin();
      liveTail->Update();  // in the terminal's font before it is measured
    }
    liveTail->setVisible(split_);
    LayOut();
  }
  if (split_) liveTail->Update();
}

void TerminalWindow::Loaded() {
  if (session_.terminal->FullColour()) {
    liveTail = new LiveTail(session_, static_cast<FullColourTerminal&>(*session_.terminal).Model(), this);
    connect(liveTail, &LiveTail::resized, this, [this] { LayOut(); });
  }
  subWindow_->resize(commandBox->width() + DesignedSize(500), terminalSurface->height() + DesignedSize(1000));
  subWindow_->move(0, 0);
  subWindow_->show();
}

void TerminalWindow::ShowScrollBar(const ScrollBarState& bar) {
  QSignalBlocker quiet(scrollBar);
  if (scrollBar->minimum() != bar.minimum || scrollBar->maximum() != bar.maximum) {
    scrollBar->setRange(bar.minimum, bar.maximum);
  }
  if (scrollBar->pageStep() != bar.pageStep) scrollBar->setPageStep(bar.pageStep);
  if (scrollBar->singleStep() != bar.singleStep) scrollBar->setSingleStep(bar.singleStep);
  if (scrollBar->value() != bar.value) scrollBar->setValue(bar.value);
  ShowLiveTail();
}

void TerminalWindow::OpenHistorySearch() {
  typedBeforeSearch_ = commandBox->text();
  historySearch->Open();
  PlaceHistorySearch();
  LayOut();
}

void TerminalWindow::PlaceHistorySearch() {
  const int height = historySearch->sizeHint().height();
  historySearch->setGeometry(0, std::max(commandBox->y() - height, 0), commandBox->width(), height);
}

void TerminalWindow::SearchHistory(int from) {
  const std::string text = windows_.GameBytes(historySearch->searchText->text());
  std::optional<int> slot = FindInRecall(session_.state.commandLine, text, from);
  if (slot) {
    ShowRecalled(session_, *slot);
  } else if (from <= 1) {
    // Nothing holds the text: the line is as the player typed it.
    session_.state.commandLine.historyRecallIndex = 0;
    commandBox->setText(typedBeforeSearch_);
  }
  historySearch->SetFound(slot.has_value() || text.empty());
}

bool TerminalWindow::CompleteWord() {
  const QString text = commandBox->text();
  LineEdit line{windows_.GameBytes(text), windows_.GameBytes(text.left(commandBox->cursorPosition())).size()};
  // The words are gathered from the lines the terminal holds, as Tab asks.
  std::optional<LineEdit> completed = session_.completer->Complete(line, session_.terminal->GameLinesNewestFirst());
  if (!completed) return false;
  commandBox->setText(windows_.FromGameBytes(completed->text));
  commandBox->setCursorPosition(
      static_cast<int>(windows_.FromGameBytes(completed->text.substr(0, completed->cursor)).size()));
  return true;
}

void TerminalWindow::FocusCommandLine() {
  subWindow_->mdiArea()->setActiveSubWindow(subWindow_);
  commandBox->setFocus();
}

void TerminalWindow::LayOut() {
  if (FollowsWindow()) {
    // Everything follows the window: the surface takes what the command
    // line leaves of the height, the command line the whole width.
    const int top = DesignedSize(120);
    const int bar = scrollBar->width();
    const int line = commandBox->height();
    const int surfaceHeight = std::max(height() - top - line - 2, 1);
    terminalSurface->resize(std::max(width() - bar, 1), terminalSurface->height());
    PlaceSurfaces(top, surfaceHeight);
    commandBox->setGeometry(0, top + surfaceHeight + 1, width(), line);
  } else {
    int windowWidth = subWindow_->width();
    if (windowWidth <= DesignedSize(1000)) return;
    terminalSurface->resize(windowWidth - DesignedSize(500), terminalSurface->height());
    PlaceSurfaces(DesignedSize(120), DesignedSize(5775));
  }
  findBar->move(std::max(terminalSurface->width() - findBar->width(), 0), terminalSurface->y());
  if (historySearch->isVisible()) PlaceHistorySearch();
  FitTerminal(session_);
  // Painted with the rest of the window, never at once: a paint in the
  // middle of a resize goes to the window's old image and is lost, leaving
  // stale or black parts of it on screen until something covers them.
  terminalSurface->update();
}

void TerminalWindow::PlaceSurfaces(int top, int areaHeight) {
  const int surfaceWidth = terminalSurface->width();
  const int bar = scrollBar->width();
  // The history search stands over the command line, above the terminal's foot.
  const int search = historySearch->isVisible() ? historySearch->sizeHint().height() : 0;
  areaHeight = std::max(areaHeight - search, 1);
  int upper = areaHeight;
  if (split_) {
    // The tail takes what it asks, but leaves the part read back a few rows.
    const int tail = std::min(liveTail->WantedHeight(), std::max(areaHeight - 3 * terminalSurface->RowHeight(), 0));
    upper = std::max(areaHeight - tail, 1);
    liveTail->setGeometry(0, top + upper, surfaceWidth + bar, areaHeight - upper);
    liveTail->raise();
  }
  terminalSurface->setGeometry(0, top, surfaceWidth, upper);
  scrollBar->setGeometry(surfaceWidth, top, bar, upper);
}

bool TerminalWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == workspace_ && event->type() == QEvent::Resize) {
    FillWorkspace();
  } else if (watched == subWindow_ && event->type() == QEvent::Resize) {
    if (!FollowsWindow()) LayOut();
  } else if (watched == scrollBar && event->type() == QEvent::KeyPress &&
             IsEnter(static_cast<QKeyEvent*>(event)->key())) {
    enterButton->click();
    return true;
  } else if (watched == terminalSurface && event->type() == QEvent::Wheel) {
    // The wheel over the text pages the scroll bar, as players expect.
    QCoreApplication::sendEvent(scrollBar, event);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kelda
