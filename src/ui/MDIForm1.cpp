/*
 * Builds the main window: a status bar of fixed height over an MDI area, the menus, and the
 * connections from both to command functions. The constructor's order matters: the status bar
 * exists before the layout takes it, the MDI area before BuildMenus fills the Window menu from it,
 * and Wire runs last because it connects what the two builders made. A click on a switch image
 * calls a command and changes no picture here. ShowSwitchPicture sets the picture, and
 * SwitchShowsOn reads the state back from it, with the hidden Swon and Swoff labels holding the
 * two originals.
 */
#include "ui/MDIForm1.h"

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
#include "ui/Statform.h"
#include "ui/SwitchPictures.h"
#include "ui/Windows.h"
#include "ui/dialogs/EdSelect.h"
#include "ui/dialogs/FuncDefine.h"
#include "ui/dialogs/GetaFont.h"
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

// The left edge and width pass through Twips to become pixels, and the height is the same for
// every frame. Frames are placed by hand, with no layout to move them when a caption changes.
QGroupBox* MakeFrame(QWidget* parent, const char* name, const char* caption, int left, int width) {
  auto* frame = new QGroupBox(caption, parent);
  frame->setObjectName(name);
  frame->setGeometry(Twips(left), 0, Twips(width), Twips(855));
  return frame;
}

// Makes the clickable image and a plain caption to its right; only the image emits clicked. No
// picture is set yet, because the off picture is made later in BuildStatusBar.
ImageButton* MakeSwitch(QGroupBox* frame, const char* name, const char* label, int top) {
  auto* image = new ImageButton(frame);
  image->setObjectName(name);
  image->setGeometry(0, Twips(top), Twips(600), Twips(330));
  image->setScaledContents(true);
  image->setCursor(Qt::PointingHandCursor);
  image->setToolTip(QString("Click to switch %1 on or off").arg(label));
  auto* text = new QLabel(label, frame);
  text->setObjectName(QString(name) + "Label");
  text->setStyleSheet("background-color: black; color: red; padding: 0px 3px;");
  text->adjustSize();
  // Centres the caption on the picture's height, so adjustSize has to come first: a caption 16
  // pixels high beside a picture of 22 sits 3 pixels below its top.
  text->move(Twips(600) + 2, Twips(top) + (Twips(330) - text->height()) / 2);
  return image;
}

// Here left is in pixels, not in the units MakeFrame takes. At 37 pixels wide, gauges placed at 6,
// 46 and 86 stand 3 pixels apart.
GaugeLabel* MakeGauge(QGroupBox* frame, const char* name, int left) {
  auto* gauge = new GaugeLabel(frame);
  gauge->setObjectName(name);
  gauge->setAlignment(Qt::AlignCenter);
  gauge->setTextFormat(Qt::PlainText);  // a reading is a number: never looked at for markup
  gauge->setFrameShape(QFrame::Box);
  gauge->move(left, 24);
  // Of one size, so that a new reading asks no layout of the frame around it.
  gauge->setFixedSize(37, 24);
  QPalette colours = gauge->palette();
  colours.setColor(QPalette::WindowText, Qt::black);
  gauge->setPalette(colours);
  return gauge;
}

}  // namespace

// The pixmap is shared, not drawn again, so the image carries the same cache key as the label it
// came from. SwitchShowsOn depends on that.
void ShowSwitchPicture(const MDIForm1& window, ImageButton* image, bool on) {
  image->setPixmap(on ? window.Swon->pixmap() : window.Swoff->pixmap());
}

// Compares identity, not pixels: an equal picture drawn afresh would have another key and read as
// off. Anything that turns a switch on must therefore take its pixmap from Swon.
bool SwitchShowsOn(const MDIForm1& window, const ImageButton* image) {
  return image->pixmap().cacheKey() == window.Swon->pixmap().cacheKey();
}

GaugeLabel::GaugeLabel(QWidget* parent) : QLabel(parent), background_(kGaugeDarkGreen) {}

