#include "files/Editor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "session/Session.h"
#include "session/View.h"
#include "platform/Desktop.h"
#include "platform/ProgramLine.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"

namespace kelda {

namespace {

constexpr int kProgramNotFound = 53;
constexpr int kPermissionDenied = 70;
constexpr int kAccessError = 75;

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Why a program could not be started, as the code the player is shown:
// 53 it does not exist, 70 it may not be run, 75 anything else (a folder).
int StartFailureCode(const std::string& program) {
  if (program.empty()) return kProgramNotFound;
  if (program.find('/') == std::string::npos) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    while (!folders.empty()) {
      std::size_t colon = folders.find(':');
      std::string folder(folders.substr(0, colon));
      if (IsExecutableFile((folder.empty() ? "." : folder) + "/" + program)) return kAccessError;
      if (colon == std::string_view::npos) break;
      folders.remove_prefix(colon + 1);
    }
    return kProgramNotFound;
  }
  struct stat info {};
  if (::stat(program.c_str(), &info) != 0) return kProgramNotFound;
  if (S_ISREG(info.st_mode) && ::access(program.c_str(), X_OK) != 0) return kPermissionDenied;
  return kAccessError;
}

}  // namespace

void LoadEditorPath(Session& session) {
  session.state.editor.editorPath = ReadSetting(session.settings, key::kEditorPath);
  if (IsNoDefault(session.state.editor.editorPath)) {
    session.state.editor.editorPath = kDefaultEditor;
    WriteSetting(session.settings, key::kEditorPath, kDefaultEditor);
  }
}

void EditFile(Session& session, const std::string& path, MainWindowWhileEditing mainWindow) {
  if (mainWindow == MainWindowWhileEditing::Minimised) session.view->MinimiseMainWindow();
  if (!session.desktop.FileExists(path)) {
    session.desktop.MessageBox("File not found : " + path, session.state.appTitle, MessageButtons::Ok,
                               MessageIcon::None);
    return;
  }
  // Cut at blanks as if joined: a path holding blanks reaches the editor as
  // several arguments, and no shell ever sees the line. Without an editor
  // the file itself is never started in its place.
  std::vector<std::string> arguments = SplitProgramLine(session.state.editor.editorPath);
  std::string program = arguments.empty() ? std::string() : arguments.front();
  if (!arguments.empty()) {
    for (std::string& argument : SplitProgramLine(path)) arguments.push_back(std::move(argument));
    if (session.desktop.StartProgram(arguments, 1) != 0) return;
  }
  session.desktop.MessageBox("Problem calling Editor : " + Decimal(StartFailureCode(program)) +
                                 ". Check you have selected an Editor to use.",
                             session.state.appTitle, MessageButtons::Ok, MessageIcon::None);
}

}  // namespace kelda
