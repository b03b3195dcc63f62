#include "ui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <chrono>
#include <QAction>
#include <QActionGroup>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <tuple>

#include "flow/MainWindowCommands.h"
#include "session/Session.h"
#include "automation/Targets.h"
#include "platform/TextRules.h"
#include "settings/SettingsKeys.h"
#include "speech/Speech.h"
#include "speech/SpeechWords.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalOptions.h"
#include "ui/FindBar.h"
#include "ui/Latin1.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"
#include "ui/TerminalSurface.h"
#include "ui/Windows.h"

namespace kelda {

namespace {

// Set on the switch images by NameControls and read by AccessibleImageButton; an image without it
// counts as a push button.
const char* const kSwitchProperty = "keldaSwitch";

// A screen reader listens (the desktop's accessibility is on): without one,
// nothing of the reader's is worked out at all.
bool Listening() { return QAccessible::isActive(); }

// Relies on the reader having the surface as its QObject parent. Null until a reader exists, which
// is why the terminal's interface checks for it in every method that needs it.
TerminalReader* ReaderOf(QObject* surface) {
  return surface->findChild<TerminalReader*>(QString(), Qt::FindDirectChildrenOnly);
}

// The terminal surface: read-only lines of text, with the reader's caret.
class AccessibleTerminal : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit AccessibleTerminal(QWidget* surface) : QAccessibleWidget(surface, QAccessible::Terminal) {}

  // The cast to the second base matters: the caller turns the void pointer back into a
  // QAccessibleTextInterface pointer, and that base does not sit at the address of the whole
  // object.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text which) const override {
    if (which == QAccessible::Name) return QStringLiteral("Game text");
    if (which == QAccessible::Description) {
      return QStringLiteral("The game's lines. Ctrl+Shift+T reads them with the arrow keys; "
                            "Escape goes back to the command line.");
    }
    return QAccessibleWidget::text(which);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.editable = false;
    state.selectableText = true;
    return state;
  }

  // The text interface.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    auto selected = Reader() ? Reader()->Selection() : std::nullopt;
    if (index == 0 && selected) std::tie(*start, *end) = *selected;
  }
  int selectionCount() const override { return Reader() && Reader()->Selection() ? 1 : 0; }
  // There is one selection at most, so adding one replaces what was selected.
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override {
    if (Reader()) Reader()->ClearSelection();
  }
  // The first move drops the anchor at `start`, the second extends from it: 5 and 9 leave the
  // anchor at 5 and the caret at 9. `end` may lie before `start`; the caret then stands at the
  // front of the selection.
  void setSelection(int, int start, int end) override {
    if (!Reader()) return;
    Reader()->MoveCaret(start, false);
    Reader()->MoveCaret(end, true);
  }
  int cursorPosition() const override { return Reader() ? Reader()->Caret() : 0; }
  void setCursorPosition(int position) override {
    if (Reader()) Reader()->MoveCaret(position, false);
  }
  // A negative `end` means the end of the text. With 10 characters, (4, -1) gives the last six,
  // and (8, 3) gives nothing, because `end` is clamped to no less than the already clamped
  // `start`.
  QString text(int start, int end) const override {
    if (!Reader()) return {};
    const QString& all = Reader()->Text().Text();
    start = std::clamp(start, 0, static_cast<int>(all.size()));
    end = end < 0 ? static_cast<int>(all.size()) : std::clamp(end, start, static_cast<int>(all.size()));
    return all.mid(start, end - start);
  }
  int characterCount() const override { return Reader() ? Reader()->Text().Length() : 0; }
  QRect characterRect(int) const override { return {}; }
  // `point` is in screen coordinates, while PlaceAt wants the surface's own. The answer is -1 when
  // the point is over no line.
  int offsetAtPoint(const QPoint& point) const override {
    auto* surface = static_cast<TerminalSurface*>(widget());
    std::optional<LinePlace> place = surface->PlaceAt(surface->mapFromGlobal(point));
    if (!place || !Reader()) return -1;
    return Reader()->Text().OffsetOf(*place);
  }
  void scrollToSubstring(int start, int) override {
    if (Reader()) Reader()->Reveal(start);
  }
  // Reports the whole text as a single stretch without attributes, so a reader stepping from
  // stretch to stretch is through in one step.
  QString attributes(int offset, int* start, int* end) const override {
    *start = 0;
    *end = std::max(characterCount(), offset);
    return {};
  }

 private:
  TerminalReader* Reader() const { return ReaderOf(object()); }
};

