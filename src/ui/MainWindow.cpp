/*
 * Builds the main window in a fixed order: the status panel, the area for child windows, the
 * menus, and last the signal connections that need all of these to exist. Clicks and menu choices
 * are passed on to command functions that take the `Session` or the `Windows` object, so little is
 * decided here beyond layout, the Window menu and the status bar's visibility. Gauges, switch
 * pictures and target captions are read and changed through small helper functions, which hide how
 * each control stores its state. Widgets and actions belong to their Qt parents, so no code here
 * deletes them.
 */
#include "ui/MainWindow.h"

#include <QAction>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "flow/MainWindowCommands.h"
#include "session/Switches.h"
#include "session/Session.h"
#include "flow/Startup.h"
#include "automation/Rescue.h"
#include "automation/Targets.h"
#include "automation/TimedAction.h"
#include "automation/Triggers.h"
#include "files/Editor.h"
#include "files/GameLog.h"
#include "command/Replay.h"
#include "net/Connect.h"
#include "net/Reconnect.h"
#include "ui/Latin1.h"
#include "ui/TerminalWindow.h"
#include "ui/SwitchPictures.h"
#include "ui/Windows.h"
#include "ui/dialogs/EditorPicker.h"
#include "ui/dialogs/AutomationWindow.h"
#include "ui/dialogs/FunctionKeyDialog.h"
#include "ui/dialogs/ScreenSettingsDialog.h"
#include "ui/dialogs/HistoryWindow.h"

namespace kelda {

namespace {

// The panel's small bold captions; the condensed face keeps the longest
// switch name inside its frame.
QFont PanelFont() {
  QFont font("DejaVu Sans Condensed");
  font.setStretch(QFont::SemiCondensed);
  font.setPointSizeF(8.25);
  font.setBold(true);
  return font;
}

// `left` and `width` are in the design's units and become pixels through `DesignedSize`. Top and
// height are the same for all frames, and the panel's fixed height in `BuildStatusBar` is derived
// from the same 855, so the two must change together.
QGroupBox* MakeFrame(QWidget* parent, const char* name, const char* caption, int left, int width) {
  auto* frame = new QGroupBox(caption, parent);
  frame->setObjectName(name);
  frame->setGeometry(DesignedSize(left), 0, DesignedSize(width), DesignedSize(855));
  return frame;
}

// Builds a switch from two widgets: the picture, which reports clicks, and a plain label beside
// it, which does not. `top` is in design units. The callers use 120 and 480: a picture 330 high
// ends at 450, leaving 30 before the second, which ends at 810, inside the frame's 855.
ImageButton* MakeSwitch(QGroupBox* frame, const char* name, const char* label, int top) {
  auto* image = new ImageButton(frame);
  image->setObjectName(name);
  image->setGeometry(0, DesignedSize(top), DesignedSize(600), DesignedSize(330));
  // The picture is stretched to the geometry set above, so its own pixel size does not affect the
  // layout.
  image->setScaledContents(true);
  image->setCursor(Qt::PointingHandCursor);
  image->setToolTip(QString("Click to switch %1 on or off").arg(label));
  auto* text = new QLabel(label, frame);
  text->setObjectName(QString(name) + "Label");
  text->setStyleSheet("background-color: black; color: red; padding: 0px 3px;");
  // The size must be settled after the style sheet, whose padding counts towards it, and before
  // the move below, which uses the label's height to centre it on the picture.
  text->adjustSize();
  text->move(DesignedSize(600) + 2, DesignedSize(top) + (DesignedSize(330) - text->height()) / 2);
  return image;
}

// Unlike the frame and switch helpers, this one takes `left` in pixels. With a width of 37, gauges
// placed at 6, 46 and 86 stand 3 pixels apart: the first ends at 43 and the next starts at 46.
GaugeLabel* MakeGauge(QGroupBox* frame, const char* name, int left) {
  auto* gauge = new GaugeLabel(frame);
  gauge->setObjectName(name);
  gauge->setAlignment(Qt::AlignCenter);
  gauge->setTextFormat(Qt::PlainText);  // a reading is a number: never looked at for markup
  gauge->setFrameShape(QFrame::Box);
  gauge->move(left, 24);
  // Of one size, so that a new reading asks no layout of the frame around it.
  gauge->setFixedSize(37, 24);
  // Only the text colour goes into the palette, and only once. The changing background is painted
  // by `GaugeLabel` itself.
  QPalette colours = gauge->palette();
  colours.setColor(QPalette::WindowText, Qt::black);
  gauge->setPalette(colours);
  return gauge;
}

}  // namespace

// Hands the image a copy of the pixmap held by one of the two hidden labels. Copies of a `QPixmap`
// share its data and its cache key, which is what `SwitchShowsOn` relies on.
void ShowSwitchPicture(const MainWindow& window, ImageButton* image, bool on) {
  image->setPixmap(on ? window.switchOnPicture->pixmap() : window.switchOffPicture->pixmap());
}

// The picture itself is the switch's visible state; no separate flag is kept here. Comparing cache
// keys tells whether both labels hold the same pixmap without comparing pixels, so an on picture
// drawn anew, even an identical one, would read as off. Set the pictures through
// `ShowSwitchPicture`.
bool SwitchShowsOn(const MainWindow& window, const ImageButton* image) {
  return image->pixmap().cacheKey() == window.switchOnPicture->pixmap().cacheKey();
}

// The member starts with a real colour, so the first paint and the comparison in `SetBackground`
// have a defined value to work with.
GaugeLabel::GaugeLabel(QWidget* parent) : QLabel(parent), background_(kGaugeDarkGreen) {}

// An unchanged colour causes no repaint. Otherwise `update` only schedules one, so several changes
// before control returns to the event loop can end in a single paint.
void GaugeLabel::SetBackground(Colour colour) {
  if (colour == background_) return;
  background_ = colour;
  update();
}

// The background goes down first, then `QLabel` draws the frame and the reading over it. The inner
// block ends the painter before the base class opens its own, since a widget may have only one
// active painter at a time.
void GaugeLabel::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    // `QColor` ignores the alpha byte of a `QRgb`, so a colour holding just red, green and blue
    // still fills opaquely.
    painter.fillRect(rect(), QColor(static_cast<QRgb>(background_)));
  }
  QLabel::paintEvent(event);
}

