#pragma once
// The command history window.

namespace kelda {

class Session;

// Loads and shows the window `History` as a child of the main window.
void LoadHistoryWindow(Session& session);

}  // namespace kelda