// A switch image is a check button; the link-dead image a push button.
class AccessibleImageButton : public QAccessibleWidget {
 public:
  // The role is settled here once, so the switch property must be on the image before Qt first
  // creates its interface.
  explicit AccessibleImageButton(QWidget* image)
      : QAccessibleWidget(image, IsSwitch(image) ? QAccessible::CheckBox : QAccessible::Button) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (IsSwitch(widget())) {
      state.checkable = true;
      state.checked = On();
    }
    return state;
  }
  QStringList actionNames() const override {
    return {IsSwitch(widget()) ? toggleAction() : pressAction()};
  }
  // Emits the same signal as a click of the image, so whatever is connected to the click does the
  // work and this class changes no state of its own.
  void doAction(const QString& action) override {
    if (action == toggleAction() || action == pressAction()) emit static_cast<ImageButton*>(widget())->clicked();
  }

  static bool IsSwitch(const QWidget* image) { return image->property(kSwitchProperty).toBool(); }

 private:
  bool On() const {
    auto* window = qobject_cast<MainWindow*>(widget()->window());
    return window != nullptr && SwitchShowsOn(*window, static_cast<const ImageButton*>(widget()));
  }
};

// A gauge is named with its reading ("HP 75 of 100"), made when a reader
// asks: every prompt changes the readings, and most evenings nobody asks.
class AccessibleGauge : public QAccessibleWidget {
 public:
  explicit AccessibleGauge(GaugeLabel* gauge) : QAccessibleWidget(gauge, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    const auto* gauge = static_cast<const GaugeLabel*>(widget());
    return GaugeWords(gauge->which, gauge->shown, static_cast<std::int16_t>(gauge->maximum));
  }
};