// A `GaugeLabel` must be asked directly, because its palette never learns of the painted colour.
// For another label the palette's window colour is used, with the alpha byte masked off:
// 0xFF008000 becomes 0x008000, the same form as a gauge's own colour.
Colour GaugeColour(const QLabel* gauge) {
  if (const auto* own = dynamic_cast<const GaugeLabel*>(gauge)) return own->Background();
  return gauge->palette().color(QPalette::Window).rgb() & 0xFFFFFF;
}

// Undoes the doubling done by `SetTargetCaption`, working on a copy of the text, so the button is
// unchanged. Code that needs the target should read it here: the button's raw text would give
// "salt && pepper" for "salt & pepper".
std::string TargetCaption(const QRadioButton* option) { return FromQt(option->text().replace("&&", "&")); }

// Qt shows "&&" as one "&" and takes a single one as a shortcut mark, so each is doubled. A
// caption "a&&b" is stored with four and comes back from `TargetCaption` with two.
void SetTargetCaption(QRadioButton* option, const std::string& caption) {
  option->setText(ToQt(caption).replace("&", "&&"));
}

// The signal is sent on the press, not on the release, and for the left button only. The base
// class still sees every press.
void ImageButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked();
  QLabel::mousePressEvent(event);
}

// `session_` is bound to the session inside `windows`, and both are kept as references, so
// `windows` and its session must outlive this window.
MainWindow::MainWindow(Windows& windows) : QMainWindow(nullptr), windows_(windows), session_(windows.session) {
  setObjectName("MainWindow");
  setWindowTitle("KELDA Master for Windows 95");
  resize(1024, 720);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The panel is first made as a child of the window and then moved into the central widget, whose
  // layout places it above the child window area.
  BuildStatusBar();
  statusPanel->setParent(central);
  layout->addWidget(statusPanel);
  mdiArea = new QMdiArea(central);
  mdiArea->setObjectName("mdiArea");
  // The stretch factor gives this area the height left over by the panel, which is fixed. When the
  // panel is hidden, its space goes here too.
  layout->addWidget(mdiArea, 1);
  setCentralWidget(central);

  // This must follow the creation of `mdiArea`: the Window menu is filled for the first time in
  // here and lists that area's windows.
  BuildMenus();

  // Last, because it connects the switches, target options and menu actions made above; each
  // pointer must be set by now.
  Wire();
}

