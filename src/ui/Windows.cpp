#include "ui/Windows.h"

#include <QAction>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTextBrowser>
#include <QUrl>

#include "session/LoginLines.h"
#include "session/Session.h"
#include "platform/TextRules.h"
#include "screen/Caption.h"
#include "terminal/Terminal.h"
#include "speech/Speech.h"
#include "ui/Accessibility.h"
#include "ui/QtSpeaker.h"
#include "ui/Latin1.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"
#include "ui/TerminalSurface.h"
#include "ui/dialogs/HistoryWindow.h"
#include "ui/dialogs/WorldsWindow.h"

namespace kelda {

namespace {

// The window state is a set of flags, so a window can be minimised and maximised at once; a
// comparison with == would miss that.
bool IsMinimized(const QWidget* window) { return window->windowState() & Qt::WindowMinimized; }

// An exclusive group never lets its checked button go by itself.
void Uncheck(QRadioButton* option) {
  option->setAutoExclusive(false);
  option->setChecked(false);
  // Exclusive again, so that checking one option clears the other as before.
  option->setAutoExclusive(true);
}

}  // namespace

Windows::Windows(Session& session) : session(session) {
  InstallAccessibleInterfaces();
  mainWindow = std::make_unique<MainWindow>(*this);
  terminalWindow = new TerminalWindow(*this);
  accessibility = new Accessibility(*this);
  session.speech->narrator.speaker = new QtSpeaker(session, mainWindow.get());
}

Windows::~Windows() {
  // The windows' handlers refer to these pointers; the main window takes
  // its children with it.
  mainWindow.reset();
}

void Windows::ShowMainCaption(std::string_view caption) { mainWindow->SetCaption(ShownMainCaption(session, caption)); }

// Every line printed sets the caption: the reader looks for new lines once
// the batch is done.
void Windows::ShowTerminalCaption(std::string_view) {
  terminalWindow->CaptionChanged();
  accessibility->TerminalRefreshed();
}

void Windows::ShowSwitch(Switch which, bool on) {
  MainWindow& window = *mainWindow;
  switch (which) {
    case Switch::Triggers: ShowSwitchPicture(window, window.triggersSwitch, on); break;
    case Switch::Logging: ShowSwitchPicture(window, window.loggingSwitch, on); break;
    case Switch::EchoSends: ShowSwitchPicture(window, window.echoSwitch, on); break;
    case Switch::Away: ShowSwitchPicture(window, window.awaySwitch, on); break;
    case Switch::Timer:
      ShowSwitchPicture(window, window.timerSwitch, on);
      window.timedActionAction->setChecked(on);
      break;
    case Switch::Rescue:
      window.rescueAction->setChecked(on);
      ShowSwitchPicture(window, window.rescueSwitch, on);
      break;
    case Switch::AlternateCr: window.alternateCrAction->setChecked(on); break;
  }
  accessibility->SwitchShown(which, on);
}

void Windows::ShowGaugeMarkers(std::string_view caption) { mainWindow->CharacterStatus->setTitle(ToQt(caption)); }

// Every prompt shows the gauges again: only what changed is painted.
void Windows::ShowGauge(Gauge which, const GaugeState& gauge) {
  MainWindow& window = *mainWindow;
  GaugeLabel* label = which == Gauge::Hits ? window.Hits : which == Gauge::Mana ? window.Mana : window.Carry;
  std::optional<GaugeState>& shown = shownGauges_[static_cast<std::size_t>(which)];
  if (!shown || shown->value != gauge.value) {
    label->setText(gauge.value ? ToQt(Decimal(*gauge.value)) : QString());
    accessibility->GaugeShown(which, gauge);
  }
  label->SetBackground(gauge.colour);
  shown = gauge;
}

void Windows::ShowTargets(const TargetsState& targets) {
  MainWindow& window = *mainWindow;
  // Game lines bring the automatic target again and again: only what changed
  // is painted.
  if (targets.autoTarget != shownTargets_.autoTarget) SetTargetCaption(window.AutoTarget, targets.autoTarget);
  if (targets.manualTarget != shownTargets_.manualTarget) SetTargetCaption(window.ManualTarget, targets.manualTarget);
  shownTargets_.autoTarget = targets.autoTarget;
  shownTargets_.manualTarget = targets.manualTarget;
  switch (targets.selected) {
    case TargetOption::Auto: window.AutoTarget->setChecked(true); break;
    case TargetOption::Manual: window.ManualTarget->setChecked(true); break;
    case TargetOption::None:
      Uncheck(window.AutoTarget);
      Uncheck(window.ManualTarget);
      break;
  }
  accessibility->TargetsShown(targets);
  if (!targets.colour || targets.colour == shownTargets_.colour) return;
  shownTargets_.colour = targets.colour;
  const QColor colour(static_cast<QRgb>(*targets.colour));
  for (QWidget* part : std::initializer_list<QWidget*>{window.AutoTarget, window.ManualTarget, window.TargetFrame}) {
    if (part->palette().color(part->backgroundRole()) == colour) continue;
    QPalette palette = part->palette();
    palette.setColor(part->backgroundRole(), colour);
    part->setPalette(palette);
  }
}

// Typed text goes out in the coding the game writes in; with the single
// bytes of old, each character is one Latin-1 byte.
std::string Windows::CommandLine() { return GameBytes(terminalWindow->commandBox->text()); }

// Single bytes take the Latin-1 path; every other setting uses the coding the terminal currently
// sends in. A change here needs the same change in FromGameBytes, or text put into the command
// line would go out as different bytes.
std::string Windows::GameBytes(const QString& text) const {
  const GameEncoding& game = session.terminal->gameEncoding;
  if (game.Setting() == EncodingSetting::SingleBytes) return FromQt(text);
  return FromQt(text, game.ForSending());
}

QString Windows::FromGameBytes(const std::string& bytes) const {
  const GameEncoding& game = session.terminal->gameEncoding;
  return game.Setting() == EncodingSetting::SingleBytes ? ToQt(bytes) : ToQt(bytes, game.ForSending());
}

void Windows::SetCommandLine(const std::string& text) { terminalWindow->commandBox->setText(FromGameBytes(text)); }

void Windows::ClearCommandLine() {
  CommandLineBox* box = terminalWindow->commandBox;
  box->setFocus();
  box->clear();
  box->setFocus();
}

void Windows::MaskCommandLine(bool masked) {
  // A login typed by hand stays masked when the game shows the echo again.
  const bool login = MaskedLogin(session, CommandLine()).has_value();
  terminalWindow->commandBox->setEchoMode(masked || login ? QLineEdit::Password : QLineEdit::Normal);
}

void Windows::FocusCommandLine() { terminalWindow->FocusCommandLine(); }

bool Windows::Minimised() {
  return IsMinimized(mainWindow.get()) || IsMinimized(terminalWindow->SubWindow());
}

void Windows::MinimiseMainWindow() { mainWindow->showMinimized(); }

void Windows::AddToHistory(const std::string& line, int limit) {
  // Without a history window the line is dropped here and is not kept for later.
  if (history != nullptr) history->Append(line, limit);
}

void Windows::RefreshTerminal() {
  terminalWindow->terminalSurface->Refresh();
  terminalWindow->ShowLiveTail();
  accessibility->TerminalRefreshed();
}

void Windows::ShowScrollBar(const ScrollBarState& bar) { terminalWindow->ShowScrollBar(bar); }

TerminalSize Windows::TerminalFits() {
  const TerminalSurface& surface = *terminalWindow->terminalSurface;
  return {surface.RowsThatFit(), surface.ColumnsThatFit()};
}

void Windows::ForgetMarks() { terminalWindow->ForgetMarks(); }

void Windows::TerminalLoaded() {
  terminalWindow->Loaded();
  accessibility->TerminalLoaded();
  LoadHistoryWindow(*this);
  terminalWindow->FocusCommandLine();
}

void Windows::ShowHelp(const std::string& path) {
  if (help == nullptr) {
    // A window of its own beside the main one, closed with it.
    help = new QTextBrowser(mainWindow.get());
    help->setObjectName("HelpWindow");
    help->setWindowFlag(Qt::Window);
    help->setOpenExternalLinks(true);
    help->resize(760, 640);
  }
  help->setWindowTitle(ToQt(session.state.appTitle + " Help"));
  help->setSource(QUrl::fromLocalFile(QString::fromLocal8Bit(path.c_str())));
  help->show();
  help->raise();
  help->activateWindow();
}

void Windows::ShowWorlds() { ShowWorldsWindow(*this); }

void Windows::ShowMainWindow() {
  // On screen before a connection starts, so that the player sees its
  // progress and its questions over the client.
  mainWindow->showMaximized();
  terminalWindow->commandBox->setFocus();
}

}  // namespace kelda