// Qt calls this with the object's class name and, while it gets null, with the names of its base
// classes in turn. Gauges are caught at "QLabel", a name plain labels share, so the dynamic_cast
// tells them apart. Null leaves the widget to Qt's own interface.
QAccessibleInterface* MakeInterface(const QString& className, QObject* object) {
  if (!object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (className == QLatin1String("kelda::TerminalSurface")) return new AccessibleTerminal(widget);
  if (className == QLatin1String("kelda::ImageButton")) return new AccessibleImageButton(widget);
  if (auto* gauge = dynamic_cast<GaugeLabel*>(widget); gauge != nullptr && className == QLatin1String("QLabel")) {
    return new AccessibleGauge(gauge);
  }
  return nullptr;
}

// The switch's check state changed (the reader asks for the new one).
void TellCheckedChanged(QObject* object) {
  if (!Listening()) return;
  // In this event a set flag means "this one changed", not "this is now on", so it is set for a
  // switch going off too.
  QAccessible::State changed;
  changed.checked = true;
  QAccessibleStateChangeEvent event(object, changed);
  QAccessible::updateAccessibility(&event);
}

// A menu item as it is spoken: its caption without the mnemonic's mark.
QString MenuItemName(const QAction* action) {
  QString name = action->text();
  name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return name.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

void SetNameIfChanged(QWidget* widget, const QString& name) {
  if (widget->accessibleName() != name) widget->setAccessibleName(name);
}

// Where the events go after the mask: the handler installed before it (a
// test's), or the platform's bridge to the screen reader. Qt keeps its
// update handler as a plain function, so this is the one place it is held.
QAccessible::UpdateHandler nextHandler = nullptr;

// Qt tells the characters typed into a masked line edit (the command line
// while the game hides the echo, the password box) in the clear, and a
// screen reader speaks them: told here as the mask characters shown.
void MaskSecrets(QAccessibleEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(event->object());
  const bool secret = edit != nullptr && edit->echoMode() != QLineEdit::Normal;
  auto masked = [edit](const QString& text) {
    if (edit->echoMode() == QLineEdit::NoEcho) return QString();
    const QChar mask(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
    return QString(text.size(), mask);
  };
  auto pass = [](QAccessibleEvent* passed) {
    if (nextHandler != nullptr) {
      nextHandler(passed);
    } else if (QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility()) {
      platform->notifyAccessibilityUpdate(passed);
    }
  };
  if (secret && event->type() == QAccessible::TextInserted) {
    auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
    QAccessibleTextInsertEvent safe(edit, inserted->changePosition(), masked(inserted->textInserted()));
    pass(&safe);
  } else if (secret && event->type() == QAccessible::TextRemoved) {
    auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
    QAccessibleTextRemoveEvent safe(edit, removed->changePosition(), masked(removed->textRemoved()));
    pass(&safe);
  } else if (secret && event->type() == QAccessible::TextUpdated) {
    auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
    QAccessibleTextUpdateEvent safe(edit, updated->changePosition(), masked(updated->textRemoved()),
                                    masked(updated->textInserted()));
    pass(&safe);
  } else {
    pass(event);
  }
}

}  // namespace

void InstallAccessibleInterfaces() {
  static bool installed = false;
  if (!installed) {
    installed = true;
    QAccessible::installFactory(MakeInterface);
  }
  // Again for each program's windows: a test may have put its own handler
  // in front meanwhile.
  const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(MaskSecrets);
  if (previous != MaskSecrets) nextHandler = previous;
}

// ---- The terminal reader ----

TerminalReader::TerminalReader(Session& session, TerminalWindow& terminalWindow)
    : QObject(terminalWindow.terminalSurface), session_(session), terminalWindow_(terminalWindow) {
  TerminalSurface* surface = terminalWindow.terminalSurface;
  surface->installEventFilter(this);
  // The mouse's selection is the reader's selection too.
  auto select = surface->onSelect;
  surface->onSelect = [this, select](LinePlace place, bool extend) {
    if (!extend || !anchor_) anchor_ = place;
    caret_ = place;
    if (select) select(place, extend);
  };
}

// May send events, since catching up tells a listening reader what changed. Offsets taken before
// this call may no longer fit the text after it.
const TerminalText& TerminalReader::Text() {
  CatchUp();
  return text_;
}

void TerminalReader::LinesMayHaveChanged() {
  // While reading, the caret follows the newest line even when nothing is told.
  if ((!announce && !reading_) || scheduled_) return;
  if (!Listening() && !reading_) {
    unheard_ = true;
    return;
  }
  scheduled_ = true;
  // Once the batch is done and the window's events run again: one event for
  // all the lines of the batch.
  QTimer::singleShot(0, this, [this] {
    scheduled_ = false;
    CatchUp();
  });
}

void TerminalReader::CatchUp() {
  if (!session_.terminal) return;
  const bool onNewest = OnNewestLine();
  TerminalText::Change change = text_.Update(session_.terminal->Lines(), session_.terminal->ShownAs());
  // A caret on the newest line stays on it as lines come: the next Up reads
  // the line before the newest. It moves without a word, since the lines
  // are spoken as they come.
  if (reading_ && onNewest && !change.Empty() && !text_.Empty()) {
    caret_ = text_.PlaceOf(text_.LineStart(text_.Length()));
    if (!anchor_ || *anchor_ == caret_) anchor_.reset();
  }
  // The first text, and lines that came while no screen reader listened,
  // are read rather than told: a reader that starts late is not flooded
  // with the whole scrollback.
  const bool tell = announce && built_ && !unheard_;
  built_ = true;
  unheard_ = false;
  if (!tell || change.Empty() || !Listening()) return;
  QObject* surface = terminalWindow_.terminalSurface;
  if (!change.removed.isEmpty()) {
    QAccessibleTextRemoveEvent removed(surface, 0, change.removed);
    QAccessible::updateAccessibility(&removed);
  }
  if (change.replaced.isEmpty()) {
    QAccessibleTextInsertEvent inserted(surface, change.position, change.inserted);
    QAccessible::updateAccessibility(&inserted);
  } else {
    QAccessibleTextUpdateEvent updated(surface, change.position, change.replaced, change.inserted);
    QAccessible::updateAccessibility(&updated);
  }
}

// The caret is kept as a place in a line and worked out as an offset each time, because offsets
// shift when text goes from the front and line numbers do not.
int TerminalReader::Caret() { return Text().OffsetOf(caret_); }

std::optional<std::pair<int, int>> TerminalReader::Selection() {
  if (!anchor_ || *anchor_ == caret_) return std::nullopt;
  int from = Text().OffsetOf(*anchor_);
  // Uses text_ directly, as the line above has just caught up; both offsets must come from the
  // same text.
  int to = text_.OffsetOf(caret_);
  if (from == to) return std::nullopt;
  // Puts the ends in order: an anchor at 9 and a caret at 5 give 5 and 9. The references minmax
  // returns are copied into the result before the two locals go.
  return std::minmax(from, to);
}

void TerminalReader::MoveCaret(int offset, bool extend) {
  const bool hadSelection = Selection().has_value();
  const LinePlace place = Text().PlaceOf(offset);
  // Through the surface's selection, so that what the keyboard selects is
  // shown and copied as a mouse selection is.
  terminalWindow_.terminalSurface->onSelect(place, extend);
  Reveal(offset);
  TellCaret(hadSelection || Selection().has_value());
  FollowReading();
}

bool TerminalReader::OnNewestLine() const { return text_.Empty() || caret_.line + 1 >= text_.EndLine(); }

void TerminalReader::FollowReading() {
  // Away from the newest line the game's lines are counted, not read over
  // the line the player is reading.
  session_.speech->narrator.SetReadingBack(reading_ && !OnNewestLine());
}

// A move to where the caret already is, without extending, brings the anchor to the caret, and
// that counts as no selection.
void TerminalReader::ClearSelection() { MoveCaret(Caret(), false); }

// Reads the offset against text_ as it stands, without catching up, so that the text does not
// shift under an offset the caller already has.
void TerminalReader::Reveal(int offset) {
  if (session_.terminal && !text_.Empty()) session_.terminal->Reveal(text_.PlaceOf(offset));
}

void TerminalReader::TellCaret(bool selectionChanged) {
  if (!Listening()) return;
  QObject* surface = terminalWindow_.terminalSurface;
  QAccessibleTextCursorEvent moved(surface, Caret());
  QAccessible::updateAccessibility(&moved);
  if (!selectionChanged) return;
  auto selected = Selection();
  QAccessibleTextSelectionEvent selection(surface, selected ? selected->first : -1, selected ? selected->second : -1);
  QAccessible::updateAccessibility(&selection);
}

void TerminalReader::StartReading() {
  TerminalSurface* surface = terminalWindow_.terminalSurface;
  const TerminalText& text = Text();
  // Reading starts at the newest line, from where the older ones are a key
  // away.
  if (!reading_ || caret_.line < text.FirstLine() || caret_.line >= text.EndLine()) {
    anchor_.reset();
    caret_ = text.PlaceOf(text.LineStart(text.Length()));
  }
  reading_ = true;
  FollowReading();
  surface->keepsFocus = true;
  terminalWindow_.FocusCommandLine();  // the terminal window comes to the front
  surface->setFocus(Qt::ShortcutFocusReason);
  TellCaret(false);
}

void TerminalReader::StopReading() {
  reading_ = false;
  FollowReading();
  terminalWindow_.terminalSurface->keepsFocus = false;
  terminalWindow_.FocusCommandLine();
}

// Returns true when the key is used up, even if the caret cannot move, and false for keys that are
// not its own, which then go on to the surface.
bool TerminalReader::MoveKey(int key, Qt::KeyboardModifiers modifiers) {
  const TerminalText& text = Text();
  const int caret = Caret();
  const bool control = modifiers & Qt::ControlModifier;
  int to = caret;
  switch (key) {
    // A character beyond the first 65536 is two of the text: stepped over whole.
    case Qt::Key_Left:
      to = std::max(caret - 1, 0);
      // With a pair at offsets 4 and 5, Left from 6 lands on 5, the low half, and goes on to 4.
      if (to > 0 && text.Text()[to].isLowSurrogate()) --to;
      break;
    case Qt::Key_Right:
      to = std::min(caret + 1, text.Length());
      if (to < text.Length() && text.Text()[to].isLowSurrogate()) ++to;
      break;
    case Qt::Key_Home: to = control ? 0 : text.LineStart(caret); break;
    // Ctrl+End goes to the start of the last line, not its end, so that the newest line can be
    // read from its beginning.
    case Qt::Key_End: to = control ? text.LineStart(text.Length()) : text.LineEnd(caret); break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const int start = text.LineStart(caret);
      const int column = caret - start;
      if (key == Qt::Key_Up && start == 0) return true;
      if (key == Qt::Key_Down && text.LineEnd(caret) >= text.Length()) return true;
      // One character separates lines, so start - 1 lies in the line above. From offset 28 in a
      // line starting at 20, the column is 8; if the line above runs from 14 to 19, Up gives
      // min(22, 19) = 19. The column is not remembered: the next Up starts from column 5.
      const int other = key == Qt::Key_Up ? text.LineStart(start - 1) : text.LineEnd(caret) + 1;
      to = std::min(other + column, text.LineEnd(other));
      break;
    }
    default: return false;
  }
  MoveCaret(to, modifiers & Qt::ShiftModifier);
  return true;
}

bool TerminalReader::eventFilter(QObject* watched, QEvent* event) {
  if (watched != terminalWindow_.terminalSurface) return false;
  if (event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // A menu or another window for a moment leaves the reading where it was.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
      reading_ = false;
      FollowReading();
      terminalWindow_.terminalSurface->keepsFocus = false;
    }
    return false;
  }
  if (event->type() != QEvent::KeyPress || !reading_) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Escape && !terminalWindow_.findBar->isVisible()) {
    StopReading();
    return true;
  }
  // Typing goes back to the command line, with the key typed there.
  const QString typed = key->text();
  if (!typed.isEmpty() && typed.front().isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    StopReading();
    QCoreApplication::sendEvent(terminalWindow_.commandBox, key);
    return true;
  }
  return MoveKey(key->key(), key->modifiers());
}

