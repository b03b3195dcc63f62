#pragma once
// The external editor for the program's text files.

#include <string>

namespace kelda {

class Session;

// The editor a fresh kelda.ini gets: the desktop's opener, which hands a
// text file to the player's own text editor.
inline constexpr const char* kDefaultEditor = "/usr/bin/xdg-open";

void LoadEditorPath(Session& session);
// Whether the main window gets out of the editor's way, as of old.
enum class MainWindowWhileEditing { Minimised, Stays };
void EditFile(Session& session, const std::string& path,
              MainWindowWhileEditing mainWindow = MainWindowWhileEditing::Minimised);

}  // namespace kelda
