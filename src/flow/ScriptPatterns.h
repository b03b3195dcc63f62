#pragma once
// The patterns of the scripts' triggers and aliases, read as the trigger
// table reads its own: a phrase the line holds, in any letter case (an empty
// one: every line), or, written /.../, a regular expression matched without
// regard to case (/.../c: case and all), never longer than its match limit
// allows, and run only on lines that hold the text it begins with. Kept
// behind these two functions so that the scripts read patterns as the
// trigger table does, from one place.

#include <QRegularExpression>
#include <string>
#include <string_view>
#include <vector>

#include "scripting/ScriptServices.h"

namespace kelda {

struct ScriptPattern {
  // A phrase: the phrase, in upper case. An expression: the text every match
  // begins with (upper case), which a line must hold before the expression
  // runs on it; empty when the expression begins with no such text.
  std::string phrase;
  QRegularExpression expression;
  bool isExpression = false;
};

// A line being matched, decoded for the expressions once, at the first that
// runs on it.
class MatchedLine {
 public:
  explicit MatchedLine(std::string_view bytes) : bytes_(bytes) {}
  std::string_view Bytes() const { return bytes_; }
  const QString& Decoded();

 private:
  std::string_view bytes_;
  QString decoded_;
  bool isDecoded_ = false;
};

// The pattern as written, or why it cannot be read (the expression's own
// message and where in the pattern it points).
Refusal ReadScriptPattern(std::string_view written, ScriptPattern& pattern);

// Whether `line` matches; `captures` then holds the whole match and the
// groups (a group that took no part is empty), as the line's bytes. An
// expression that runs into its match limit on a line does not match it.
bool MatchScriptPattern(const ScriptPattern& pattern, MatchedLine& line, std::vector<std::string>& captures);

}  // namespace kelda
