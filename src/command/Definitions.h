#pragma once
// Aliases and variables defined from inside the program (#alias, #unalias,
// #unvar and the Automation window): kept where they have always been, in
// [Aliases] and [Variables] of kelda.ini, and said back in words.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/Outcome.h"

namespace kelda {

class Session;

using NamedText = std::pair<std::string, std::string>;

// "Alias gg defined: say good game" (or "changed"): how a definition is said back.
std::string AliasDefinedNotice(std::string_view name, std::string_view definition, bool changed = false);

// Defines an alias, or changes one; saved so that it reads back as typed.
Outcome DefineAlias(Session& session, std::string_view name, std::string_view definition);
Outcome RemoveAlias(Session& session, std::string_view name);
// The definition an alias command would expand; nothing for an undefined one.
std::optional<std::string> AliasDefinition(Session& session, std::string_view name);
std::vector<NamedText> Aliases(Session& session);

Outcome SetVariable(Session& session, std::string_view name, std::string_view value);
Outcome RemoveVariable(Session& session, std::string_view name);
std::optional<std::string> VariableValue(Session& session, std::string_view name);
std::vector<NamedText> Variables(Session& session);

}  // namespace kelda