// ---- The windows ----

Accessibility::Accessibility(Windows& windows)
    : QObject(windows.mainWindow.get()), windows_(windows), session_(windows.session) {
  reader = new TerminalReader(session_, *windows.terminalWindow);
  NameControls();
  BuildMenuItems();
}

void Accessibility::NameControls() {
  MainWindow& window = *windows_.mainWindow;
  struct Named {
    ImageButton* image;
    const char* name;
  } switches[] = {{window.triggersSwitch, "Triggers"}, {window.loggingSwitch, "Logging"},
                  {window.echoSwitch, "Echo sends"}, {window.timerSwitch, "Timer"},
                  {window.awaySwitch, "Away"},       {window.rescueSwitch, "Rescue"}};
  for (const Named& named : switches) {
    named.image->setProperty(kSwitchProperty, true);
    named.image->setAccessibleName(named.name);
  }
  window.linkDeadButton->setAccessibleName("Go link-dead");
  window.linkDeadButton->setAccessibleDescription("Drops the connection and quits at once");
  window.CharacterStatus->setAccessibleName("Health");
  window.TargetFrame->setAccessibleName("Target Acquisition");
  const Gauge gauges[] = {Gauge::Hits, Gauge::Mana, Gauge::Carry};
  for (Gauge gauge : gauges) GaugeShown(gauge, GaugeState{});
  TargetsShown(session_.state.targets);

  TerminalWindow& terminal = *windows_.terminalWindow;
  terminal.commandBox->setAccessibleName("Command line");
  terminal.scrollBar->setAccessibleName("Scrollback");
  terminal.enterButton->setAccessibleName("Send");
}

