/*
 * Puts the session's state into the Qt widgets and reads back what the widgets know: the typed
 * command line, whether a window is minimised, and how many rows and columns fit. Widgets are
 * looked up through the session at each call, so nothing is cached here. Captions and history
 * lines are dropped while their window does not exist; the other calls use the main or terminal
 * window without a check, so that window must exist first.
 */
#include "app/QtView.h"

#include <QAction>
#include <QGroupBox>
#include <QMdiSubWindow>
#include <QRadioButton>

#include "app/MDIForm1.h"
#include "app/Session.h"
#include "dialogs/HistoryWindow.h"
#include "platform/Latin1.h"
#include "platform/TextRules.h"
#include "terminal/Statform.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalSurface.h"

namespace kelda {

namespace {

// Tests one bit instead of comparing the whole state, since a window can be minimised and
// maximised at once.
bool IsMinimized(const QWidget* window) { return window->windowState() & Qt::WindowMinimized; }

// An exclusive group never lets its checked button go by itself.
void Uncheck(QRadioButton* option) {
  option->setAutoExclusive(false);
  option->setChecked(false);
  // Turned back on once the mark is gone, so that a later choice of one target clears the other
  // again.
  option->setAutoExclusive(true);
}

}  // namespace

void QtView::ShowMainCaption(std::string_view caption) {
  if (session_.mdiForm1) session_.mdiForm1->SetCaption(std::string(caption));
}

void QtView::ShowTerminalCaption(std::string_view caption) {
  if (session_.statform != nullptr) session_.statform->SetCaption(caption);
}

// TIMER and RESCUE each show in two places, a picture and a menu check mark, and both are set here
// so that they cannot disagree.
void QtView::ShowSwitch(Switch which, bool on) {
  MDIForm1& window = *session_.mdiForm1;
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
}

void QtView::ShowGaugeMarkers(std::string_view caption) { session_.mdiForm1->CharacterStatus->setTitle(ToQt(caption)); }

void QtView::ShowGauge(Gauge which, const GaugeState& gauge) {
  MDIForm1& window = *session_.mdiForm1;
  QLabel* label = which == Gauge::Hits ? window.Hits : which == Gauge::Mana ? window.Mana : window.Carry;
  // Before the first reading the label is blank, while a reading of zero shows as "0".
  label->setText(gauge.value ? ToQt(Decimal(*gauge.value)) : QString());
  if (GaugeColour(label) == gauge.colour) return;
  QPalette colours = label->palette();
  // The colour is read as RRGGBB: 0xC04000 gives red 192, green 64 and blue 0. QColor ignores the
  // alpha byte of a QRgb, so the zero there does not make the gauge transparent.
  colours.setColor(QPalette::Window, QColor(static_cast<QRgb>(gauge.colour)));
  label->setPalette(colours);
}

void QtView::ShowTargets(const TargetsState& targets) {
  MDIForm1& window = *session_.mdiForm1;
  SetTargetCaption(window.AutoTarget, targets.autoTarget);
  SetTargetCaption(window.ManualTarget, targets.manualTarget);
  switch (targets.selected) {
    case TargetOption::Auto: window.AutoTarget->setChecked(true); break;
    case TargetOption::Manual: window.ManualTarget->setChecked(true); break;
    case TargetOption::None:
      Uncheck(window.AutoTarget);
      Uncheck(window.ManualTarget);
      break;
  }
  // With no colour chosen, the three widgets keep whatever colour they have now.
  if (!targets.colour) return;
  const QColor colour(static_cast<QRgb>(*targets.colour));
  for (QWidget* part : std::initializer_list<QWidget*>{window.AutoTarget, window.ManualTarget, window.TargetFrame}) {
    // The role is asked of each widget, since a button and a frame may paint their backgrounds
    // from different palette entries.
    if (part->palette().color(part->backgroundRole()) == colour) continue;
    QPalette palette = part->palette();
    palette.setColor(part->backgroundRole(), colour);
    part->setPalette(palette);
  }
}

// Typed text goes out in the coding the game writes in; with the single
// bytes of old, each character is one Latin-1 byte.
std::string QtView::CommandLine() {
  const QString text = session_.statform->sendtextbox->text();
  const GameEncoding& game = session_.terminal->gameEncoding;
  if (game.Setting() == EncodingSetting::SingleBytes) return FromQt(text);
  return FromQt(text, game.ForSending());
}

// Must pick the coding by the same test as CommandLine, or accented characters put here would be
// read back as other bytes.
void QtView::SetCommandLine(const std::string& text) {
  const GameEncoding& game = session_.terminal->gameEncoding;
  session_.statform->sendtextbox->setText(game.Setting() == EncodingSetting::SingleBytes
                                              ? ToQt(text)
                                              : ToQt(text, game.ForSending()));
}

void QtView::ClearCommandLine() {
  CommandLineBox* box = session_.statform->sendtextbox;
  box->setFocus();
  box->clear();
  box->setFocus();
}

void QtView::FocusCommandLine() { session_.statform->FocusCommandLine(); }

// One minimised window is enough, be it the main window or the terminal's window inside it.
bool QtView::Minimised() {
  return IsMinimized(session_.mdiForm1.get()) || IsMinimized(session_.statform->SubWindow());
}

void QtView::MinimiseMainWindow() { session_.mdiForm1->showMinimized(); }

void QtView::AddToHistory(const std::string& line, int limit) {
  if (session_.history != nullptr) session_.history->Append(line, limit);
}

void QtView::RefreshTerminal() { session_.statform->statdata->Refresh(); }

void QtView::ShowScrollBar(const ScrollBarState& bar) { session_.statform->ShowScrollBar(bar); }

TerminalSize QtView::TerminalFits() {
  const TerminalSurface& surface = *session_.statform->statdata;
  return {surface.RowsThatFit(), surface.ColumnsThatFit()};
}

void QtView::ForgetMarks() { session_.statform->ForgetMarks(); }

}  // namespace kelda
