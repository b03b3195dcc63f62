/*
 * Turns the session's calls on its view into text that tests can compare. Most calls note a line
 * and then go on to the view behind, if there is one; focus, refresh and scroll bar calls are
 * passed on without a note. Questions are answered by the view behind or, without one, from this
 * object's own fields, which a test can set.
 */
#include "support/RecordingView.h"

#include <cstdio>

#include "platform/TextRules.h"
#include "platform/Wipe.h"

namespace kelda::test {

const char* SwitchName(Switch which) {
  switch (which) {
    case Switch::Triggers: return "Triggers";
    case Switch::Logging: return "Logging";
    case Switch::EchoSends: return "EchoSends";
    case Switch::Timer: return "Timer";
    case Switch::Away: return "Away";
    case Switch::Rescue: return "Rescue";
    case Switch::AlternateCr: return "AlternateCr";
  }
  // Reached only by a value outside the cases above.
  return "?";
}

namespace {

const char* GaugeName(Gauge which) {
  switch (which) {
    case Gauge::Hits: return "HP";
    case Gauge::Mana: return "MP";
    case Gauge::Carry: return "CR";
  }
  return "?";
}

std::string Hex(Colour colour) {
  char text[16];
  // Padded to six digits, so 0xc000 is written as 00c000.
  std::snprintf(text, sizeof text, "%06x", colour);
  return text;
}

}  // namespace

// forward_ must take the old view before the body puts this one in its place.
RecordingView::RecordingView(Session& session) : session_(&session), forward_(session.view) { session.view = this; }

// Puts back the view found at construction, so the session must outlive this object, and stacked
// recorders must go in reverse order. A view built on its own has no session and restores nothing.
RecordingView::~RecordingView() {
  if (session_ != nullptr) session_->view = forward_;
}

void RecordingView::ShowMainCaption(std::string_view caption) {
  // The field is kept up to date even with record off; only the note is skipped.
  mainCaption.assign(caption);
  Note("main caption " + mainCaption);
  if (forward_) forward_->ShowMainCaption(caption);
}

void RecordingView::ShowTerminalCaption(std::string_view caption) {
  // Goes to its own list, so these captions do not appear among the lines of shown.
  if (record) captions.emplace_back(caption);
  if (forward_) forward_->ShowTerminalCaption(caption);
}

void RecordingView::ShowSwitch(Switch which, bool on) {
  Note(std::string("switch ") + SwitchName(which) + (on ? " on" : " off"));
  if (forward_) forward_->ShowSwitch(which, on);
}

void RecordingView::ShowGaugeMarkers(std::string_view caption) {
  Note("gauge markers " + std::string(caption));
  if (forward_) forward_->ShowGaugeMarkers(caption);
}

void RecordingView::ShowGauge(Gauge which, const GaugeState& gauge) {
  // A gauge without a value is written as "-", which keeps it distinct from one at 0.
  Note(std::string("gauge ") + GaugeName(which) + " " + (gauge.value ? Decimal(*gauge.value) : std::string("-")) +
       " " + Hex(gauge.colour));
  if (forward_) forward_->ShowGauge(which, gauge);
}

void RecordingView::ShowTargets(const TargetsState& targets) {
  const char* selected = targets.selected == TargetOption::Auto     ? "auto"
                         : targets.selected == TargetOption::Manual ? "manual"
                                                                    : "none";
  // The colour is added only when there is one: orc and rat with Auto selected and no colour give
  // "targets orc / rat auto".
  Note("targets " + targets.autoTarget + " / " + targets.manualTarget + " " + selected +
       (targets.colour ? " " + Hex(*targets.colour) : std::string()));
  if (forward_) forward_->ShowTargets(targets);
}

// With a view behind, its line is the answer, and the copy that SetCommandLine keeps here is not
// consulted.
std::string RecordingView::CommandLine() { return forward_ ? forward_->CommandLine() : commandLine; }

void RecordingView::SetCommandLine(const std::string& text) {
  commandLine = text;
  Note("command line " + text);
  if (forward_) forward_->SetCommandLine(text);
}

void RecordingView::ClearCommandLine() {
  // As a window's own line must: it may have held a password.
  Wipe(commandLine);
  Note("command line cleared");
  if (forward_) forward_->ClearCommandLine();
}

void RecordingView::MaskCommandLine(bool masked) {
  commandLineMasked = masked;
  Note(masked ? "command line masked" : "command line shown");
  if (forward_) forward_->MaskCommandLine(masked);
}

void RecordingView::FocusCommandLine() {
  if (forward_) forward_->FocusCommandLine();
}

// The minimised field counts only without a view behind, though MinimiseMainWindow sets it in both
// cases.
bool RecordingView::Minimised() { return forward_ ? forward_->Minimised() : minimised; }

void RecordingView::MinimiseMainWindow() {
  minimised = true;
  Note("main window minimised");
  if (forward_) forward_->MinimiseMainWindow();
}

void RecordingView::AddToHistory(const std::string& line, int limit) {
  // The limit is only passed on: this list keeps each recorded line, repeats included, and is
  // never cut.
  if (record) history.push_back(line);
  if (forward_) forward_->AddToHistory(line, limit);
}

void RecordingView::RefreshTerminal() {
  if (forward_) forward_->RefreshTerminal();
}

void RecordingView::ShowScrollBar(const ScrollBarState& bar) {
  if (forward_) forward_->ShowScrollBar(bar);
}

// On its own the size comes from fits, 24 by 80 unless a test changes it.
TerminalSize RecordingView::TerminalFits() { return forward_ ? forward_->TerminalFits() : fits; }

void RecordingView::TerminalLoaded() {
  Note("terminal loaded");
  if (forward_) forward_->TerminalLoaded();
}

void RecordingView::ShowMainWindow() {
  Note("main window shown");
  if (forward_) forward_->ShowMainWindow();
}

void RecordingView::ShowHelp(const std::string& path) {
  Note("help shown: " + path);
  if (forward_) forward_->ShowHelp(path);
}

void RecordingView::ShowWorlds() {
  Note("worlds");
  if (forward_) forward_->ShowWorlds();
}

void RecordingView::ForgetMarks() {
  Note("marks forgotten");
  if (forward_) forward_->ForgetMarks();
}

}  // namespace kelda::test
