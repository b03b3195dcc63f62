#pragma once
// A trigger's action read for what it does to the line that fired it (#gag,
// #highlight COLOUR, #sub TEXT) and for the commands it runs, and the groups
// an expression matched put into those commands.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Colour.h"

namespace kelda {

class Session;

// What the commands of an action stand for: the whole match (%0) and the
// groups (%1..%9) of the expression that fired it.
using Captures = std::vector<std::string>;

struct ParsedAction {
  bool gag = false;
  std::optional<Colour> highlight;
  // What is shown in place of the line, its %0..%9 not yet filled.
  std::optional<std::string> substitute;
  // The action's other commands, cut at ";" as every action is.
  std::vector<std::string> commands;
  // What is wrong with the action (a colour that is none), for the player.
  std::string problem;
};

// The keywords that act on the line and stand only in a trigger's action.
bool IsLineEffectKeyword(std::string_view upperKeyword);

// Reads an action with the session's command and escape characters.
ParsedAction ParseTriggerAction(const Session& session, std::string_view action);

// The text with %0..%9 replaced by the captures (a group that is not there
// gives nothing) and %% before a digit giving %: what a capture brings in is
// text, put in as it stands and never read again.
std::string FillCaptures(std::string_view text, const Captures& captures);

}  // namespace kelda
