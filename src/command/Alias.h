#pragma once
// Aliases: named command templates kept in [Aliases] of kelda.ini.

#include <string>

namespace kelda {

class Session;

// Expands an alias command (the whole command, its alias character included).
// Gives the expanded command; kHandledNew when the name had no definition and
// has just been given the rest of the line as one; kHandledError when there is
// nothing to expand or define (the player is told why).
std::string ExpandAlias(Session& session, const std::string& command);

}  // namespace kelda
