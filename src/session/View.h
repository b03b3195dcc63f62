#pragma once
// What the session shows, and the little it asks of the windows. The core
// calls these and never a widget: the Qt windows implement them, painting
// each from the session's state, and tests use a recording view. Every call
// is synchronous, since the order of effects is behaviour: what a call shows
// is on screen (or at least in its widget) when it returns.
//
// Message and input boxes are not here: they go through the desktop
// services (platform/Desktop.h), which tests script.

#include <string>
#include <string_view>

#include "session/SharedState.h"

namespace kelda {

// The on/off features of the switch panel and the Switches menu. Each shows
// its picture, its menu check mark, or both.
enum class Switch { Triggers, Logging, EchoSends, Timer, Away, Rescue, AlternateCr };

class View {
 public:
  virtual ~View() = default;

  // The main window's caption.
  virtual void ShowMainCaption(std::string_view caption) = 0;
  // The terminal window's caption, which serves as a status line.
  virtual void ShowTerminalCaption(std::string_view caption) = 0;

  // A switch is on or off.
  virtual void ShowSwitch(Switch which, bool on) = 0;

  // The caption of the gauges' frame, and a gauge's value and colour.
  virtual void ShowGaugeMarkers(std::string_view caption) = 0;
  virtual void ShowGauge(Gauge which, const GaugeState& gauge) = 0;

  // The two targets, which of them is in force, and the panel's colour.
  virtual void ShowTargets(const TargetsState& targets) = 0;

  // The command line: its text as bytes in the coding the game reads, a
  // text put into it, and emptying it once its line has been taken.
  virtual std::string CommandLine() = 0;
  virtual void SetCommandLine(const std::string& text) = 0;
  virtual void ClearCommandLine() = 0;
  // While the game echoes, what is typed is a secret: the command line shows
  // it masked.
  virtual void MaskCommandLine(bool masked) = 0;
  // Typing goes to the command line again.
  virtual void FocusCommandLine() = 0;
  // Whether the main window or the terminal window is minimised.
  virtual bool Minimised() = 0;
  // Minimises the main window (while the player edits a file).
  virtual void MinimiseMainWindow() = 0;
  // A submitted line for the command history window, which keeps `limit` + 1.
  virtual void AddToHistory(const std::string& line, int limit) = 0;

  // The terminal: what it has drawn (the session's surface runs) is painted
  // at once, or once at the end of a batch of receives.
  virtual void RefreshTerminal() = 0;
  virtual void ShowScrollBar(const ScrollBarState& bar) = 0;
  virtual TerminalSize TerminalFits() = 0;
  // The lines the selection and the find match stood on are gone.
  virtual void ForgetMarks() = 0;

  // The help file in a window of the program.
  virtual void ShowHelp(const std::string& path) = 0;
  // The world list, to choose a game to play (File > Worlds).
  virtual void ShowWorlds() = 0;

  // Start-up: the terminal has loaded, and its window takes its place with
  // the history window beside it; typing goes to the command line.
  virtual void TerminalLoaded() = 0;
  // Start-up is done: the main window shows, before any connection starts.
  virtual void ShowMainWindow() = 0;
};

}  // namespace kelda