void Accessibility::BuildMenuItems() {
  MainWindow& window = *windows_.mainWindow;
  Session& s = session_;
  readTerminal = new QAction("Read the &Terminal", &window);
  readTerminal->setObjectName("readTerminalAction");
  readTerminal->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
  readTerminal->setShortcutContext(Qt::WindowShortcut);
  connect(readTerminal, &QAction::triggered, this, [this] {
    reader->Reading() ? reader->StopReading() : reader->StartReading();
  });
  window.screenMenu->addAction(readTerminal);
  window.addAction(readTerminal);

  // The switches of the status bar, from the keyboard: each item is the
  // switch's click, and its check mark follows what the switch shows.
  window.switchesMenu->addSeparator();
  auto item = [&](const char* name, const char* caption, auto click) {
    QAction* action = window.switchesMenu->addAction(caption);
    action->setObjectName(name);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, action, click, &s] {
      click(s);
      action->setChecked(action->property("shownOn").toBool());
      SpeakSwitch(s, MenuItemName(action), action->isChecked());
    });
    return action;
  };
  triggers = item("triggersSwitchAction", "T&riggers", TriggersSwitchClick);
  logging = item("loggingSwitchAction", "&Logging", LoggingSwitchClick);
  echoSends = item("echoSwitchAction", "&Echo sends", EchoSwitchClick);
  away = item("awaySwitchAction", "A&way", AwaySwitchClick);

  window.switchesMenu->addSeparator();
  auto* targets = new QActionGroup(this);
  autoTarget = item("autoTargetAction", "&Auto target", AutoTargetClick);
  manualTarget = item("manualTargetAction", "&Manual target", ManualTargetClick);
  targets->addAction(autoTarget);
  targets->addAction(manualTarget);
  targets->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  TargetsShown(session_.state.targets);

  // The other switches of the menus say their new state too.
  for (QAction* toggle : {window.timedActionAction, window.rescueAction, window.alternateCrAction,
                          window.showStatusBarAction, window.historyAction}) {
    connect(toggle, &QAction::triggered, this,
            [this, toggle] { SpeakSwitch(session_, MenuItemName(toggle), toggle->isChecked()); });
  }
  BuildSpeechKeys();
}

