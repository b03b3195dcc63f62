#include "command/CommandLine.h"

#include <Qt>

#include "app/Session.h"
#include "app/View.h"
#include "command/CommandText.h"
#include "command/Dispatch.h"
#include "command/Pauses.h"
#include "net/Connect.h"
#include "net/Send.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"

namespace kelda {

namespace {

void Remember(Session& session, const std::string& line) {
  SharedState& state = session.state;
  state.commandLine.historyRecallIndex = 0;
  for (int slot = kRecallSlots - 1; slot > 1; --slot) {
    state.commandLine.recallBuffer[static_cast<std::size_t>(slot)] =
        std::move(state.commandLine.recallBuffer[static_cast<std::size_t>(slot - 1)]);
  }
  state.commandLine.recallBuffer[1] = line;
  session.view->AddToHistory(line, state.commandLine.historyLimit);
}

void Recall(Session& session, int step) {
  SharedState& state = session.state;
  int index = state.commandLine.historyRecallIndex + step;
  if (index > kRecallSlots - 1 || index < 0) index = 0;
  state.commandLine.historyRecallIndex = static_cast<std::int16_t>(index);
  session.view->SetCommandLine(state.commandLine.recallBuffer[static_cast<std::size_t>(index)]);
}

// While the game echoes, the line is a secret (a password): it goes out as
// typed, whole, without the echo, and is kept nowhere; no alias, speedwalk
// or hash command reads it.
void SubmitSecret(Session& session) {
  std::string line = session.view->CommandLine();
  session.view->ClearCommandLine();
  if (!line.empty() && line.back() == CR) line.pop_back();
  SendToMud(session, std::move(line), LineEnd::Add, true);
}

}  // namespace

void SubmitCommandLine(Session& session) {
  if (session.state.connection.typingSecret) return SubmitSecret(session);
  std::string line = Trim(session.view->CommandLine());
  Remember(session, line);
  if (!line.empty() && line.back() == CR) line.pop_back();

  // A minimised window keeps the line, so nothing typed is lost unseen.
  // Otherwise the line leaves the box before its commands run: a PAUSE lets
  // the player type on, and what is typed then must not join this line.
  if (!session.view->Minimised()) session.view->ClearCommandLine();
  CommandRun run(session);
  for (std::string command : CutCommandLine(line, session.state.rules.escapeChar)) ProcessCommand(session, command);
}

bool CommandLineKeyDown(Session& session, int key) {
  if (key == Qt::Key_Up) {
    Recall(session, +1);
    return true;
  }
  if (key == Qt::Key_Down) {
    Recall(session, -1);
    return true;
  }
  // Escape stops a connect under way, or the wait before connecting again.
  if (key == Qt::Key_Escape && StopConnecting(session)) return true;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F16) {
    std::string list = FunctionKeyDefinition(session, key - Qt::Key_F1 + 1);
    RunCommandList(session, list);
    return true;
  }
  return false;
}

std::string FunctionKeyDefinition(Session& session, int number) {
  std::string list = ReadSetting(session, section::kFunctionKeys, "F" + Decimal(number));
  if (IsNoDefault(list)) list.clear();
  return list;
}

void RunCommandList(Session& session, std::string& text) {
  std::vector<std::string> commands = CutCommandList(text, session.state.rules.escapeChar);
  text.clear();
  CommandRun run(session);
  for (std::string& command : commands) ProcessCommand(session, command);
}

}  // namespace kelda
