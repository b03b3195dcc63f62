#pragma once
// What happens to what the game sends, from one place: the Reader poll and
// the socket's notices start receives, each receive's lines go to the log
// and through the per-line stages in their fixed order, and only then are
// the telnet engine's events handled and the questions the stages raised
// (the password) asked. The stages are called down from here; none of them
// calls another.

#include <QJsonValue>
#include <string>
#include <string_view>
#include <vector>

#include "net/Send.h"
#include "settings/Settings.h"
#include "terminal/SurfaceRuns.h"

namespace kelda {

class Session;

// The receives made while data waits are one batch, and hold until it is
// done what each would otherwise do: kelda.ini written once for what their
// triggers set, the terminal painted once, and the commands they send gone
// out together ([Connection] GatherSends).
class ReceiveBatch {
 public:
  explicit ReceiveBatch(Session& session);

 private:
  SurfaceRuns::BatchedPaint paint_;
  HeldSettings settings_;
  GatheredSends sends_;
};

void ReaderTick(Session& session);
// One receive: the game's bytes into lines, the lines through the stages.
void ReceiveData(Session& session);
// A receive of bytes already read (see ReadReceived), through the stages.
void HandleReceived(Session& session, std::string_view received, bool moreWaiting);
// The game has been quiet a moment: the line still waiting for its end is
// shown, though not yet handed on.
void PromptQuiet(Session& session);
// The game has been quiet for long: a game that has never marked a prompt
// has ended one, and the line still waiting is handed on as that prompt.
void UnmarkedPromptQuiet(Session& session);
// Every line in order through the stages and into the terminal.
void ProcessIncoming(Session& session, const std::vector<std::string>& lines);
// The health stage: the gauges the line's prompt gives, and the rescue
// when the hit points it reads fire it. True when the line gave a reading.
bool HealthStage(Session& session, const std::string& line);
// The game's vitals (GMCP Char.Vitals), read as the health stage reads a prompt.
void VitalsStage(Session& session, const QJsonValue& data);
// The trigger stage: the actions of every trigger whose pattern the line holds.
void CheckTriggers(Session& session, const std::string& line);
// Whether a line asks for the password: it ends with "Password:" in any
// letter case, blanks after it allowed.
bool AsksForPassword(std::string_view line);

}  // namespace kelda
