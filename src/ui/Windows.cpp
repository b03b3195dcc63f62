#include "ui/Windows.h"

#include <QAction>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTextBrowser>
#include <QUrl>

#include "session/Session.h"
#include "platform/TextRules.h"
#include "screen/Caption.h"
#include "terminal/Terminal.h"
#include "ui/Accessibility.h"
#include "ui/Latin1.h"
#include "ui/MDIForm1.h"
#include "ui/Statform.h"
#include "ui/TerminalSurface.h"
#include "ui/dialogs/HistoryWindow.h"

namespace kelda {

namespace {

bool IsMinimized(const QWidget* window) { return window->windowState() & Qt::WindowMinimized; }

// An exclusive group never lets its checked button go by itself.
void Uncheck(QRadioButton* option) {
  option->setAutoExclusive(false);
  option->setChecked(false);
  option->setAutoExclusive(true);
}

}  // namespace

Windows::Windows(Session& session) : session(session) {
  InstallAccessibleInterfaces();
  mdiForm1 = std::make_unique<MDIForm1>(*this);
  statform = new Statform(*this);
  accessibility = new Accessibility(*this);
}

Windows::~Windows() {
  // The windows' handlers refer to these pointers; the main window takes
  // its children with it.
  mdiForm1.reset();
}

void Windows::ShowMainCaption(std::string_view caption) { mdiForm1->SetCaption(ShownMainCaption(session, caption)); }

// Every line printed sets the caption: the reader looks for new lines once
// the batch is done.
void Windows::ShowTerminalCaption(std::string_view) {
  statform->CaptionChanged();
  accessibility->TerminalRefreshed();
}

void Windows::ShowSwitch(Switch which, bool on) {
  MDIForm1& window = *mdiForm1;
  switch (which) {
    case Switch::Triggers: ShowSwitchPicture(window, window.Switchtrig, on); break;
    case Switch::Logging: ShowSwitchPicture(window, window.SwitchLog, on); break;
    case Switch::EchoSends: ShowSwitchPicture(window, window.SwitchEcho, on); break;
    case Switch::Away: ShowSwitchPicture(window, window.SwitchAway, on); break;
    case Switch::Timer:
      ShowSwitchPicture(window, window.SwitchTimer, on);
      window.mnutimeaction->setChecked(on);
      break;
    case Switch::Rescue:
      window.mnuactcritical->setChecked(on);
      ShowSwitchPicture(window, window.SwitchCritical, on);
      break;
    case Switch::AlternateCr: window.mnualtcrhandle->setChecked(on); break;
  }
  accessibility->SwitchShown(which, on);
}

void Windows::ShowGaugeMarkers(std::string_view caption) { mdiForm1->CharacterStatus->setTitle(ToQt(caption)); }

// Every prompt shows the gauges again: only what changed is painted.
void Windows::ShowGauge(Gauge which, const GaugeState& gauge) {
  MDIForm1& window = *mdiForm1;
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
  MDIForm1& window = *mdiForm1;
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
std::string Windows::CommandLine() { return GameBytes(statform->sendtextbox->text()); }

std::string Windows::GameBytes(const QString& text) const {
  const GameEncoding& game = session.terminal->gameEncoding;
  if (game.Setting() == EncodingSetting::SingleBytes) return FromQt(text);
  return FromQt(text, game.ForSending());
}

QString Windows::FromGameBytes(const std::string& bytes) const {
  const GameEncoding& game = session.terminal->gameEncoding;
  return game.Setting() == EncodingSetting::SingleBytes ? ToQt(bytes) : ToQt(bytes, game.ForSending());
}

void Windows::SetCommandLine(const std::string& text) { statform->sendtextbox->setText(FromGameBytes(text)); }

void Windows::ClearCommandLine() {
  CommandLineBox* box = statform->sendtextbox;
  box->setFocus();
  box->clear();
  box->setFocus();
}

void Windows::MaskCommandLine(bool masked) {
  statform->sendtextbox->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void Windows::FocusCommandLine() { statform->FocusCommandLine(); }

bool Windows::Minimised() {
  return IsMinimized(mdiForm1.get()) || IsMinimized(statform->SubWindow());
}

void Windows::MinimiseMainWindow() { mdiForm1->showMinimized(); }

void Windows::AddToHistory(const std::string& line, int limit) {
  if (history != nullptr) history->Append(line, limit);
}

void Windows::RefreshTerminal() {
  statform->statdata->Refresh();
  statform->ShowLiveTail();
  accessibility->TerminalRefreshed();
}

void Windows::ShowScrollBar(const ScrollBarState& bar) { statform->ShowScrollBar(bar); }

TerminalSize Windows::TerminalFits() {
  const TerminalSurface& surface = *statform->statdata;
  return {surface.RowsThatFit(), surface.ColumnsThatFit()};
}

void Windows::ForgetMarks() { statform->ForgetMarks(); }

void Windows::TerminalLoaded() {
  statform->Loaded();
  accessibility->TerminalLoaded();
  LoadHistoryWindow(*this);
  statform->FocusCommandLine();
}

void Windows::ShowHelp(const std::string& path) {
  if (help == nullptr) {
    // A window of its own beside the main one, closed with it.
    help = new QTextBrowser(mdiForm1.get());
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

void Windows::ShowMainWindow() {
  // On screen before a connection starts, so that the player sees its
  // progress and its questions over the client.
  mdiForm1->showMaximized();
  statform->sendtextbox->setFocus();
}

}  // namespace kelda
