#include "ui/Statform.h"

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
#include "ui/MDIForm1.h"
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

Statform::Statform(Windows& windows) : QWidget(nullptr), windows_(windows), session_(windows.session) {
  Session& session = session_;
  QMdiArea* area = windows.mdiForm1->mdiArea;
  setObjectName("Statform");
  setAutoFillBackground(true);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(static_cast<QRgb>(session.state.panelGrey)));
  setPalette(grey);

  statdata = new TerminalSurface(*session.surface, this);
  statdata->setObjectName("statdata");
  statdata->setGeometry(0, Twips(120), Twips(9495), Twips(5775));

  VScroll1 = new QScrollBar(Qt::Vertical, this);
  VScroll1->setObjectName("VScroll1");
  VScroll1->setGeometry(Twips(9480), Twips(120), Twips(255), Twips(5775));
  // The bar reaches as far as the newest line stored; none is yet.
  VScroll1->setRange(0, 0);
  VScroll1->setSingleStep(1);

  sendtextbox = new CommandLineBox(this);
  sendtextbox->setObjectName("sendtextbox");
  sendtextbox->setGeometry(0, Twips(5880), Twips(9735), Twips(375));
  QFont commandFont("DejaVu Sans Mono");
  commandFont.setStyleHint(QFont::TypeWriter);
  commandFont.setPointSizeF(8.25);
  commandFont.setBold(true);
  sendtextbox->setFont(commandFont);
  // A command line has no length limit of its own; a long paste stays whole.
  sendtextbox->setMaxLength(1 << 24);

  // The invisible default button: Enter anywhere in the window presses it.
  HitEnter = new QPushButton(this);
  HitEnter->setObjectName("HitEnter");
  HitEnter->setGeometry(0, 0, Twips(495), Twips(195));
  HitEnter->setVisible(false);

  connect(VScroll1, &QScrollBar::valueChanged, this,
          [this](int position) { ScrollBarMoved(session_, position); });
  connect(HitEnter, &QPushButton::clicked, this, [this] { SubmitCommandLine(session_); });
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
      HitEnter->click();
      return true;
    }
    return CommandLineKeyDown(session_, event->key());
  };
  sendtextbox->onKey = keyHandler;
  statdata->onKey = keyHandler;
  // The surface never keeps the focus; typing always goes to the command line.
  connect(statdata, &TerminalSurface::gotFocus, this, [this] { sendtextbox->setFocus(); });
  statdata->installEventFilter(this);
  VScroll1->installEventFilter(this);
  statdata->onSelect = [this](LinePlace place, bool extend) { Select(place, extend); };
  statdata->onSelectEnd = [this] { ShareSelection(); };
  statdata->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(statdata, &QWidget::customContextMenuRequested, this, [this](QPoint at) { ShowContextMenu(at); });

  findBar = new FindBar(this);
  connect(findBar, &FindBar::find, this, [this](bool older) { Find(older, true); });
  connect(findBar, &FindBar::changed, this, [this] { Find(true, false); });
  connect(findBar, &FindBar::closed, this, [this] {
    search_.reset();
    match_.reset();
    ShowMarks();
    sendtextbox->setFocus();
  });

  historySearch = new HistorySearchBar(this);
  connect(historySearch, &HistorySearchBar::changed, this, [this] { SearchHistory(1); });
  connect(historySearch, &HistorySearchBar::older, this,
          [this] { SearchHistory(session_.state.commandLine.historyRecallIndex + 1); });
  connect(historySearch, &HistorySearchBar::accepted, this, [this] {
    sendtextbox->setFocus();
    HitEnter->click();
  });
  connect(historySearch, &HistorySearchBar::cancelled, this, [this] {
    session_.state.commandLine.historyRecallIndex = 0;
    sendtextbox->setText(typedBeforeSearch_);
    sendtextbox->setFocus();
  });
  connect(historySearch, &HistorySearchBar::left, this, [this] { sendtextbox->setFocus(); });
  // Closed, the bar gives its rows back to the terminal.
  for (auto closed : {&HistorySearchBar::accepted, &HistorySearchBar::cancelled, &HistorySearchBar::left}) {
    connect(historySearch, closed, this, [this] { LayOut(); });
  }

  subWindow_ = area->addSubWindow(this, Qt::SubWindow | Qt::CustomizeWindowHint |
                                            Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
  subWindow_->setObjectName("StatformWindow");
  subWindow_->setWindowTitle("Status");
  subWindow_->installEventFilter(this);
  workspace_ = area->viewport();
  workspace_->installEventFilter(this);
}

Statform::~Statform() = default;

bool Statform::FollowsWindow() const { return session_.terminal && session_.terminal->options.followWindow; }

void Statform::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (FollowsWindow()) LayOut();
}

const std::string& Statform::Caption() const { return kelda::Caption(session_); }

void Statform::CaptionChanged() {
  if (captionFlushPending_) return;
  captionFlushPending_ = true;
  QMetaObject::invokeMethod(this, [this] { FlushCaption(); }, Qt::QueuedConnection);
}

void Statform::FlushCaption() {
  captionFlushPending_ = false;
  subWindow_->setWindowTitle(ToQt(ShownTerminalCaption(session_)));
  // In words, the main window says what the terminal window says.
  if (session_.state.desktop.captionsInWords) windows_.mdiForm1->SetCaption(ShownMainCaption(session_, {}));
}