// The colour is kept in a field and not in the palette, so a change costs one repaint, and an
// unchanged colour costs nothing.
void GaugeLabel::SetBackground(Colour colour) {
  if (colour == background_) return;
  background_ = colour;
  update();
}

// The colour goes down first, then QLabel draws the frame and the reading over it. The inner
// braces end the first painter before the base class opens its own, since a widget can have only
// one active painter at a time.
void GaugeLabel::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(static_cast<QRgb>(background_)));
  }
  QLabel::paintEvent(event);
}

// A GaugeLabel answers from its own field, because its palette does not hold the colour painted.
// For any other label the mask drops the alpha byte, so 0xFF008000 becomes 0x008000 and compares
// as a plain Colour.
Colour GaugeColour(const QLabel* gauge) {
  if (const auto* own = dynamic_cast<const GaugeLabel*>(gauge)) return own->Background();
  return gauge->palette().color(QPalette::Window).rgb() & 0xFFFFFF;
}

// Undoes the doubling done by SetTargetCaption, so that callers get the target's real name: "Tom
// && Ann" on the button comes back as "Tom & Ann".
std::string TargetCaption(const QRadioButton* option) { return FromQt(option->text().replace("&&", "&")); }

// A radio button takes a single ampersand as the mark of a shortcut letter and does not show it.
// Doubled, it is shown as one and claims no key.
void SetTargetCaption(QRadioButton* option, const std::string& caption) {
  option->setText(ToQt(caption).replace("&", "&&"));
}

// Emits on the press, without waiting for the release, and for the left button alone. The base
// class still gets the event whichever button it was.
void ImageButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked();
  QLabel::mousePressEvent(event);
}

MDIForm1::MDIForm1(Windows& windows) : QMainWindow(nullptr), windows_(windows), session_(windows.session) {
  setObjectName("MDIForm1");
  setWindowTitle("KELDA Master for Windows 95");
  resize(1024, 720);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  BuildStatusBar();
  Picture1->setParent(central);
  layout->addWidget(Picture1);
  mdiArea = new QMdiArea(central);
  mdiArea->setObjectName("mdiArea");
  layout->addWidget(mdiArea, 1);
  setCentralWidget(central);

  BuildMenus();

  Wire();
}

MDIForm1::~MDIForm1() = default;

std::string MDIForm1::Caption() const { return FromQt(windowTitle()); }
void MDIForm1::SetCaption(const std::string& caption) { setWindowTitle(ToQt(caption)); }

// A refusal ignores the event, which keeps the window open, and MainWindowClosed is not called.
// Otherwise it runs after the base class has handled the event.
void MDIForm1::closeEvent(QCloseEvent* event) {
  if (!MayCloseMainWindow(session_)) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
  MainWindowClosed(session_);
}

