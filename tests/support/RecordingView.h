#pragma once
// A view that records what the session shows. On its own it stands for the
// windows of a program that has none: it keeps what each call showed and
// answers the few questions the session asks. Put in front of a session's
// view, it records what passes and hands every call on.

#include <string>
#include <vector>

#include "session/Session.h"
#include "session/View.h"

namespace kelda::test {

class RecordingView : public View {
 public:
  // A view of its own, for a session without windows.
  RecordingView() = default;
  // In front of the session's view while it lives.
  explicit RecordingView(Session& session);
  ~RecordingView() override;
  RecordingView(const RecordingView&) = delete;
  RecordingView& operator=(const RecordingView&) = delete;

  void ShowMainCaption(std::string_view caption) override;
  void ShowTerminalCaption(std::string_view caption) override;
  void ShowSwitch(Switch which, bool on) override;
  void ShowGaugeMarkers(std::string_view caption) override;
  void ShowGauge(Gauge which, const GaugeState& gauge) override;
  void ShowTargets(const TargetsState& targets) override;
  std::string CommandLine() override;
  void SetCommandLine(const std::string& text) override;
  void ClearCommandLine() override;
  void MaskCommandLine(bool masked) override;
  void FocusCommandLine() override;
  bool Minimised() override;
  void MinimiseMainWindow() override;
  void AddToHistory(const std::string& line, int limit) override;
  void RefreshTerminal() override;
  void ShowScrollBar(const ScrollBarState& bar) override;
  TerminalSize TerminalFits() override;
  void ForgetMarks() override;
  void TerminalLoaded() override;
  void ShowMainWindow() override;
  void ShowHelp(const std::string& path) override;
  void ShowWorlds() override;

  // Every terminal caption, in order.
  std::vector<std::string> captions;
  // Every other call that shows something, as a line of text, in order
  // ("switch Triggers on", "gauge HP 45 00c000", ...); captions, scroll
  // bar moves and refreshes are left out, being many.
  std::vector<std::string> shown;
  // Off: nothing is recorded (a fuzz target runs millions of inputs).
  bool record = true;
  // What a view of its own shows and answers.
  std::string mainCaption;
  std::string commandLine;
  bool minimised = false;
  bool commandLineMasked = false;
  TerminalSize fits{24, 80};
  std::vector<std::string> history;

 private:
  void Note(std::string line) {
    if (record) shown.push_back(std::move(line));
  }

  Session* session_ = nullptr;
  View* forward_ = nullptr;
};

// The name of a switch, as the recording writes it.
const char* SwitchName(Switch which);

}  // namespace kelda::test
