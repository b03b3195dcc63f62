#include "command/CommandLine.h"

#include <Qt>
#include <algorithm>
#include <iterator>

#include "platform/Wipe.h"
#include "session/LoginLines.h"
#include "session/Session.h"
#include "session/View.h"
#include "command/CommandText.h"
#include "command/Dispatch.h"
#include "net/Connect.h"
#include "net/Send.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "screen/SessionTerminal.h"
#include "speech/Speech.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalOptions.h"

namespace kelda {

namespace {

constexpr int kMostRecall = 10000;

void Remember(Session& session, const std::string& line) {
  CommandLineState& commandLine = session.state.commandLine;
  std::vector<std::string>& recall = commandLine.recallBuffer;
  commandLine.historyRecallIndex = 0;
  if (commandLine.recallStopsAtOldest) recall[0].clear();
  // What the player types while the game has taken over the echo is a
  // password: it is kept nowhere.
  if (session.state.connection.typingSecret) return;
  for (std::size_t slot = recall.size() - 1; slot > 1; --slot) recall[slot] = std::move(recall[slot - 1]);
  recall[1] = line;
  commandLine.recallFilled = std::min(commandLine.recallFilled + 1, recall.size() - 1);
  session.view->AddToHistory(line, commandLine.historyLimit);
}

void Recall(Session& session, int step) {
  // While the game hides the echo the box holds a password: slot 0 would
  // keep half of it, for Down to show in the clear once the game echoes
  // again, and a recalled command would go out as the password.
  if (session.state.connection.typingSecret) return;
  CommandLineState& commandLine = session.state.commandLine;
  std::vector<std::string>& recall = commandLine.recallBuffer;
  int index = commandLine.historyRecallIndex + step;
  if (commandLine.recallStopsAtOldest) {
    // Slot 0 keeps the line being typed, to come back to with Down.
    if (commandLine.historyRecallIndex == 0 && step > 0) recall[0] = session.view->CommandLine();
    index = std::clamp(index, 0, static_cast<int>(commandLine.recallFilled));
  } else if (index > static_cast<int>(recall.size()) - 1 || index < 0) {
    index = 0;
  }
  commandLine.historyRecallIndex = static_cast<std::int16_t>(index);
  session.view->SetCommandLine(recall[static_cast<std::size_t>(index)]);
}

// While the game echoes, the line is a secret (a password): it goes out as
// typed, whole, without the echo, and is kept nowhere; no alias, speedwalk
// or hash command reads it.
void SubmitSecret(Session& session) {
  std::string line = session.view->CommandLine();
  session.view->ClearCommandLine();
  // What was typed before the mask went out with the line: nothing of it is
  // left to keep.
  session.state.connection.typedBeforeSecret.clear();
  if (!line.empty() && line.back() == CR) line.pop_back();
  SendToMud(session, std::move(line), LineEnd::Add, true);
}

// The keypad's keys as Qt gives them with Num Lock off, in the order of
// the [Keypad] keys: KP1 to KP9, KPPlus, KPMinus.
constexpr int kKeypadQtKeys[] = {Qt::Key_End,  Qt::Key_Down,  Qt::Key_PageDown, Qt::Key_Left,
                                 Qt::Key_Clear, Qt::Key_Right, Qt::Key_Home,     Qt::Key_Up,
                                 Qt::Key_PageUp, Qt::Key_Plus, Qt::Key_Minus};
static_assert(std::size(kKeypadQtKeys) == std::size(key::kKeypadKeys));

// A login typed by hand (connect Nell lantern7) goes out whole, as typed:
// nothing reads its password as a command list, a reference or a marker;
// it is recalled, listed, echoed and logged with the password masked.
void SubmitLogin(Session& session, std::string& line, const std::string& masked) {
  WipedAtEnd wiped(line);
  Remember(session, masked);
  if (!session.view->Minimised()) session.view->ClearCommandLine();
  if (session.terminal && session.terminal->FullColour()) ScrollToNewest(session);
  if (!line.empty() && line.back() == CR) line.pop_back();
  SendLogin(session, std::move(line), masked);
}

}  // namespace

void SubmitCommandLine(Session& session) {
  // The player has moved on: what is still being said of the game waits no more.
  CommandSent(session);
  if (session.state.connection.typingSecret) return SubmitSecret(session);
  std::string line = Trim(session.view->CommandLine());
  if (std::optional<std::string> masked = MaskedLogin(session, line)) return SubmitLogin(session, line, *masked);
  Remember(session, line);
  if (!line.empty() && line.back() == CR) line.pop_back();

  // A minimised window keeps the line, so nothing typed is lost unseen.
  // Otherwise the line leaves the box before its commands run: a PAUSE lets
  // the player type on, and what is typed then must not join this line.
  if (!session.view->Minimised()) session.view->ClearCommandLine();
  // A player who sends a command wants to see its answer: the full-colour
  // terminal, scrolled back, joins the newest lines again.
  if (session.terminal && session.terminal->FullColour()) ScrollToNewest(session);
  RunTypedCommands(session, CutTypedLine(session, line));
}

std::vector<std::string> CutTypedLine(const Session& session, const std::string& line) {
  if (IsLuaCommand(line, session.state.commandLine.commandChar)) return {line};
  return CutCommandLine(line, session.state.rules.escapeChar);
}

void LoadCommandLineOptions(Session& session) {
  CommandLineState& commandLine = session.state.commandLine;
  const std::string recall = Trim(ReadSetting(session.settings, key::kRecall));
  const double lines = recall.empty() ? 0.0 : LeadingNumber(recall);
  commandLine.recallStopsAtOldest = lines >= 1.0;
  const int slotCount = commandLine.recallStopsAtOldest ? static_cast<int>(std::min<double>(lines, kMostRecall)) + 1
                                                    : kRecallSlots;
  commandLine.recallBuffer.assign(static_cast<std::size_t>(slotCount), std::string());
  commandLine.recallFilled = 0;
  commandLine.historyRecallIndex = 0;
}

std::optional<int> FindInRecall(const CommandLineState& commandLine, std::string_view text, int from) {
  const int last = static_cast<int>(commandLine.recallStopsAtOldest ? commandLine.recallFilled
                                                                    : commandLine.recallBuffer.size() - 1);
  for (int slot = std::max(from, 1); slot <= last; ++slot) {
    const std::string& line = commandLine.recallBuffer[static_cast<std::size_t>(slot)];
    if (!line.empty() && FindNoCase(line, text) != std::string::npos) return slot;
  }
  return std::nullopt;
}

void ShowRecalled(Session& session, int slot) {
  CommandLineState& commandLine = session.state.commandLine;
  slot = std::clamp(slot, 0, static_cast<int>(commandLine.recallBuffer.size()) - 1);
  commandLine.historyRecallIndex = static_cast<std::int16_t>(slot);
  session.view->SetCommandLine(commandLine.recallBuffer[static_cast<std::size_t>(slot)]);
}

bool KeypadKeyDown(Session& session, int key) {
  const int* found = std::find(std::begin(kKeypadQtKeys), std::end(kKeypadQtKeys), key);
  std::ptrdiff_t slot = found - std::begin(kKeypadQtKeys);
  // With Num Lock on the keypad gives digits, which a screen reader's
  // desktop layout leaves to the program: they walk when the settings say so.
  if (found == std::end(kKeypadQtKeys)) {
    if (key < Qt::Key_1 || key > Qt::Key_9 || !NumLockWalksNow(session)) return false;
    slot = key - Qt::Key_1;
  }
  std::string list = ReadSetting(session.settings, key::kKeypadKeys[slot]);
  if (list.empty()) return false;
  CommandSent(session);
  RunCommandList(session, list);
  return true;
}

bool NumLockWalksNow(Session& session) {
  switch (session.speech->numLockWalks) {
    case NumLockWalks::Never: return false;
    case NumLockWalks::Always: return true;
    case NumLockWalks::WithScreenReader: return ScreenReaderRunning(session);
  }
  return false;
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
    if (!list.empty()) CommandSent(session);
    RunCommandList(session, list);
    return true;
  }
  return false;
}

std::string FunctionKeyDefinition(Session& session, int number) {
  std::string list = ReadSetting(session.settings, section::kFunctionKeys, "F" + Decimal(number));
  if (IsNoDefault(list)) list.clear();
  return list;
}

void RunCommandList(Session& session, std::string& text) {
  std::vector<std::string> commands = CutCommandList(text, session.state.rules.escapeChar);
  text.clear();
  RunCommands(session, std::move(commands));
}

}  // namespace kelda
