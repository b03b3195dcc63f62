#pragma once
// Start-up: the load of the main window, run once before it is first shown,
// and the exit confirmation of "&Quit".
//
// The session's view (its windows) is made before start-up runs.

namespace kelda {

class Session;

// Reads every setting into the shared state, loads the terminal, the
// triggers and the health gauges, shows the windows and connects when the
// command line names a world or a server; without one, with [Connection]
// AskAtStart=1, it asks where to play. Ends the program when kelda.ini is
// missing.
void StartUp(Session& session);

// "&Quit": asks, then quits as below.
void QuitCommand(Session& session);
// Quit answered Yes, and the desktop asking the program to end (SIGTERM,
// SIGHUP): the connection is closed, what the settings hold is written, and
// the program ends at once.
[[noreturn]] void QuitWithoutAsking(Session& session);

// Whether a click that ends the program asks first: with [Connection]
// AskOnClose=1, while a game is connected.
bool AsksBeforeLeaving(Session& session);

// The player clicked the main window's close box. With [Connection]
// AskOnClose=1 and a game connected, it asks first, as "&Quit" does: true
// when the window may close (a Yes disconnects and ends the program).
bool MayCloseMainWindow(Session& session);

// The player closed the main window: the program ends without a question.
// While a connect is still under way (at start-up, before the main event
// loop runs, or from the menu) it ends at once, since nothing else would.
void MainWindowClosed(Session& session);

}  // namespace kelda