// Frames are laid from left to right so that each begins 15 units before its left neighbour ends:
// the first spans 120 to 2055 and the next starts at 2040. A change to one width means moving
// every frame after it.
void MDIForm1::BuildStatusBar() {
  Picture1 = new QWidget(this);
  Picture1->setObjectName("Picture1");
  Picture1->setAutoFillBackground(true);
  QPalette grey = Picture1->palette();
  grey.setColor(QPalette::Window, QColor(static_cast<QRgb>(session_.state.panelGrey)));
  grey.setColor(QPalette::Button, QColor(static_cast<QRgb>(session_.state.panelGrey)));
  Picture1->setPalette(grey);
  // The frames, captions and gauges inherit this font as children of Picture1.
  Picture1->setFont(PanelFont());
  Picture1->setFixedHeight(Twips(855) + 4);

  CharacterStatus = MakeFrame(Picture1, "CharacterStatus", "HP:      MP:      CR:", 120, 1935);
  Hits = MakeGauge(CharacterStatus, "Hits", 6);
  Mana = MakeGauge(CharacterStatus, "Mana", 46);
  Carry = MakeGauge(CharacterStatus, "Carry", 86);

  TargetFrame = MakeFrame(Picture1, "TargetFrame", "Target Acquisition", 2040, 1935);
  TargetFrame->setAutoFillBackground(true);
  AutoTarget = new QRadioButton("Auto", TargetFrame);
  AutoTarget->setObjectName("AutoTarget");
  AutoTarget->setGeometry(8, 18, Twips(1935) - 14, 17);
  AutoTarget->setAutoFillBackground(true);
  ManualTarget = new QRadioButton("Man", TargetFrame);
  ManualTarget->setObjectName("ManualTarget");
  ManualTarget->setGeometry(8, 36, Twips(1935) - 14, 17);
  ManualTarget->setAutoFillBackground(true);
  // Runs no command: the connection is made later, in Wire, and to clicked, which setChecked does
  // not emit.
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

  Frame2 = MakeFrame(Picture1, "Frame2", "", 3960, 1695);
  Switchtrig = MakeSwitch(Frame2, "Switchtrig", "TRIGGERS", 120);
  SwitchLog = MakeSwitch(Frame2, "SwitchLog", "LOGGING", 480);
  // Not part of the visible panel: the label only holds the picture that ShowSwitchPicture hands
  // out and SwitchShowsOn compares with. Swoff below holds the other one.
  Swon = new QLabel(Frame2);
  Swon->setObjectName("Swon");
  Swon->setPixmap(DrawSwitchOnPicture());
  Swon->hide();

  Frame3 = MakeFrame(Picture1, "Frame3", "", 5640, 1815);
  SwitchEcho = MakeSwitch(Frame3, "SwitchEcho", "ECHO SENDS", 120);
  SwitchTimer = MakeSwitch(Frame3, "SwitchTimer", "TIMER", 480);
  Swoff = new QLabel(Frame3);
  Swoff->setObjectName("Swoff");
  Swoff->setPixmap(DrawSwitchOffPicture());
  Swoff->hide();

  Frame1 = MakeFrame(Picture1, "Frame1", "", 7440, 1575);
  SwitchAway = MakeSwitch(Frame1, "SwitchAway", "AWAY", 120);
  SwitchCritical = MakeSwitch(Frame1, "SwitchCritical", "RESCUE", 480);

  // Every switch starts with the picture it was designed with: off.
  for (ImageButton* image : {Switchtrig, SwitchLog, SwitchEcho, SwitchTimer, SwitchAway, SwitchCritical}) {
    // Needs Swoff, which is why the pictures are given here and not in MakeSwitch.
    image->setPixmap(Swoff->pixmap());
  }

  GoLinkDead = new ImageButton(Picture1);
  GoLinkDead->setObjectName("GoLinkDead");
  GoLinkDead->setGeometry(Twips(9120), Twips(120), Twips(390), Twips(645));
  GoLinkDead->setFrameShape(QFrame::Panel);
  GoLinkDead->setFrameShadow(QFrame::Raised);
  GoLinkDead->setScaledContents(true);
  GoLinkDead->setPixmap(DrawLinkDeadPicture());
  GoLinkDead->setCursor(Qt::PointingHandCursor);
  GoLinkDead->setToolTip("Go link-dead: drop the connection and quit");
}