MainWindow::~MainWindow() = default;

std::string MainWindow::Caption() const { return FromQt(windowTitle()); }
void MainWindow::SetCaption(const std::string& caption) { setWindowTitle(ToQt(caption)); }

// `MayCloseMainWindow` can refuse, and ignoring the event then keeps the window open with nothing
// else done. `MainWindowClosed` runs only once the close has gone through the base class, so it is
// not reached after a refusal.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (!MayCloseMainWindow(session_)) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
  MainWindowClosed(session_);
}

// Lays out the panel from left to right at fixed positions. Each frame starts 15 design units
// before the previous one ends, so neighbouring borders meet: the first runs from 120 to 2055 and
// the second starts at 2040. Widening a frame therefore means moving all that stand to its right.
void MainWindow::BuildStatusBar() {
  statusPanel = new QWidget(this);
  statusPanel->setObjectName("statusPanel");
  // A plain child widget does not paint its own background; without this the grey set below would
  // not show.
  statusPanel->setAutoFillBackground(true);
  QPalette grey = statusPanel->palette();
  grey.setColor(QPalette::Window, QColor(static_cast<QRgb>(session_.state.panelGrey)));
  grey.setColor(QPalette::Button, QColor(static_cast<QRgb>(session_.state.panelGrey)));
  statusPanel->setPalette(grey);
  statusPanel->setFont(PanelFont());
  statusPanel->setFixedHeight(DesignedSize(855) + 4);

  // The frame's title serves as the headings for the three gauges. Its runs of spaces place each
  // heading above its gauge, so the title, the panel font and the gauge positions depend on one
  // another.
  CharacterStatus = MakeFrame(statusPanel, "CharacterStatus", "HP:      MP:      CR:", 120, 1935);
  Hits = MakeGauge(CharacterStatus, "Hits", 6);
  Mana = MakeGauge(CharacterStatus, "Mana", 46);
  Carry = MakeGauge(CharacterStatus, "Carry", 86);

  TargetFrame = MakeFrame(statusPanel, "TargetFrame", "Target Acquisition", 2040, 1935);
  TargetFrame->setAutoFillBackground(true);
  AutoTarget = new QRadioButton("Auto", TargetFrame);
  AutoTarget->setObjectName("AutoTarget");
  AutoTarget->setGeometry(8, 18, DesignedSize(1935) - 14, 17);
  AutoTarget->setAutoFillBackground(true);
  ManualTarget = new QRadioButton("Man", TargetFrame);
  ManualTarget->setObjectName("ManualTarget");
  ManualTarget->setGeometry(8, 36, DesignedSize(1935) - 14, 17);
  ManualTarget->setAutoFillBackground(true);
  // Radio buttons with the same parent exclude each other, so exactly one way of targeting is
  // chosen from the start. Setting it from code does not emit `clicked`, so no target command runs
  // for it.
  ManualTarget->setChecked(true);
  // The target buttons never keep the focus: typing and the function keys
  // stay with the command line.
  AutoTarget->setFocusPolicy(Qt::NoFocus);
  ManualTarget->setFocusPolicy(Qt::NoFocus);
  // Of one size, so that a new target asks no layout of the frame around it.
  AutoTarget->setFixedSize(AutoTarget->size());
  ManualTarget->setFixedSize(ManualTarget->size());
  AutoTarget->setToolTip("Lock onto the target picked from the game text");
  ManualTarget->setToolTip("Click to type the target yourself");

  triggersLoggingFrame = MakeFrame(statusPanel, "triggersLoggingFrame", "", 3960, 1695);
  triggersSwitch = MakeSwitch(triggersLoggingFrame, "triggersSwitch", "TRIGGERS", 120);
  loggingSwitch = MakeSwitch(triggersLoggingFrame, "loggingSwitch", "LOGGING", 480);
  // Never seen: this label only stores the picture that the switches copy and are compared with.
  // Hiding it leaves its pixmap in place.
  switchOnPicture = new QLabel(triggersLoggingFrame);
  switchOnPicture->setObjectName("switchOnPicture");
  switchOnPicture->setPixmap(DrawSwitchOnPicture());
  switchOnPicture->hide();

  echoTimerFrame = MakeFrame(statusPanel, "echoTimerFrame", "", 5640, 1815);
  echoSwitch = MakeSwitch(echoTimerFrame, "echoSwitch", "ECHO SENDS", 120);
  timerSwitch = MakeSwitch(echoTimerFrame, "timerSwitch", "TIMER", 480);
  switchOffPicture = new QLabel(echoTimerFrame);
  switchOffPicture->setObjectName("switchOffPicture");
  switchOffPicture->setPixmap(DrawSwitchOffPicture());
  switchOffPicture->hide();

  awayRescueFrame = MakeFrame(statusPanel, "awayRescueFrame", "", 7440, 1575);
  awaySwitch = MakeSwitch(awayRescueFrame, "awaySwitch", "AWAY", 120);
  rescueSwitch = MakeSwitch(awayRescueFrame, "rescueSwitch", "RESCUE", 480);

  // Every switch starts with the picture it was designed with: off.
  for (ImageButton* image : {triggersSwitch, loggingSwitch, echoSwitch, timerSwitch, awaySwitch, rescueSwitch}) {
    // Needs `switchOffPicture` to hold its picture already, so this loop must stay below the code
    // that makes it.
    image->setPixmap(switchOffPicture->pixmap());
  }

  linkDeadButton = new ImageButton(statusPanel);
  linkDeadButton->setObjectName("linkDeadButton");
  linkDeadButton->setGeometry(DesignedSize(9120), DesignedSize(120), DesignedSize(390), DesignedSize(645));
  linkDeadButton->setFrameShape(QFrame::Panel);
  linkDeadButton->setFrameShadow(QFrame::Raised);
  linkDeadButton->setScaledContents(true);
  linkDeadButton->setPixmap(DrawLinkDeadPicture());
  linkDeadButton->setCursor(Qt::PointingHandCursor);
  linkDeadButton->setToolTip("Go link-dead: drop the connection and quit");
}

