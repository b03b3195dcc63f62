#pragma once
// What the settings windows share: their panel look, their place in the
// workspace, and handing the keyboard back to the command line when they
// close, so that function keys work again at once.

#include <QFont>
#include <QWidget>

class QMdiArea;
class QMdiSubWindow;
class QPushButton;

namespace kelda {

class Session;
class Windows;

// The designed face, MS Sans Serif 8.25 bold, has no equal here; this sans
// face is on every machine the program is built on.
QFont DialogFont();

// Panel-grey background and the dialog face.
void UsePanelLook(QWidget* window, const Session& session);

// Shows the window in the workspace, never cut off at its edge, and makes it
// the active one. It stands beside the terminal window when there is room
// and `besideTerminal` asks for it (so the terminal stays in sight), else
// centred.
void ShowInWorkspace(Windows& windows, QMdiSubWindow* window, bool besideTerminal = false);

// Makes the terminal window the active one with the focus in its command line.
void BackToCommandLine(Windows& windows);

// A settings window: a child window of the main window with a fixed border.
// Enter presses its default button and Escape its cancel button (or closes
// it as its close box does); once closed, the keys go back to the command
// line.
class DialogWindow : public QWidget {
  Q_OBJECT

 public:
  QMdiSubWindow* SubWindow() const { return subWindow_; }

 protected:
  DialogWindow(Windows& windows, const char* name);

  // Puts the window into the workspace under `caption`, with a close box or
  // with no buttons of its own; Qt deletes it once it is closed.
  void MakeSubWindow(QMdiArea* area, const QString& caption, bool closeBox);
  void UseKeys(QPushButton* enter, QPushButton* escape);
  // The window is closed, though Qt deletes it later: the windows forget
  // it, so that the menu opens a fresh one.
  virtual void Forget() = 0;

  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

  Windows& windows_;
  Session& session_;
  QMdiSubWindow* subWindow_ = nullptr;

 private:
  QPushButton* enter_ = nullptr;
  QPushButton* escape_ = nullptr;
};

}  // namespace kelda
