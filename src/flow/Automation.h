#pragma once
// What the automation fired, run as commands: the triggers' actions, the
// rescue, the timed action, the tickers, and what follows a connection made.
// The stages only say what they found; the runs start here.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "automation/TriggerMatcher.h"
#include "command/TriggerActions.h"
#include "session/LineFate.h"

namespace kelda {

class Session;

// A trigger a line fired and the commands its action runs, with the
// captures of its expression.
struct FiredTrigger {
  int slot = 0;
  std::vector<std::string> commands;
  std::shared_ptr<const Captures> captures;
};

// What the triggers a line fired make of it, in table order: hidden (#gag),
// shown as another text (#sub, the first one), coloured (#highlight: the
// line, or an expression's match), and the commands to run. A script's
// trigger is called now, and its verdict folds in with the rest. An
// expression the match limit stopped is said once, and the line goes on as
// one it does not match.
std::vector<FiredTrigger> JudgeLine(Session& session, const std::string& line,
                                   const std::vector<TriggerMatcher::Hit>& hits, LineFate& fate);
// The actions of the fired triggers, each a run of its own, in table order.
void RunFiredActions(Session& session, const std::vector<FiredTrigger>& fired);
// The armed rescue fires: its action as one command, then the notice, and
// the rescue is disarmed.
void RunRescue(Session& session);
// The rescue step of a hit-point reading: the rescue fires once the reading
// is at or below the critical level.
void RescueStep(Session& session, std::int16_t hitPoints);
// Once a minute while the timed action is on: its function key's commands.
void MinuteTimerTick(Session& session);
// A ticker came due: its commands, while a game is connected.
void TickerTick(Session& session, const std::string& commands);
// A connection was made: a world's login, the startup sequence (when it
// plays on connecting) and the first receive.
void ConnectionMade(Session& session);

}  // namespace kelda