// Creates the menus and stores each item in its member for `Wire` to connect. An "&" in a caption
// marks the letter that selects it. Those letters are distinct among the menu titles and also
// within the Automation menu, so a new entry there needs one that is still free.
void MainWindow::BuildMenus() {
  auto item = [](QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
  };
  auto menu = [this](const char* name, const char* caption) {
    QMenu* added = menuBar()->addMenu(caption);
    added->setObjectName(name);
    return added;
  };

  fileMenu = menu("fileMenu", "&File");
  worldsAction = item(fileMenu, "worldsAction", "&Worlds...");
  worldsAction->setToolTip("The games you play: connect, add, edit or delete one");
  connectAction = item(fileMenu, "connectAction", "&Connect");
  reconnectAction = item(fileMenu, "reconnectAction", "&Reconnect");
  reconnectAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  reconnectAction->setToolTip("Connect again to the last server");
  changeLogFileAction = item(fileMenu, "changeLogFileAction", "Chan&ge Log File Name");
  fileMenu->addSeparator();
  quitAction = item(fileMenu, "quitAction", "&Quit");

  automationMenu = menu("automationMenu", "A&utomation");
  triggersWindowAction = item(automationMenu, "triggersWindowAction", "Tri&ggers...");
  aliasesWindowAction = item(automationMenu, "aliasesWindowAction", "&Aliases...");
  variablesWindowAction = item(automationMenu, "variablesWindowAction", "&Variables...");
  tickersWindowAction = item(automationMenu, "tickersWindowAction", "Tic&kers...");
  automationMenu->addSeparator();
  editTriggersAction = item(automationMenu, "editTriggersAction", "Edit T&riggers");
  refreshTriggersAction = item(automationMenu, "refreshTriggersAction", "R&efresh Triggers");
  editFunctionKeysAction = item(automationMenu, "editFunctionKeysAction", "Edit &Function keys");
  sendStartupAction = item(automationMenu, "sendStartupAction", "Send &Startup Sequence");
  editStartupAction = item(automationMenu, "editStartupAction", "E&dit Startup Sequence");
  setDefaultEditorAction = item(automationMenu, "setDefaultEditorAction", "Se&t Default Editor");
  replayFileAction = item(automationMenu, "replayFileAction", "Re&play a file to the Mud");
  sendCharacterAction = item(automationMenu, "sendCharacterAction", "Send one AS&CII character to Mud");

  screenMenu = menu("screenMenu", "S&creen display");
  screenSettingsAction = item(screenMenu, "screenSettingsAction", "Change &Screen Settings");
  showStatusBarAction = item(screenMenu, "showStatusBarAction", "Show Status bar");
  showStatusBarAction->setCheckable(true);
  // Matches the panel, which starts out shown; `ShowStatusBar` keeps the two in step afterwards.
  showStatusBarAction->setChecked(true);

  switchesMenu = menu("switchesMenu", "S&witches");
  timedActionAction = item(switchesMenu, "timedActionAction", "Timed Action");
  rescueAction = item(switchesMenu, "rescueAction", "Action when Critical (Rescue)");
  alternateCrAction = item(switchesMenu, "alternateCrAction", "Alternate CR Handling");
  for (QAction* toggle : {timedActionAction, rescueAction, alternateCrAction}) toggle->setCheckable(true);

  // Alt+W is the Switches menu's: the switches are what a player reaches for
  // from the keyboard in the middle of a fight.
  windowMenu = menu("windowMenu", "Wi&ndow");
  // Made once: the menu is filled afresh each time it opens.
  historyAction = new QAction("Command &History", this);
  historyAction->setObjectName("historyAction");
  historyAction->setCheckable(true);
  connect(windowMenu, &QMenu::aboutToShow, this, &MainWindow::FillWindowMenu);
  // Gives the menu its contents at once, before it has opened for the first time.
  FillWindowMenu();

  helpMenu = menu("helpMenu", "&Help");
  helpContentsAction = item(helpMenu, "helpContentsAction", "&Contents");
  aboutAction = item(helpMenu, "aboutAction", "&About");
}

