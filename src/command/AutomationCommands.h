#pragma once
// The hash commands that shape the automation from the command line:
// #trigger, #untrigger, #tlist, #group, #alias, #unalias, #unvar, #ticker,
// #unticker, and #gag, #highlight and #sub, which act only in a trigger's
// action. Each takes the argument text of its command and gives the handled
// result; what it did or refused is said in the terminal.
//
// The trigger commands read their argument as a line of trigger.txt; the
// definitions (#trigger, #alias, #ticker) keep references, the target marker
// and %1 as typed, to be read when they run.

#include <string>

#include "automation/Outcome.h"

namespace kelda {

class Session;

// A trigger defined from a line of trigger.txt, its action checked too (a
// #highlight must name a colour): what #trigger and the Automation window do.
Outcome DefineTrigger(Session& session, const std::string& record);
// The same for the trigger at `slot`, which the caller saw with `expected`.
Outcome RedefineTrigger(Session& session, int slot, const std::string& expected, const std::string& record);
// What is wrong with an action, for the player; empty when nothing is.
std::string ActionProblem(const Session& session, const std::string& action);

// The listing lines of #tlist: "[pattern] = action  (on, group combat)".
std::string TriggerStateText(const Session& session, int slot);

std::string TriggerCommand(Session& session, const std::string& argument);
std::string UntriggerCommand(Session& session, const std::string& argument);
std::string ListTriggersCommand(Session& session);
std::string GroupCommand(Session& session, const std::string& argument);
std::string LineEffectCommand(Session& session, const std::string& keyword);
std::string AliasCommand(Session& session, const std::string& argument);
std::string UnaliasCommand(Session& session, const std::string& argument);
std::string UnvarCommand(Session& session, const std::string& argument);
std::string TickerCommand(Session& session, const std::string& argument);
std::string UntickerCommand(Session& session, const std::string& argument);

}  // namespace kelda