void MDIForm1::BuildMenus() {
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

  mnuFile = menu("mnuFile", "&File");
  MnuItemConnect = item(mnuFile, "MnuItemConnect", "&Connect");
  MnuItemReconnect = item(mnuFile, "MnuItemReconnect", "&Reconnect");
  MnuItemReconnect->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  MnuItemReconnect->setToolTip("Connect again to the last server");
  mnuLogchgfile = item(mnuFile, "mnuLogchgfile", "Chan&ge Log File Name");
  mnuFile->addSeparator();
  MnuItemExit = item(mnuFile, "MnuItemExit", "&Quit");

  mnuTriggers = menu("mnuTriggers", "A&utomation");
  mnuItemEdtrigs = item(mnuTriggers, "mnuItemEdtrigs", "Edit T&riggers");
  mnuItemRefTrigs = item(mnuTriggers, "mnuItemRefTrigs", "R&efresh Triggers");
  mnuEditUDKs = item(mnuTriggers, "mnuEditUDKs", "Edit &Function keys");
  mnuSendStartup = item(mnuTriggers, "mnuSendStartup", "Send &Startup Sequence");
  MnuEditStartup = item(mnuTriggers, "MnuEditStartup", "E&dit Startup Sequence");
  mnuLoggingseted = item(mnuTriggers, "mnuLoggingseted", "Se&t Default Editor");
  mnuoptreplay = item(mnuTriggers, "mnuoptreplay", "Re&play a file to the Mud");
  mnuautosend = item(mnuTriggers, "mnuautosend", "Send one AS&CII character to Mud");

  mnuScreendisplay = menu("mnuScreendisplay", "S&creen display");
  mnuItemchgFont = item(mnuScreendisplay, "mnuItemchgFont", "Change &Screen Settings");
  mnushowhealth = item(mnuScreendisplay, "mnushowhealth", "Show Status bar");
  mnushowhealth->setCheckable(true);
  mnushowhealth->setChecked(true);

  mnuSwitches = menu("mnuSwitches", "S&witches");
  mnutimeaction = item(mnuSwitches, "mnutimeaction", "Timed Action");
  mnuactcritical = item(mnuSwitches, "mnuactcritical", "Action when Critical (Rescue)");
  mnualtcrhandle = item(mnuSwitches, "mnualtcrhandle", "Alternate CR Handling");
  for (QAction* toggle : {mnutimeaction, mnuactcritical, mnualtcrhandle}) toggle->setCheckable(true);

  mnuItemWindow = menu("mnuItemWindow", "&Window");
  // Made once: the menu is filled afresh each time it opens.
  mnuHistory = new QAction("Command &History", this);
  mnuHistory->setObjectName("mnuHistory");
  mnuHistory->setCheckable(true);
  connect(mnuItemWindow, &QMenu::aboutToShow, this, &MDIForm1::FillWindowMenu);
  // The MDI area was made just before and has no child windows yet, so this first fill lists none.
  FillWindowMenu();

  mnuHelp = menu("mnuHelp", "&Help");
  mnuHelpContents = item(mnuHelp, "mnuHelpContents", "&Contents");
  MnuItemAbout = item(mnuHelp, "MnuItemAbout", "&About");
}

// Rebuilds the whole menu from the windows that exist at this moment. Clearing deletes the old
// entries, and their connections go with them. The history item is added only when there is a
// history window, and its text says when that window gave way for lack of room.
void MDIForm1::FillWindowMenu() {
  mnuItemWindow->clear();
  mnuItemWindow->addAction("&Cascade", mdiArea, &QMdiArea::cascadeSubWindows);
  mnuItemWindow->addAction("&Tile", mdiArea, &QMdiArea::tileSubWindows);
  mnuItemWindow->addSeparator();
  if (const History* history = windows_.history) {
    mnuHistory->setText(history->GaveWay() ? "Command &History (no room at this size)" : "Command &History");
    mnuItemWindow->addAction(mnuHistory);
    mnuItemWindow->addSeparator();
  }
  int number = 1;
  for (QMdiSubWindow* child : mdiArea->subWindowList()) {
    // Hidden windows are skipped before the number is taken, so the visible ones count 1, 2, 3
    // without gaps, and the digit after the ampersand becomes the entry's shortcut key.
    if (child->isHidden()) continue;
    QAction* entry = mnuItemWindow->addAction(QString("&%1 %2").arg(number++).arg(child->windowTitle()));
    entry->setCheckable(true);
    entry->setChecked(child == mdiArea->activeSubWindow());
    // The captured pointer comes from the list read for this fill, and the next fill removes the
    // entry that holds it. A minimised window is restored before it is made active.
    connect(entry, &QAction::triggered, this, [this, child] {
      if (child->isMinimized()) child->showNormal();
      mdiArea->setActiveSubWindow(child);
    });
  }
}

void MDIForm1::ShowStatusBar() {
  // Asks isHidden and not isVisible, which is also false while the main window itself is not
  // shown. The check mark is then set from the result, so it agrees with the bar even if this is
  // called from somewhere other than the menu.
  bool show = Picture1->isHidden();
  Picture1->setVisible(show);
  mnushowhealth->setChecked(show);
}

