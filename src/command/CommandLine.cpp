#include "command/CommandLine.h"

#include <QMdiSubWindow>

#include "app/MDIForm1.h"
#include "app/Session.h"
#include "command/CommandText.h"
#include "command/Dispatch.h"
#include "command/Pauses.h"
#include "dialogs/HistoryWindow.h"
#include "platform/Latin1.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "terminal/Statform.h"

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
  if (session.history != nullptr) session.history->Append(line, state.commandLine.historyLimit);
}

// Typed text goes out in the coding the game writes in; with the single
// bytes of old, each character is one Latin-1 byte.
std::string FromTyped(Session& session, const QString& text) {
  const GameEncoding& game = session.statform->gameEncoding;
  if (game.Setting() == EncodingSetting::SingleBytes) return FromQt(text);
  return FromQt(text, game.ForSending());
}

QString ToTyped(Session& session, const std::string& text) {
  const GameEncoding& game = session.statform->gameEncoding;
  if (game.Setting() == EncodingSetting::SingleBytes) return ToQt(text);
  return ToQt(text, game.ForSending());
}

bool IsMinimized(const QWidget* window) { return window->windowState() & Qt::WindowMinimized; }

void Recall(Session& session, int step) {
  SharedState& state = session.state;
  int index = state.commandLine.historyRecallIndex + step;
  if (index > kRecallSlots - 1 || index < 0) index = 0;
  state.commandLine.historyRecallIndex = static_cast<std::int16_t>(index);
  session.statform->sendtextbox->setText(ToTyped(session, state.commandLine.recallBuffer[static_cast<std::size_t>(index)]));
}

}  // namespace

void SubmitCommandLine(Session& session) {
  CommandLineBox* box = session.statform->sendtextbox;
  std::string line = Trim(FromTyped(session, box->text()));
  Remember(session, line);
  if (!line.empty() && line.back() == CR) line.pop_back();

  // A minimised window keeps the line, so nothing typed is lost unseen.
  // Otherwise the line leaves the box before its commands run: a PAUSE lets
  // the player type on, and what is typed then must not join this line.
  if (!IsMinimized(session.mdiForm1.get()) && !IsMinimized(session.statform->SubWindow())) {
    box->setFocus();
    box->clear();
    box->setFocus();
  }
  CommandRun run(session);
  for (std::string command : CutCommandLine(line)) ProcessCommand(session, command);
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
  std::vector<std::string> commands = CutCommandList(text);
  text.clear();
  CommandRun run(session);
  for (std::string& command : commands) ProcessCommand(session, command);
}

}  // namespace kelda