void Statform::ShowLiveTail() {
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

void Statform::Loaded() {
  if (session_.terminal->FullColour()) {
    liveTail = new LiveTail(session_, static_cast<FullColourTerminal&>(*session_.terminal).Model(), this);
    connect(liveTail, &LiveTail::resized, this, [this] { LayOut(); });
  }
  subWindow_->resize(sendtextbox->width() + Twips(500), statdata->height() + Twips(1000));
  subWindow_->move(0, 0);
  subWindow_->show();
}

void Statform::ShowScrollBar(const ScrollBarState& bar) {
  QSignalBlocker quiet(VScroll1);
  if (VScroll1->minimum() != bar.minimum || VScroll1->maximum() != bar.maximum) {
    VScroll1->setRange(bar.minimum, bar.maximum);
  }
  if (VScroll1->pageStep() != bar.pageStep) VScroll1->setPageStep(bar.pageStep);
  if (VScroll1->singleStep() != bar.singleStep) VScroll1->setSingleStep(bar.singleStep);
  if (VScroll1->value() != bar.value) VScroll1->setValue(bar.value);
  ShowLiveTail();
}

void Statform::OpenHistorySearch() {
  typedBeforeSearch_ = sendtextbox->text();
  historySearch->Open();
  PlaceHistorySearch();
  LayOut();
}

void Statform::PlaceHistorySearch() {
  const int height = historySearch->sizeHint().height();
  historySearch->setGeometry(0, std::max(sendtextbox->y() - height, 0), sendtextbox->width(), height);
}

void Statform::SearchHistory(int from) {
  const std::string text = windows_.GameBytes(historySearch->searchText->text());
  std::optional<int> slot = FindInRecall(session_.state.commandLine, text, from);
  if (slot) {
    ShowRecalled(session_, *slot);
  } else if (from <= 1) {
    // Nothing holds the text: the line is as the player typed it.
    session_.state.commandLine.historyRecallIndex = 0;
    sendtextbox->setText(typedBeforeSearch_);
  }
  historySearch->SetFound(slot.has_value() || text.empty());
}

bool Statform::CompleteWord() {
  const QString text = sendtextbox->text();
  LineEdit line{windows_.GameBytes(text), windows_.GameBytes(text.left(sendtextbox->cursorPosition())).size()};
  std::optional<LineEdit> completed = session_.completer->Complete(line);
  if (!completed) return false;
  sendtextbox->setText(windows_.FromGameBytes(completed->text));
  sendtextbox->setCursorPosition(
      static_cast<int>(windows_.FromGameBytes(completed->text.substr(0, completed->cursor)).size()));
  return true;
}

void Statform::FocusCommandLine() {
  subWindow_->mdiArea()->setActiveSubWindow(subWindow_);
  sendtextbox->setFocus();
}

void Statform::LayOut() {
  if (FollowsWindow()) {
    // Everything follows the window: the surface takes what the command
    // line leaves of the height, the command line the whole width.
    const int top = Twips(120);
    const int bar = VScroll1->width();
    const int line = sendtextbox->height();
    const int surfaceHeight = std::max(height() - top - line - 2, 1);
    statdata->resize(std::max(width() - bar, 1), statdata->height());
    PlaceSurfaces(top, surfaceHeight);
    sendtextbox->setGeometry(0, top + surfaceHeight + 1, width(), line);
  } else {
    int windowWidth = subWindow_->width();
    if (windowWidth <= Twips(1000)) return;
    statdata->resize(windowWidth - Twips(500), statdata->height());
    PlaceSurfaces(Twips(120), Twips(5775));
  }
  findBar->move(std::max(statdata->width() - findBar->width(), 0), statdata->y());
  if (historySearch->isVisible()) PlaceHistorySearch();
  FitTerminal(session_);
  // Painted with the rest of the window, never at once: a paint in the
  // middle of a resize goes to the window's old image and is lost, leaving
  // stale or black parts of it on screen until something covers them.
  statdata->update();
}

void Statform::PlaceSurfaces(int top, int areaHeight) {
  const int surfaceWidth = statdata->width();
  const int bar = VScroll1->width();
  // The history search stands over the command line, above the terminal's foot.
  const int search = historySearch->isVisible() ? historySearch->sizeHint().height() : 0;
  areaHeight = std::max(areaHeight - search, 1);
  int upper = areaHeight;
  if (split_) {
    // The tail takes what it asks, but leaves the part read back a few rows.
    const int tail = std::min(liveTail->WantedHeight(), std::max(areaHeight - 3 * statdata->RowHeight(), 0));
    upper = std::max(areaHeight - tail, 1);
    liveTail->setGeometry(0, top + upper, surfaceWidth + bar, areaHeight - upper);
    liveTail->raise();
  }
  statdata->setGeometry(0, top, surfaceWidth, upper);
  VScroll1->setGeometry(surfaceWidth, top, bar, upper);
}

bool Statform::eventFilter(QObject* watched, QEvent* event) {
  if (watched == workspace_ && event->type() == QEvent::Resize) {
    FillWorkspace();
  } else if (watched == subWindow_ && event->type() == QEvent::Resize) {
    if (!FollowsWindow()) LayOut();
  } else if (watched == VScroll1 && event->type() == QEvent::KeyPress &&
             IsEnter(static_cast<QKeyEvent*>(event)->key())) {
    HitEnter->click();
    return true;
  } else if (watched == statdata && event->type() == QEvent::Wheel) {
    // The wheel over the text pages the scroll bar, as players expect.
    QCoreApplication::sendEvent(VScroll1, event);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kelda