void Accessibility::BuildSpeechKeys() {
  MainWindow& window = *windows_.mainWindow;
  speakGauges = new QAction("Speak the &Gauges", &window);
  speakGauges->setObjectName("speakGaugesAction");
  speakGauges->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
  speakGauges->setShortcutContext(Qt::WindowShortcut);
  connect(speakGauges, &QAction::triggered, this, [this] { SpeakGauges(session_); });
  window.screenMenu->addAction(speakGauges);
  window.addAction(speakGauges);

  // Ctrl+1 to Ctrl+9 and Ctrl+0: the newest ten lines, Ctrl+1 the newest.
  for (int number = 1; number <= 10; ++number) {
    auto* recent = new QAction(QString("Speak line %1").arg(number), &window);
    recent->setObjectName(QString("speakLine%1Action").arg(number));
    recent->setShortcut(QKeySequence(Qt::CTRL | (number == 10 ? Qt::Key_0 : Qt::Key(Qt::Key_0 + number))));
    recent->setShortcutContext(Qt::WindowShortcut);
    connect(recent, &QAction::triggered, this, [this, number] {
      if (std::optional<QString> copied = RecentLineKey(session_, number, std::chrono::steady_clock::now())) {
        QGuiApplication::clipboard()->setText(*copied);
      }
    });
    window.addAction(recent);
    speakLines.push_back(recent);
  }
}

void Accessibility::TerminalLoaded() {
  reader->announce = EqualsNoCase(Trim(ReadSetting(session_.settings, key::kAnnounce)), "All");
  // A screen reader already listening is told of lines from the first on.
  if (Listening()) reader->Text();
}

void Accessibility::SwitchShown(Switch which, bool on) {
  MainWindow& window = *windows_.mainWindow;
  ImageButton* image = nullptr;
  QAction* action = nullptr;
  switch (which) {
    case Switch::Triggers: image = window.triggersSwitch, action = triggers; break;
    case Switch::Logging: image = window.loggingSwitch, action = logging; break;
    case Switch::EchoSends: image = window.echoSwitch, action = echoSends; break;
    case Switch::Away: image = window.awaySwitch, action = away; break;
    case Switch::Timer: image = window.timerSwitch; break;
    case Switch::Rescue: image = window.rescueSwitch; break;
    case Switch::AlternateCr: return;
  }
  if (action != nullptr) {
    action->setProperty("shownOn", on);
    action->setChecked(on);
  }
  TellCheckedChanged(image);
}

void Accessibility::GaugeShown(Gauge which, const GaugeState& gauge) {
  MainWindow& window = *windows_.mainWindow;
  const HealthState& health = session_.state.health;
  GaugeLabel* label = which == Gauge::Hits ? window.Hits : which == Gauge::Mana ? window.Mana : window.Carry;
  label->which = which;
  label->shown = gauge;
  label->maximum = which == Gauge::Hits   ? health.healthLeftMax
                   : which == Gauge::Mana ? health.healthCenterMax
                                          : health.healthRightMax;
  if (!Listening()) return;
  QAccessibleEvent renamed(label, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&renamed);
}

void Accessibility::TargetsShown(const TargetsState& targets) {
  MainWindow& window = *windows_.mainWindow;
  // Game lines bring the automatic target again and again: only a change
  // is named.
  if (targets.autoTarget != namedAuto_ || !named_) {
    SetNameIfChanged(window.AutoTarget, QString("Automatic target ") + ToQt(TargetCaption(window.AutoTarget)));
  }
  if (targets.manualTarget != namedManual_ || !named_) {
    SetNameIfChanged(window.ManualTarget, QString("Manual target ") + ToQt(TargetCaption(window.ManualTarget)));
  }
  named_ = true;
  namedAuto_ = targets.autoTarget;
  namedManual_ = targets.manualTarget;
  if (autoTarget == nullptr || (checkedTarget_ && *checkedTarget_ == targets.selected)) return;
  checkedTarget_ = targets.selected;
  for (QAction* action : {autoTarget, manualTarget}) {
    const bool on = (action == autoTarget && targets.selected == TargetOption::Auto) ||
                    (action == manualTarget && targets.selected == TargetOption::Manual);
    action->setProperty("shownOn", on);
    action->setChecked(on);
  }
}

void Accessibility::TerminalRefreshed() { reader->LinesMayHaveChanged(); }

}  // namespace kelda
