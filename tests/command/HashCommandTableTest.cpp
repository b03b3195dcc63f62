// The client's own commands on the session core, without a window or a
// game: each keyword of the table through the dispatcher, what it says, what
// it shows (as the view records it) and what it leaves in force. A command
// meant for the game is said not to have gone out, there being no
// connection.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "session/Session.h"
#include "command/Dispatch.h"
#include "command/WordRefs.h"
#include "settings/Settings.h"
#include "speech/Speech.h"
#include "support/CoreProgram.h"
#include "support/Lines.h"

namespace kelda {
namespace {

using Lines = std::vector<std::string>;

std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One hash command as typed: what it says, what the view shows, and what it
// leaves in force. The rows run in order, each on what the rows above left.
struct Row {
  const char* command;
  Lines said;
  Lines shown = {};
  bool (*holds)(Session&) = nullptr;
};

TEST(HashCommandTable, EachKeywordDoesItsWorkAndSaysSo) {
  test::CoreProgram program;
  program.Write("notes.txt", "first, second\r\n");
  Session& session = program.Start();
  const Row rows[] = {
      {"#away", {"You are set Away"}, {"switch Away on"}, [](Session& s) { return s.state.commandLine.awayMode; }},
      {"#ifaway say hi", {"Not sent, there is no connection: say hi"}},
      {"#ifnotaway say no", {}},
      {"#notaway", {"You are no longer set Away"}, {"switch Away off"}},
      {"#IfNotAway say yes", {"Not sent, there is no connection: say yes"}},
      {"#trigoff", {"Triggers disabled."}, {"switch Triggers off"},
       [](Session& s) { return !s.state.triggers.triggersEnabled; }},
      {"#trig", {"Triggers Enabled."}, {"switch Triggers on"}},
      {"#rescueon", {"Rescue Enabled. At 30 HP:,rest"}, {"switch Rescue on"},
       [](Session& s) { return s.state.health.rescueArmed && s.state.health.criticalAction == "rest"; }},
      {"#rescueoff", {"Rescue Disabled."}, {"switch Rescue off"}},
      {"#timeron", {}, {"switch Timer on"}, [](Session& s) { return s.state.timedAction.timerEnabled; }},
      {"#timeroff", {}, {"switch Timer off"}},
      {"#logenable", {"Logging Enabled."}, {"switch Logging on"},
       [](Session& s) { return s.state.log.loggingEnabled && ReadSetting(s.settings, key::kLoggingSwitch) == "0"; }},
      {"#logdisabled", {"Logging disabled."}, {"switch Logging off"}},
      {"#target Troll", {"Targetting Locked to : Troll"}, {"targets Troll / Man manual", "targets Troll / Man auto"}},
      {"#autofree", {"Target Lock disengaged."}, {"targets Troll / Man none"}},
      {"#autolock", {"Locked onto Troll"}, {"targets Troll / Man auto"}},
      {"#blue", {}, {"targets Troll / Man auto 0000ff"}},
      {"#grey", {}, {"targets Troll / Man auto c0c0c0"}},
      {"#ansioff", {"ANSI OFF"}, {}, [](Session& s) { return s.state.display.ansiHandling == 0; }},
      {"#ansion", {"ANSI ON"}, {}, [](Session& s) { return s.state.display.ansiHandling == 1; }},
      {"#var hp 100 200", {}, {}, [](Session& s) { return ReadSetting(s.settings, "Variables", "hp") == "100 200"; }},
      {"#var lonely", {"Invalid VAR Call (lonely) Usage: #VAR variablename value "}},
      {"#echo hello  world", {"hello  world"}},
      {"#type notes.txt", {"NOTES.TXT:", "EOF(NOTES.TXT)"}},
      {"#write out.txt first line", {"10 bytes written to file out.txt "}, {},
       [](Session&) { return FileText("out.txt") == "first line\r\n"; }},
      {"#shellstyle 0.5", {"Invalid value (0.5) for Runstyle"}},
      {"#nosuch thing", {"Command nosuch  thing not supported."}},
      {"#vlist", {"User Defined Variables:", "End of List."}},
      {"#gmcp", {"The game has sent no GMCP message."}},
      {"#GMCP room.info", {"The game has sent no GMCP message of room.info."}},
      {"#mssp", {"The game has sent no MSSP variables."}},
      {"#speech", {"Speech is off (Speech=Auto, no screen reader is running)."}},
      {"#speech on", {"Speech on."}, {}, [](Session& s) { return s.speech->narrator.On(); }},
      {"#speech loud", {"Usage: #SPEECH on|off (or #SPEECH alone to hear how it stands)"}},
      {"#speech off", {"Speech off."}, {}, [](Session& s) { return !s.speech->narrator.On(); }},
      {"#speak", {"Nothing to speak - Usage: #SPEAK text"}},
      {"#speak Hello there", {}},
      {"#shutup", {}},
      {"#nospeak", {"#NOSPEAK keeps a game line out of speech: it works in a trigger's action."}},
      {"#lua kelda.echo(1)", {"Scripts are off: set Enabled=1 under [Scripts] in kelda.ini, then type #lua reload"}},
  };
  std::size_t said = 0;
  for (const Row& row : rows) {
    program.view.shown.clear();
    std::string command = row.command;
    ProcessCommand(session, command);
    const Lines messages = test::Messages(session);
    EXPECT_EQ(Lines(messages.begin() + static_cast<long>(said), messages.end()), row.said) << row.command;
    said = messages.size();
    EXPECT_EQ(program.view.shown, row.shown) << row.command;
    if (row.holds != nullptr) {
      EXPECT_TRUE(row.holds(session)) << row.command;
    }
    EXPECT_TRUE(command.empty() || row.said.front().rfind("Not sent", 0) == 0) << row.command;
  }
}

// Only the player's own command character starts a hash command: one that a
// word reference or the target brings in stays text for the game.
TEST(HashCommandTable, OnlyTheTypedCommandCharacterMakesAHashCommand) {
  test::CoreProgram program;
  Session& session = program.Start();
  SplitWords(session, "#trigoff");
  session.state.targets.manualTarget = "#away";
  for (const char* typed : {"@0", "%tg"}) {
    std::string command = typed;
    ProcessCommand(session, command);
  }
  EXPECT_TRUE(session.state.triggers.triggersEnabled);
  EXPECT_FALSE(session.state.commandLine.awayMode);
  EXPECT_EQ(test::Messages(session), (Lines{"Not sent, there is no connection: #trigoff",
                                           "Not sent, there is no connection: #away"}));
}

}  // namespace
}  // namespace kelda
