#include "flow/Incoming.h"

#include <chrono>
#include <optional>
#include <utility>

#include "automation/Health.h"
#include "automation/Targets.h"
#include "automation/TriggerTable.h"
#include "automation/Triggers.h"
#include "command/TriggerActions.h"
#include "command/Replay.h"
#include "command/WordRefs.h"
#include "files/GameLog.h"
#include "flow/Automation.h"
#include "flow/Scripts.h"
#include "flow/Worlds.h"
#include "net/LineAssembler.h"
#include "net/Receive.h"
#include "net/ReceiveTimers.h"
#include "net/Send.h"
#include "net/TelnetSession.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "screen/Caption.h"
#include "screen/Scrollback.h"
#include "screen/SessionTerminal.h"
#include "session/Session.h"
#include "session/View.h"
#include "speech/Speech.h"
#include "settings/Settings.h"
#include "terminal/SurfaceRuns.h"
#include "terminal/Terminal.h"

namespace kelda {

namespace {

constexpr int kIdleTicksBeforeReceive = 5;

// What a line asked of the player, asked once the batch's stages are done;
// and what a world's login answers instead.
struct Questions {
  bool password = false;
  bool namePrompt = false;
  bool passwordPrompt = false;
};

// Asked while the receive is still under way, so that the Reader ticks
// receive nothing while the box is open; the prompt is on screen above it,
// and what the batch sent before it has gone out, as has the password.
void AnswerPasswordPrompt(Session& session) {
  ShowTerminalUpToDate(session);
  SendWaiting(session);
  std::string password = session.desktop.InputBox("Enter Your Password", "Password requested", "", true);
  SetCaption(session, "Sending Password");
  SendToMud(session, std::move(password), LineEnd::Add, true);
  SendWaiting(session);
  SetCaption(session, "Password sent.");
  if (session.state.replay.startupMode == 2) PlayStartupSequence(session);
}

// While a line's stages and its triggers' actions run, its fate is the one
// an action's #nospeak reaches.
class HandledLine {
 public:
  HandledLine(SharedState& state, LineFate& fate) : state_(state), outer_(state.receive.handledLine) {
    state.receive.handledLine = &fate;
  }
  ~HandledLine() { state_.receive.handledLine = outer_; }
  HandledLine(const HandledLine&) = delete;
  HandledLine& operator=(const HandledLine&) = delete;

