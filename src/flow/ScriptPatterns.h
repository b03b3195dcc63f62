#pragma once
// The patterns of the scripts' triggers and aliases, read as the trigger
// table reads its own: a phrase the line holds, in any letter case, or, written
// /.../, a regular expression matched without regard to case (/.../c: case
// and all), never longer than its match limit allows. Kept behind these two
// functions so that the scripts read patterns as the trigger table does,
// from one place.

#include <QRegularExpression>
#include <string>
#include <string_view>
#include <vector>

#include "scripting/ScriptServices.h"

namespace kelda {

struct ScriptPattern {
  std::string phrase;  // upper case; empty for an expression
  QRegularExpression expression;
  bool isExpression = false;
};

// The pattern as written, or why it cannot be read (the expression's own
// message and where in the pattern it points).
Refusal ReadScriptPattern(std::string_view written, ScriptPattern& pattern);

// Whether `line` matches; `captures` then holds the whole match and the
// groups (a group that took no part is empty), as the line's bytes. An
// expression that runs into its match limit on a line does not match it.
bool MatchScriptPattern(const ScriptPattern& pattern, std::string_view line, std::vector<std::string>& captures);

}  // namespace kelda
