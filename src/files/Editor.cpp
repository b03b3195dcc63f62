#include "files/Editor.h"

#include "app/Session.h"

namespace kelda {

void LoadEditorPath(Session&) {}
void EditFile(Session&, const std::string&) {}
void SetDefaultEditorCommand(Session&) {}

}  // namespace kelda
