#include "flow/Automation.h"

#include <string>

#include "automation/Rescue.h"
#include "automation/TriggerTable.h"
#include "command/CommandLine.h"
#include "command/Dispatch.h"
#include "command/Replay.h"
#include "command/Runs.h"
#include "flow/Incoming.h"
#include "flow/Worlds.h"
#include "screen/Scrollback.h"
#include "platform/TextRules.h"
#include "session/Session.h"

namespace kelda {

namespace {

void SayStopped(Session& session, const TriggerMatcher::Hit& hit, HookId script) {
  TriggerTable& table = *session.triggerTable;
  if (table.Told(hit.entry, TriggerTable::Notice::Stopped)) return;
  table.MarkTold(hit.entry, TriggerTable::Notice::Stopped);
  const std::string which = script != 0
                                ? "A script's trigger"
                                : "Trigger " + Decimal(hit.entry) + " (" + table.Pattern(hit.entry).written + ")";
  PrintToScreen(session,
                which + " was stopped on a line by the match limit: its pattern backtracks too much, and lines "
                        "it takes that long over are shown as ones it does not match.",
                kKeldaError);
}

void FoldScriptVerdict(Session& session, const TriggerMatcher::Hit& hit, HookId script, const std::string& line,
                       LineFate& fate) {
  TriggerTable& table = *session.triggerTable;
  if (!table.fireScript) return;
  std::vector<std::string_view> captures(hit.match.captures.begin(), hit.match.captures.end());
  const LineVerdict verdict = table.fireScript(script, line, captures);
  fate.gag = fate.gag || verdict.gag;
  // A script's trigger marks its line only when it says so: one that counts
  // or sends leaves the line as it came.
  if (verdict.highlight) {
    fate.fired = true;
    fate.highlights.push_back({*verdict.highlight, 0, std::string::npos});
  }
}

}  // namespace

std::vector<FiredTrigger> JudgeLine(Session& session, const std::string& line,
                                   const std::vector<TriggerMatcher::Hit>& hits, LineFate& fate) {
  std::vector<FiredTrigger> fired;
  // Whose each hit is, settled before any script runs: a script's trigger
  // that adds or removes triggers moves the entries after it, and changes
  // nothing of what this line fires.
  std::vector<HookId> scripts;
  scripts.reserve(hits.size());
  for (const TriggerMatcher::Hit& hit : hits) scripts.push_back(session.triggerTable->ScriptOf(hit.entry));
  for (std::size_t at = 0; at < hits.size(); ++at) {
    const TriggerMatcher::Hit& hit = hits[at];
    if (hit.outcome == MatchOutcome::Stopped) {
      SayStopped(session, hit, scripts[at]);
      continue;
    }
    if (scripts[at] != 0) {
      FoldScriptVerdict(session, hit, scripts[at], line, fate);
      continue;
    }
    fate.fired = true;
    const bool expression =
        session.triggerTable->Pattern(hit.entry).kind == CompiledPattern::Kind::Expression;
    ParsedAction action =
        ParseTriggerAction(session, session.state.triggers.triggerActions[static_cast<std::size_t>(hit.entry)]);
    if (!action.problem.empty() && !session.triggerTable->Told(hit.entry, TriggerTable::Notice::Action)) {
      session.triggerTable->MarkTold(hit.entry, TriggerTable::Notice::Action);
      PrintToScreen(session, "Trigger " + Decimal(hit.entry) + ": " + action.problem + ".", kKeldaError);
    }
    auto captures = expression ? std::make_shared<const Captures>(hit.match.captures) : nullptr;
    fate.gag = fate.gag || action.gag;
    if (action.substitute && !fate.shownAs) {
      fate.shownAs = captures ? FillCaptures(*action.substitute, *captures) : *action.substitute;
    }
    if (action.highlight) {
      // A phrase colours its line; an expression, what it matched.
      fate.highlights.push_back(expression ? Highlight{*action.highlight, hit.match.begin, hit.match.end}
                                           : Highlight{*action.highlight, 0, std::string::npos});
    }
    fired.push_back({hit.entry, std::move(action.commands), std::move(captures)});
  }
  return fired;
}

void RunFiredActions(Session& session, const std::vector<FiredTrigger>& fired) {
  // Each action runs to completion, in table order, before the next one
  // starts; one that changes the table changes none of what this line fired.
  for (const FiredTrigger& trigger : fired) {
    if (trigger.commands.empty()) continue;
    RunTriggerCommands(session, trigger.commands, trigger.captures);
  }
}

void TickerTick(Session& session, const std::string& commands) {
  // A ticker keeps time without a game, but says nothing to no one.
  if (!session.state.connection.connected) return;
  std::string list = commands;
  RunCommandList(session, list);
}

void RunRescue(Session& session) {
  HealthState& health = session.state.health;
  Frame rescue;
  // The action goes out as one command, ";" and all, and the notice shows it
  // as the dispatcher left it.
  rescue.steps.push_back([&session, &health] { ProcessCommand(session, health.criticalAction); });
  rescue.steps.push_back([&session, &health] {
    PrintToScreen(session, "Emergency! - " + health.criticalAction + " activated!", kKelda);
    DisarmRescue(session);
  });
  session.runs->Start(std::move(rescue));
}

void RescueStep(Session& session, std::int16_t hitPoints) {
  if (RescueFires(session, hitPoints)) RunRescue(session);
}

void MinuteTimerTick(Session& session) {
  // Read afresh at every tick, so an edited key counts from the next one.
  std::string commands = FunctionKeyDefinition(session, session.state.timedAction.timedActionKey);
  RunCommandList(session, commands);
}

void ConnectionMade(Session& session) {
  LogInOnConnect(session);
  if (session.state.replay.startupMode == 1 && session.state.connection.connected) PlayStartupSequence(session);
  if (session.state.connection.connected) ReceiveData(session);
}

}  // namespace kelda