 private:
  SharedState& state_;
  LineFate* outer_;
};

// The trigger stage: what the line's triggers make of it, and what they fire.
std::vector<FiredTrigger> TriggerStage(Session& session, const std::string& line, LineFate& fate) {
  if (!session.state.triggers.triggersEnabled) return {};
  return JudgeLine(session, line, MatchTriggers(session, line), fate);
}

// The stages of one line, in their order; what the line is to become (shown,
// highlighted, hidden, shown as another text, spoken or not) is what the
// stages found and what the actions of its triggers said.
void RunStages(Session& session, const std::string& received, bool marked, std::string& scratch,
               Questions& questions) {
  SharedState& state = session.state;
  LineFate fate;
  HandledLine handled(state, fate);
  // The stages work on what the player sees; the scrollback keeps the line as it came.
  const std::string& line = session.terminal->SeenText(received, scratch);
  SplitWords(session, line);
  // A game that has taken over the echo hides the password itself, and
  // the command line masks it; a prompt it took no echo for is asked in
  // the password box, so the password is never typed in the clear.
  const bool passwordPrompt = AsksForPassword(line);
  if (!GameHidesTheEcho(session) && passwordPrompt) questions.password = true;
  questions.passwordPrompt |= passwordPrompt;
  if (state.worlds.login && !state.worlds.login->passwordSent && !passwordPrompt && AsksForName(line)) {
    questions.namePrompt = true;
  }
  // A line the gauges read is the game's prompt, marked or not.
  const bool prompt = HealthStage(session, line) || marked;
  if (state.targets.selected != TargetOption::Auto) WatchForTargets(session, line);
  const std::vector<FiredTrigger> fired = TriggerStage(session, line, fate);
  // Either way the actions send at the same point of the stages; only
  // where their lines are shown differs.
  if (!state.rules.actionsAfterLine) RunFiredActions(session, fired);
  PrintGameLine(session, received, fate);
  session.scripts->RunHeldActions();
  // A gagged line is not heard; one shown as another text is heard as shown.
  std::optional<std::size_t> heard;
  if (!fate.gag) heard = HearGameLine(session, fate.shownAs.value_or(received), prompt, fate.spoken);
  if (state.rules.actionsAfterLine) {
    RunFiredActions(session, fired);
    if (heard && !fate.spoken) session.speech->narrator.NotSpoken(*heard);
  }
  if (prompt) session.scripts->Prompt(line);
}

// Whether the line's triggers would hide it, as the table stands now.
bool WouldGag(Session& session, const std::string& received, std::string& scratch) {
  const std::string& line = session.terminal->SeenText(received, scratch);
  for (const TriggerMatcher::Hit& hit : MatchTriggers(session, line)) {
    if (hit.outcome == MatchOutcome::Stopped || session.triggerTable->ScriptOf(hit.entry) != 0) continue;
    if (ParseTriggerAction(session, session.state.triggers.triggerActions[static_cast<std::size_t>(hit.entry)]).gag) {
      return true;
    }
  }
  return false;
}

// The receive's lines to the log. With [Logging] Gagged=0 the lines the
// triggers hide are left out, judged before the lines' actions run, on the
// table as the receive found it.
void LogReceived(Session& session, const Received& received) {
  const SharedState& state = session.state;
  if (state.rules.logGagged || !state.log.loggingEnabled || !state.triggers.triggersEnabled || !session.terminal) {
    LogGameLines(session, received.lines, received.asSent);
    return;
  }
  std::vector<std::string> kept;
  std::string scratch;
  for (const std::string& line : received.lines) {
    if (!WouldGag(session, line, scratch)) kept.push_back(line);
  }
  if (kept.size() == received.lines.size()) {
    LogGameLines(session, received.lines, received.asSent);
    return;
  }
  std::string asSent;
  for (const std::string& line : kept) asSent += line + "\r\n";
  LogGameLines(session, kept, asSent);
}

void ProcessLines(Session& session, const std::vector<std::string>& lines, const std::vector<std::size_t>& prompts,
                  Questions& questions) {
  HeldSettings settings(session.settings);  // what the lines' triggers write, once
  {
    HeldScrollBar bar(session);
    ForgetLineWords(session);
    std::string scratch;
    auto prompt = prompts.begin();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const bool marked = prompt != prompts.end() && *prompt == i;
      if (marked) ++prompt;
      RunStages(session, lines[i], marked, scratch, questions);
    }
  }
  session.view->RefreshTerminal();
}

// One receive's lines to the log and the stages, then the telnet engine's
// events and the questions.
void HandOn(Session& session, Received& received) {
  Questions questions;
  LogReceived(session, received);
  ProcessLines(session, received.lines, received.prompts, questions);
  if (AnswerLoginPrompts(session, questions.namePrompt, questions.passwordPrompt, false)) questions.password = false;
  if (questions.password) AnswerPasswordPrompt(session);
  // A trigger's action may have ended the connection, or made a new one.
  if (received.engine != nullptr && session.telnet.get() == received.engine && session.state.connection.connected) {
    const bool echoHidden = session.state.connection.typingSecret;
    for (const GmcpVitals& vitals : HandleTelnetEvents(session, received.events)) {
      VitalsStage(session, vitals.data);
    }
    session.scripts->HearGmcp(received.events);
    if (!echoHidden && session.state.connection.typingSecret) AnswerLoginPrompts(session, false, false, true);
  }
}

// Receives while data waits, within the tick's budget. The terminal and its
// scroll bar are brought up to date once for the whole batch.
void ReceiveWhileWaiting(Session& session) {
  SharedState& state = session.state;
  if (state.receive.receiving) return;  // a receive further up is not done yet
  {
    ReceiveBatch batch(session);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kReceiveBudgetMs);
    do {
      ReceiveData(session);
    } while (state.connection.connected && !state.receive.receiving && DataWaiting(session) &&
             Clock::now() < deadline);
  }
  ShowTerminalUpToDate(session);
  // More is waiting: let the window handle its events, then go on at once.
  if (state.connection.connected && !state.receive.receiving && DataWaiting(session)) {
    session.receiveTimers->ReadNow.start();
  }
}

}  // namespace