// Must follow BuildStatusBar and BuildMenus, since each sender has to exist. The handlers hold
// references to the session and the windows, so both must outlive this window's signals.
void MDIForm1::Wire() {
  Session& s = session_;
  Windows& w = windows_;
  // A checkable item has already inverted its check mark when its handler runs.
  connect(MnuItemConnect, &QAction::triggered, this, [&s] { ConnectCommand(s); });
  connect(MnuItemReconnect, &QAction::triggered, this, [&s] { ReconnectCommand(s); });
  connect(MnuItemExit, &QAction::triggered, this, [&s] { QuitCommand(s); });
  connect(mnuItemEdtrigs, &QAction::triggered, this, [&s] { EditTriggersCommand(s); });
  connect(mnuItemRefTrigs, &QAction::triggered, this, [&s] { RefreshTriggersCommand(s); });
  connect(mnuEditUDKs, &QAction::triggered, this, [&w] { EditFunctionKeysCommand(w); });
  connect(mnuItemchgFont, &QAction::triggered, this, [&w] { ChangeScreenSettingsCommand(w); });
  connect(mnuLoggingseted, &QAction::triggered, this, [&w] { SetDefaultEditorCommand(w); });
  connect(mnuLogchgfile, &QAction::triggered, this, [&s] { ChangeLogFileCommand(s); });
  connect(mnuSendStartup, &QAction::triggered, this, [&s] { PlayStartupSequence(s); });
  connect(MnuEditStartup, &QAction::triggered, this, [&s] { EditStartupSequenceCommand(s); });
  connect(mnuoptreplay, &QAction::triggered, this, [&s] { ReplayFileCommand(s); });
  connect(mnuautosend, &QAction::triggered, this, [&s] { SendOneCharacterCommand(s); });
  connect(mnushowhealth, &QAction::triggered, this, [this] { ShowStatusBar(); });
  connect(mnuHistory, &QAction::triggered, this, [&w](bool checked) { ShowHistoryWindow(w, checked); });
  connect(mnutimeaction, &QAction::triggered, this, [&s](bool checked) { TimedActionCommand(s, checked); });
  connect(mnuactcritical, &QAction::triggered, this, [&s](bool checked) { ActionWhenCriticalCommand(s, checked); });
  // Unlike triggered, toggled also fires when code sets the check mark. The comparison lets such a
  // change pass without setting the switch again, so a mark that only catches up with the setting
  // starts no second round.
  connect(mnualtcrhandle, &QAction::toggled, this, [&s](bool checked) {
    if (checked != AlternateCrHandling(s)) SetAlternateCrSwitch(s, checked);
  });
  connect(mnuHelpContents, &QAction::triggered, this, [&s] { HelpContentsCommand(s); });
  connect(MnuItemAbout, &QAction::triggered, this, [&s] { AboutCommand(s); });

  connect(Switchtrig, &ImageButton::clicked, this, [&s] { TriggersSwitchClick(s); });
  connect(SwitchEcho, &ImageButton::clicked, this, [&s] { EchoSwitchClick(s); });
  connect(SwitchLog, &ImageButton::clicked, this, [&s] { LoggingSwitchClick(s); });
  connect(SwitchAway, &ImageButton::clicked, this, [&s] { AwaySwitchClick(s); });
  connect(SwitchTimer, &ImageButton::clicked, this, [&s] { SwitchTimerClick(s); });
  connect(SwitchCritical, &ImageButton::clicked, this, [&s] { SwitchCriticalClick(s); });
  connect(GoLinkDead, &ImageButton::clicked, this, [&s] { GoLinkDeadClick(s); });
  // The clicked signal also comes when the button is already chosen, so clicking the manual target
  // again runs its command again. Setting a button from code does not emit it.
  connect(AutoTarget, &QRadioButton::clicked, this, [&s] { AutoTargetClick(s); });
  connect(ManualTarget, &QRadioButton::clicked, this, [&s] { ManualTargetClick(s); });
}

}  // namespace kelda
