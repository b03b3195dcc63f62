#pragma once
// The windows of the program: the main window with its children, the
// terminal window, the history window and the settings windows. They are the
// session's view: each call paints the widgets that show what changed, from
// the session's state.

#include <array>
#include <memory>
#include <optional>
#include <QString>
#include <string>

#include "session/View.h"

class QTextBrowser;

namespace kelda {

class Accessibility;
class AutomationWindow;
class EditorPicker;
class FunctionKeyDialog;
class ScreenSettingsDialog;
class History;
class MainWindow;
class Session;
class TerminalWindow;
class WorldsWindow;

class Windows : public View {
 public:
  // Builds the main window and the terminal window, which shows once the
  // terminal has loaded.
  explicit Windows(Session& session);
  ~Windows() override;
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  Session& session;
  // The main window is owned here; its children belong to it.
  std::unique_ptr<MainWindow> mainWindow;
  TerminalWindow* terminalWindow = nullptr;
  History* history = nullptr;
  EditorPicker* editorPicker = nullptr;
  ScreenSettingsDialog* screenSettings = nullptr;
  FunctionKeyDialog* functionKeys = nullptr;
  AutomationWindow* automation = nullptr;
  WorldsWindow* worlds = nullptr;
  // Help > Contents in a window of the program, once opened.
  QTextBrowser* help = nullptr;
  // What screen readers get of the windows; belongs to the main window.
  Accessibility* accessibility = nullptr;

  void ShowMainCaption(std::string_view caption) override;
  void ShowTerminalCaption(std::string_view caption) override;
  void ShowSwitch(Switch which, bool on) override;
  void ShowGaugeMarkers(std::string_view caption) override;
  void ShowGauge(Gauge which, const GaugeState& gauge) override;
  void ShowTargets(const TargetsState& targets) override;
  std::string CommandLine() override;
  // Typed text as bytes in the coding the game reads, and back.
  std::string GameBytes(const QString& text) const;
  QString FromGameBytes(const std::string& bytes) const;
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

 private:
  // What the gauges and the target options show now.
  struct ShownTargets {
    std::string autoTarget = "Auto";
    std::string manualTarget = "Man";
    std::optional<Colour> colour;
  };
  std::array<std::optional<GaugeState>, 3> shownGauges_;
  ShownTargets shownTargets_;
};

}  // namespace kelda
