/*
 * Declares the view that stands between the session and its windows. Code that changes the state
 * calls it through the View interface and so needs no Qt widget itself.
 */
#pragma once
// The session's view in the Qt windows: each call paints the widgets that
// show what changed.

#include "app/View.h"

namespace kelda {

class Session;

class QtView : public View {
 public:
  explicit QtView(Session& session) : session_(session) {}

  void ShowMainCaption(std::string_view caption) override;
  void ShowTerminalCaption(std::string_view caption) override;
  void ShowSwitch(Switch which, bool on) override;
  void ShowGaugeMarkers(std::string_view caption) override;
  void ShowGauge(Gauge which, const GaugeState& gauge) override;
  void ShowTargets(const TargetsState& targets) override;
  std::string CommandLine() override;
  void SetCommandLine(const std::string& text) override;
  void ClearCommandLine() override;
  void FocusCommandLine() override;
  bool Minimised() override;
  void MinimiseMainWindow() override;
  void AddToHistory(const std::string& line, int limit) override;
  void RefreshTerminal() override;
  void ShowScrollBar(const ScrollBarState& bar) override;
  TerminalSize TerminalFits() override;
  void ForgetMarks() override;

 private:
  // Not owned: the session must outlive this view. Windows are found through it at call time, so
  // the view can be built before they exist.
  Session& session_;
};

}  // namespace kelda