// Rebuilds the menu from the windows that exist now, so new, closed, renamed and newly activated
// ones show correctly at each opening.
void MainWindow::FillWindowMenu() {
  // `clear` deletes the entries the menu owns, and their connections with them. `historyAction`
  // belongs to the main window, so it is only taken out and can be added again with its check mark
  // and connection intact.
  windowMenu->clear();
  windowMenu->addAction("&Cascade", mdiArea, &QMdiArea::cascadeSubWindows);
  windowMenu->addAction("&Tile", mdiArea, &QMdiArea::tileSubWindows);
  windowMenu->addSeparator();
  // Without a history there is no such item. The caption is chosen at each opening, because the
  // answer from `GaveWay` may have changed since the last one.
  if (const History* history = windows_.history) {
    historyAction->setText(history->GaveWay() ? "Command &History (no room at this size)" : "Command &History");
    windowMenu->addAction(historyAction);
    windowMenu->addSeparator();
  }
  int number = 1;
  for (QMdiSubWindow* child : mdiArea->subWindowList()) {
    // Hidden windows are skipped before the number is taken, so the count has no gaps: with the
    // second of three hidden, the others are numbered 1 and 2.
    if (child->isHidden()) continue;
    QAction* entry = windowMenu->addAction(QString("&%1 %2").arg(number++).arg(child->windowTitle()));
    entry->setCheckable(true);
    entry->setChecked(child == mdiArea->activeSubWindow());
    connect(entry, &QAction::triggered, this, [this, child] {
      // Activating a minimised window would leave it minimised, so it is restored first.
      if (child->isMinimized()) child->showNormal();
      mdiArea->setActiveSubWindow(child);
    });
  }
}

// Works from the panel's state, not from the item's check mark. `isHidden` tells whether the panel
// itself was hidden, whereas `isVisible` would also be false while the main window is not shown.
// Setting the check mark emits `toggled` but not `triggered`, so this does not call itself again.
void MainWindow::ShowStatusBar() {
  bool show = statusPanel->isHidden();
  statusPanel->setVisible(show);
  showStatusBarAction->setChecked(show);
}

