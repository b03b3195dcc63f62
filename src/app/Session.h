#pragma once
// The one session of the program: the shared state, the windows and the
// platform services, built in main() (or by a test) and passed by reference
// to every procedure. Nothing reaches it through a global.

#include <memory>
#include <string>

#include "app/SharedState.h"

namespace kelda {

class Desktop;
class MDIForm1;
class Statform;
class History;
class EdSelect;
class GetaFont;
class FuncDefine;
class Winsock;
class TelnetFilter;
class LineAssembler;
class OutputQueue;
class TriggerMatcher;
class WatchMatcher;
class Pauses;
namespace profile {
class ProfileFiles;
}

class Session {
 public:
  // `programFolder` is where kelda.ini lives; `commandLine` is the text after
  // the program's own name.
  Session(Desktop& desktop, std::string programFolder, std::string commandLine);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  SharedState state;
  Desktop& desktop;
  const std::string programFolder;
  const std::string commandLine;

  // The settings file: the program's folder and "kelda.ini", spelt as the
  // file in that folder is spelt when one matches without regard to case.
  std::string iniPath;
  // The profile functions that read and write it, with its parse.
  std::unique_ptr<profile::ProfileFiles> profileFiles;

  // Windows. The main window is owned here; its children belong to it.
  std::unique_ptr<MDIForm1> mdiForm1;
  Statform* statform = nullptr;
  History* history = nullptr;
  EdSelect* edSelect = nullptr;
  GetaFont* getaFont = nullptr;
  FuncDefine* funcDefine = nullptr;

  // The sockets layer, the telnet filter, the line assembler and the output
  // queue of the one connection.
  std::unique_ptr<Winsock> winsock;
  std::unique_ptr<TelnetFilter> telnet;
  std::unique_ptr<LineAssembler> lineAssembler;
  std::unique_ptr<OutputQueue> output;

  // The trigger table compiled for matching; LoadTriggers builds it.
  std::unique_ptr<TriggerMatcher> triggerMatcher;
  // The watch list compiled for matching, at its first use.
  std::unique_ptr<WatchMatcher> watchMatcher;

  // The PAUSE under way and the pauses held until it is over.
  std::unique_ptr<Pauses> pauses;
};

}  // namespace kelda
