#pragma once
// What the settings windows share: their panel look, their place in the
// workspace, and handing the keyboard back to the command line when they
// close, so that function keys work again at once.

#include <QFont>

class QMdiSubWindow;
class QWidget;

namespace kelda {

class Session;

// The designed face, MS Sans Serif 8.25 bold, has no equal here; this sans
// face is on every machine the program is built on.
QFont DialogFont();

// Panel-grey background and the dialog face.
void UsePanelLook(QWidget* window, const Session& session);

// Shows the window in the workspace, never cut off at its edge, and makes it
// the active one. It stands beside the terminal window when there is room
// and `besideTerminal` asks for it (so the terminal stays in sight), else
// centred.
void ShowInWorkspace(Session& session, QMdiSubWindow* window, bool besideTerminal = false);

// Makes the terminal window the active one with the focus in its command line.
void BackToCommandLine(Session& session);

}  // namespace kelda