ReceiveBatch::ReceiveBatch(Session& session)
    : paint_(*session.surface), settings_(session.settings), sends_(session) {}

void ReaderTick(Session& session) {
  SharedState& state = session.state;
  int message = 0;
  bool taken = session.receiveTimers->TakeNotification(&message);
  if (!state.connection.connected) return;
  if (taken) {
    ReceiveWhileWaiting(session);
    state.receive.readerIdleTicks = 0;
    return;
  }
  if (DataWaiting(session)) {
    ReceiveWhileWaiting(session);
    ++state.receive.readerIdleTicks;
  }
  ++state.receive.readerIdleTicks;
  if (state.receive.readerIdleTicks > kIdleTicksBeforeReceive) {
    state.receive.readerIdleTicks = 0;
    ReceiveData(session);
  }
}

void ReceiveData(Session& session) {
  if (session.state.receive.receiving) return;
  // A receive on its own (after a send, at the poll) is a batch of one.
  GatheredSends sends(session);
  BeginReceive(session);
  Received received = ReadGame(session);
  HandOn(session, received);
  EndReceive(session, received);
}

void HandleReceived(Session& session, std::string_view bytes, bool moreWaiting) {
  Received received = ReadReceived(session, bytes, moreWaiting);
  HandOn(session, received);
}

void PromptQuiet(Session& session) {
  if (StillReceiving(session)) {
    WaitForQuietBeforePrompt(session);
    return;
  }
  std::string_view waiting = session.lineAssembler->Waiting();
  if (TrimView(waiting).empty()) return;
  ShowWaitingLine(session, std::string(waiting));
  session.view->RefreshTerminal();
}

void UnmarkedPromptQuiet(Session& session) {
  if (StillReceiving(session)) {
    WaitForQuietBeforePrompt(session);
    return;
  }
  Received prompt = TakeQuietPrompt(session);
  if (prompt.lines.empty()) return;
  // The prompt goes through the stages as a receive would hand it on.
  BeginReceive(session);
  HandOn(session, prompt);
  EndReceive(session, prompt);
}

void ProcessIncoming(Session& session, const std::vector<std::string>& lines) {
  Questions questions;
  ProcessLines(session, lines, {}, questions);
  if (AnswerLoginPrompts(session, questions.namePrompt, questions.passwordPrompt, false)) questions.password = false;
  if (questions.password) AnswerPasswordPrompt(session);
}

bool HealthStage(Session& session, const std::string& line) {
  const GaugeBands before = BandsOf(session.state.health);
  const HealthReading reading = ParseHealth(session, line);
  if (reading.read) HearBandChanges(session, before);
  if (reading.rescue) RunRescue(session);
  return reading.read;
}

void VitalsStage(Session& session, const QJsonValue& data) {
  const GaugeBands before = BandsOf(session.state.health);
  const HealthReading reading = ReadGmcpVitals(session, data);
  HearBandChanges(session, before);
  if (reading.rescue) RunRescue(session);
}

void CheckTriggers(Session& session, const std::string& line) {
  LineFate fate;
  const std::vector<FiredTrigger> fired = JudgeLine(session, line, MatchTriggers(session, line), fate);
  session.scripts->RunHeldActions();
  RunFiredActions(session, fired);
}

bool AsksForPassword(std::string_view line) {
  constexpr std::string_view kPrompt = "PASSWORD:";
  std::size_t end = line.find_last_not_of(' ');
  if (end == std::string_view::npos || end + 1 < kPrompt.size()) return false;
  return EqualsNoCase(line.substr(end + 1 - kPrompt.size(), kPrompt.size()), kPrompt);
}

}  // namespace kelda
