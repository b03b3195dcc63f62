#pragma once
// What screen readers get of the windows: the terminal's lines as read-only
// text with a caret that the keyboard moves, arriving lines told as text
// inserted (once per batch), the switches as check buttons, the gauges with
// their values, and menu items and keys for everything the mouse does on
// the status bar. None of it changes what is painted.

#include <QObject>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "session/SharedState.h"
#include "session/View.h"
#include "terminal/Find.h"
#include "ui/TerminalText.h"

class QAction;
class QActionGroup;
class QLabel;
class QRadioButton;

namespace kelda {

class ImageButton;
class MainWindow;
class Session;
class TerminalWindow;
class Windows;

// Qt asks this for the interfaces of the terminal surface and the switch
// images; installed once, before the first window is made.
void InstallAccessibleInterfaces();

// The terminal as a reader sees it, and the keyboard's way through it. A
// child of the surface, where the surface's accessible interface finds it.
class TerminalReader : public QObject {
  Q_OBJECT

 public:
  TerminalReader(Session& session, TerminalWindow& terminalWindow);

  // The text, brought up to date first (and what changed told).
  const TerminalText& Text();
  // The caret and the selection, as offsets of the text.
  int Caret();
  std::optional<std::pair<int, int>> Selection();
  // The caret goes to `offset`; with `extend` the selection grows to it.
  void MoveCaret(int offset, bool extend);
  void ClearSelection();
  // Shows the line holding `offset` in the terminal window.
  void Reveal(int offset);

  // Arriving lines are told to assistive technology ([Accessibility]
  // Announce=All).
  bool announce = false;
  // The terminal drew: what changed is told once the batch is done.
  void LinesMayHaveChanged();

  // The keyboard reads the terminal: the surface keeps the focus and the
  // arrow keys move the caret, until Escape (or the same key) goes back to
  // the command line.
  void StartReading();
  void StopReading();
  bool Reading() const { return reading_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CatchUp();
  bool OnNewestLine() const;
  // Speech counts the game's lines while the caret is away from the newest.
  void FollowReading();
  bool MoveKey(int key, Qt::KeyboardModifiers modifiers);
  void TellCaret(bool selectionChanged);

  Session& session_;
  TerminalWindow& terminalWindow_;
  TerminalText text_;
  bool built_ = false;
  bool scheduled_ = false;
  bool unheard_ = false;  // lines came while no screen reader listened
  bool reading_ = false;
  // Kept as places of the scrollback, so they stay on their text while old
  // lines go.
  LinePlace caret_;
  std::optional<LinePlace> anchor_;
};

// The windows' accessibility: names and states of the status bar's
// controls, the Switches menu items, the key that reads the terminal.
class Accessibility : public QObject {
  Q_OBJECT

 public:
  explicit Accessibility(Windows& windows);

  // The terminal has loaded: the reader follows it, as [Accessibility] says.
  void TerminalLoaded();
  // What the windows show has changed: names, states and check marks follow.
  void SwitchShown(Switch which, bool on);
  void GaugeShown(Gauge which, const GaugeState& gauge);
  void TargetsShown(const TargetsState& targets);
  void TerminalRefreshed();

  TerminalReader* reader = nullptr;
  QAction* readTerminal = nullptr;
  QAction* triggers = nullptr;
  QAction* logging = nullptr;
  QAction* echoSends = nullptr;
  QAction* away = nullptr;
  QAction* autoTarget = nullptr;
  QAction* manualTarget = nullptr;
  // Screen display > Speak the Gauges (Ctrl+Shift+H), and Ctrl+1..Ctrl+0.
  QAction* speakGauges = nullptr;
  std::vector<QAction*> speakLines;

 private:
  void NameControls();
  void BuildMenuItems();
  void BuildSpeechKeys();

  Windows& windows_;
  Session& session_;
  // The targets as last named and checked.
  std::string namedAuto_;
  std::string namedManual_;
  bool named_ = false;
  std::optional<TargetOption> checkedTarget_;
};

}  // namespace kelda
