#include "command/Dispatch.h"

#include <optional>

#include "session/LoginLines.h"
#include "session/Session.h"
#include "automation/Targets.h"
#include "command/Alias.h"
#include "command/CommandText.h"
#include "command/HashCommands.h"
#include "command/Runs.h"
#include "command/WordRefs.h"
#include "files/GameLog.h"
#include "net/ReceiveTimers.h"
#include "net/Send.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "screen/Caption.h"
#include "screen/Scrollback.h"

namespace kelda {

namespace {

// The game is read after each send once the run is over, not inside it.
// What that read does to the words of the game's line it does at once: it
// forgets them, as every receive does, unless a receive is under way, which
// keeps them for the whole of a trigger's action.
void ReadAfterSend(Session& session) {
  if (session.state.receive.receiving) return;
  ForgetLineWords(session);
  session.receiveTimers->ReceiveAfterSend.start();
}

// The dispatcher's own send: like SendToMud's, but the game's answer is
// read after it.
void SendCommand(Session& session, std::string& command, LineEnd lineEnd) {
  SharedState& state = session.state;
  if (lineEnd == LineEnd::Add) command += state.connection.lineEnd;
  session.desktop.SetMousePointer(MousePointer::Hourglass);
  const std::optional<std::string> masked = MaskedLogin(session, command);
  SendResult sent = SendWithRetry(session, command, Left(masked ? *masked : command, 10));
  if (sent != SendResult::Sent) {
    session.desktop.SetMousePointer(MousePointer::Default);
    SayNotSent(session, command);
    return;
  }
  if (state.connection.echoSends) PrintToScreen(session, command, kSend);
  LogSentCommand(session, command);
  session.desktop.SetMousePointer(MousePointer::Default);
  // The caller gets its command back without the line end.
  std::string trimmed = Trim(command);
  if (trimmed.find("\r\n") != std::string::npos) command = trimmed.substr(0, trimmed.size() - 2);
  SetCaption(session, "Send complete.");
  ReadAfterSend(session);
}

}  // namespace

void ProcessCommand(Session& session, std::string& command, LineEnd lineEnd, const Captures* captures) {
  SharedState& state = session.state;
  SetCaption(session, "Sending data...");

  if (TrimView(command).empty()) {
    SendToMud(session, command, lineEnd);
    // The caller's text ends as the send leaves it: with its line end when it went out.
    if (state.connection.connected && lineEnd == LineEnd::Add) command += state.connection.lineEnd;
    ShowServerCaption(session);
    return;
  }

  if (BeginsWith(command, state.commandLine.aliasChar)) {
    std::string expansion = ExpandAlias(session, command);
    if (IsHandled(expansion)) {
      command.clear();
      ShowServerCaption(session);
      return;
    }
    command = std::move(expansion);
  }

  if (BeginsWith(command, state.commandLine.speedwalkChar)) {
    // Every character after the first is a command of its own; nothing else
    // is expanded, and digits are no counts.
    for (std::size_t i = 1; i < command.size(); ++i) SendToMud(session, command.substr(i, 1), lineEnd);
    ShowServerCaption(session);
    return;
  }

  // Only a command character that was there before the references were
  // replaced makes a hash command: a game line or a target name that begins
  // with one stays text for the game, never a command on this machine.
  const bool hashCommand = BeginsWith(command, state.commandLine.commandChar);
  // The escapes are the player's own text; what the references bring in is
  // taken as it stands. Lua code is taken as written: the game's words, by
  // reference or as a trigger's captures, reach a script only as strings.
  if (!IsLuaCommand(command, state.commandLine.commandChar)) {
    command = ResolveEscapes(command, state.rules.escapeChar);
    if (!hashCommand || !TakesArgumentAsTyped(command)) command = SubstituteTarget(session, ExpandWordRefs(session, command));
    if (captures != nullptr) command = FillCaptures(command, *captures);
  }

  if (hashCommand && BeginsWith(command, state.commandLine.commandChar)) {
    std::string result = RunHashCommand(session, command);
    if (IsHandled(result)) {
      command.clear();
      ShowServerCaption(session);
      return;
    }
    command = std::move(result);
  }

  // Without a connection the caption stays "Sending data...".
  if (!state.connection.connected) {
    SayNotSent(session, command);
    SetCaption(session, "Sending data...");
    return;
  }
  SendCommand(session, command, lineEnd);
}

Frame CommandsFrame(Session& session, std::vector<std::string> commands, LineEnd lineEnd,
                    std::shared_ptr<const Captures> captures) {
  Frame frame;
  for (std::string& command : commands) {
    frame.steps.push_back([&session, command = std::move(command), lineEnd, captures] {
      std::string dispatched = command;
      ProcessCommand(session, dispatched, lineEnd, captures.get());
    });
  }
  return frame;
}

void RunCommands(Session& session, std::vector<std::string> commands) {
  session.runs->Start(CommandsFrame(session, std::move(commands)));
}

void RunTypedCommands(Session& session, std::vector<std::string> commands) {
  Frame frame;
  for (std::string& command : commands) {
    frame.steps.push_back([&session, command = std::move(command)] {
      if (session.events.typedCommand && session.events.typedCommand(command)) return;
      std::string dispatched = command;
      ProcessCommand(session, dispatched);
    });
  }
  session.runs->Start(std::move(frame));
}

void RunTriggerAction(Session& session, const std::string& action) {
  RunCommands(session, CutTriggerAction(action, session.state.rules.escapeChar));
}

void RunTriggerCommands(Session& session, std::vector<std::string> commands, std::shared_ptr<const Captures> captures) {
  session.runs->Start(CommandsFrame(session, std::move(commands), LineEnd::Add, std::move(captures)));
}

}  // namespace kelda
