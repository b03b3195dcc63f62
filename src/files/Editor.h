#pragma once
// The external editor for the program's text files.

#include <string>

namespace kelda {

class Session;

void LoadEditorPath(Session& session);
void EditFile(Session& session, const std::string& path);
// "Se&t Default Editor": opens the editor picker.
void SetDefaultEditorCommand(Session& session);

}  // namespace kelda