// The handlers refer to the session and windows objects themselves, not to copies. Most menu items
// use `triggered`, which fires when the user chooses the item but not when code sets its check
// mark, so commands can correct a check mark without being run again.
void MainWindow::Wire() {
  Session& s = session_;
  Windows& w = windows_;
  // A checkable item has already inverted its check mark when its handler runs.
  connect(worldsAction, &QAction::triggered, this, [&w] { w.ShowWorlds(); });
  connect(connectAction, &QAction::triggered, this, [&s] { ConnectCommand(s); });
  connect(reconnectAction, &QAction::triggered, this, [&s] { ReconnectCommand(s); });
  connect(quitAction, &QAction::triggered, this, [&s] { QuitCommand(s); });
  connect(triggersWindowAction, &QAction::triggered, this, [&w] { OpenAutomationWindow(w, AutomationTab::Triggers); });
  connect(aliasesWindowAction, &QAction::triggered, this, [&w] { OpenAutomationWindow(w, AutomationTab::Aliases); });
  connect(variablesWindowAction, &QAction::triggered, this,
          [&w] { OpenAutomationWindow(w, AutomationTab::Variables); });
  connect(tickersWindowAction, &QAction::triggered, this, [&w] { OpenAutomationWindow(w, AutomationTab::Tickers); });
  connect(editTriggersAction, &QAction::triggered, this, [&s] { EditTriggersCommand(s); });
  connect(refreshTriggersAction, &QAction::triggered, this, [&s] { RefreshTriggersCommand(s); });
  connect(editFunctionKeysAction, &QAction::triggered, this, [&w] { EditFunctionKeysCommand(w); });
  connect(screenSettingsAction, &QAction::triggered, this, [&w] { ChangeScreenSettingsCommand(w); });
  connect(setDefaultEditorAction, &QAction::triggered, this, [&w] { SetDefaultEditorCommand(w); });
  connect(changeLogFileAction, &QAction::triggered, this, [&s] { ChangeLogFileCommand(s); });
  connect(sendStartupAction, &QAction::triggered, this, [&s] { PlayStartupSequence(s); });
  connect(editStartupAction, &QAction::triggered, this, [&s] { EditStartupSequenceCommand(s); });
  connect(replayFileAction, &QAction::triggered, this, [&s] { ReplayFileCommand(s); });
  connect(sendCharacterAction, &QAction::triggered, this, [&s] { SendOneCharacterCommand(s); });
  connect(showStatusBarAction, &QAction::triggered, this, [this] { ShowStatusBar(); });
  // `checked` is the state after the click: choosing the unticked item passes true.
  connect(historyAction, &QAction::triggered, this, [&w](bool checked) { ShowHistoryWindow(w, checked); });
  connect(timedActionAction, &QAction::triggered, this, [&s](bool checked) { TimedActionCommand(s, checked); });
  connect(rescueAction, &QAction::triggered, this, [&s](bool checked) { ActionWhenCriticalCommand(s, checked); });
  // `toggled` also fires when code changes the check mark. The comparison lets through only a mark
  // that differs from the session's setting: if handling is already on and the item is ticked to
  // match, nothing is called.
  connect(alternateCrAction, &QAction::toggled, this, [&s](bool checked) {
    if (checked != AlternateCrHandling(s)) SetAlternateCrSwitch(s, checked);
  });
  connect(helpContentsAction, &QAction::triggered, this, [&s] { HelpContentsCommand(s); });
  connect(aboutAction, &QAction::triggered, this, [&s] { AboutCommand(s); });

  // A click does not change the picture by itself; `ImageButton` only reports it, and the picture
  // changes when `ShowSwitchPicture` is called.
  connect(triggersSwitch, &ImageButton::clicked, this, [&s] { TriggersSwitchClick(s); });
  connect(echoSwitch, &ImageButton::clicked, this, [&s] { EchoSwitchClick(s); });
  connect(loggingSwitch, &ImageButton::clicked, this, [&s] { LoggingSwitchClick(s); });
  connect(awaySwitch, &ImageButton::clicked, this, [&s] { AwaySwitchClick(s); });
  connect(timerSwitch, &ImageButton::clicked, this, [&s] { SwitchTimerClick(s); });
  connect(rescueSwitch, &ImageButton::clicked, this, [&s] { SwitchCriticalClick(s); });
  connect(linkDeadButton, &ImageButton::clicked, this, [&s] { GoLinkDeadClick(s); });
  // `clicked` comes from the user, not from `setChecked`, and also comes when the option was
  // already chosen. Clicking the manual option again therefore runs its command again.
  connect(AutoTarget, &QRadioButton::clicked, this, [&s] { AutoTargetClick(s); });
  connect(ManualTarget, &QRadioButton::clicked, this, [&s] { ManualTargetClick(s); });
}

}  // namespace kelda
