#pragma once
// Start-up: the load of the main window, run once before it is first shown,
// and the exit confirmation of "&Quit".

namespace kelda {

class Session;

// Builds the main window and its children, reads every setting into the
// shared state, shows the window and connects when the command line names
// a server. Ends the program when kelda.ini is missing.
void StartUp(Session& session);

// "&Quit": asks, then disconnects and ends the program.
void QuitCommand(Session& session);

}  // namespace kelda
