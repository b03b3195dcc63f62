#pragma once
// The external editor for the program's text files.

#include <string>

namespace kelda {

class Session;

// The editor a fresh kelda.ini gets: the desktop's opener, which hands a
// text file to the player's own text editor.
inline constexpr const char* kDefaultEditor = "/usr/bin/xdg-open";

void LoadEditorPath(Session& session);
void EditFile(Session& session, const std::string& path);

}  // namespace kelda
