/*
 * Copies the rules of play from the settings into the session's state, where the rest of the
 * program can use them without reading the settings again. Each load overwrites every rule listed
 * here, so a changed setting takes effect at the next load.
 */
#include "flow/PlayRules.h"

#include "session/Session.h"
#include "platform/TextRules.h"
#include "settings/SettingsKeys.h"
#include "terminal/TerminalOptions.h"

namespace kelda {

namespace {

// Blanks and letter case do not matter; an empty or unknown word gives Raw.
LogFormat ParseLogFormat(const std::string& value) {
  const std::string format = Trim(value);
  if (EqualsNoCase(format, "Plain")) return LogFormat::Plain;
  if (EqualsNoCase(format, "Html")) return LogFormat::Html;
  return LogFormat::Raw;
}

bool On(Session& session, const KeyWithDefault& key) { return ReadTruth(ReadSetting(session.settings, key), false); }

}  // namespace

void LoadPlayRules(Session& session) {
  PlayRules& rules = session.state.rules;
  rules.keepCase = On(session, key::kKeepCase);
  rules.anyLineEnd = On(session, key::kAnyLineEnd);
  rules.keepUndefined = On(session, key::kKeepUndefined);
  // One character, as the other characters of the command language are; a
  // ";" cannot make itself plain text, and would leave nothing to cut at.
  rules.escapeChar = std::string(Left(Trim(ReadSetting(session.settings, key::kEscape)), 1));
  if (rules.escapeChar == ";") rules.escapeChar.clear();
  rules.logFormat = ParseLogFormat(ReadSetting(session.settings, key::kLogFormat));
  rules.logCommands = On(session, key::kLogCommands);
  rules.logTimestamps = On(session, key::kLogTimestamps);
  rules.logKeepOpen = On(session, key::kLogKeepOpen);
  rules.actionsAfterLine = On(session, key::kActionsAfterLine);
  rules.triggerExpressions = On(session, key::kTriggerExpressions);
  // Read without On, since this is the one switch that passes true to ReadTruth.
  rules.logGagged = ReadTruth(ReadSetting(session.settings, key::kLogGagged), true);
  rules.sayAliasDefined = On(session, key::kSayAliasDefined);
}

}  // namespace kelda
