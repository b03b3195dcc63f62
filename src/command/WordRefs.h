#pragma once
// Word references and variables: a word of a command that begins with the
// incoming sub character quotes a word of the last game line (by number) or
// a variable (by name).

#include <optional>
#include <string>
#include <string_view>

namespace kelda {

class Session;

// Keeps the words of a game line in lineWords (slots 0..254), for the
// references to it; they are cut when a reference first reads one.
void SplitWords(Session& session, std::string_view line);
// Forgets the words kept, as every receive does before its lines.
void ForgetLineWords(Session& session);

// The command with every reference replaced. With KeepUndefined, a
// reference to a word the line does not hold or to a variable without a
// value stays as typed, unreported, and a doubled sub character gives one
// anywhere in a word that is no reference.
std::string ExpandWordRefs(Session& session, const std::string& command);

// The value of a variable: F1..F16, TIME, DATE, TARGET (any case), else the
// user variable of that name in [Variables]. A user variable without a value
// is reported and gives the empty text.
std::string LookupVariable(Session& session, const std::string& name);

// The value of a variable, or nothing when it has none: a user variable or
// function key that is missing or reads as "No default".
std::optional<std::string> FindVariable(Session& session, const std::string& name);

}  // namespace kelda
