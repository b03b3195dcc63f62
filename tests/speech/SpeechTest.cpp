// What the session speaks of what it shows, through the real stages: the
// game's lines and the program's own, prompts read by the gauges, #speak,
// #nospeak in a trigger's action in either order of the line and its
// actions, what the player types, the newest lines' keys and the gauges.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "automation/Triggers.h"
#include "command/CommandLine.h"
#include "command/Dispatch.h"
#include "flow/Incoming.h"
#include "session/Session.h"
#include "speech/Speech.h"
#include "support/CoreProgram.h"
#include "support/Ini.h"

namespace kelda {
namespace {

using Said = std::vector<std::string>;

// A session whose kelda.ini speaks always.
struct Spoken {
  explicit Spoken(std::string ini = test::IniWith("Accessibility", "Speech", "On", test::DefaultIni()))
      : program(std::move(ini)) {}
  test::CoreProgram program;
  Session& session = program.Start();

  // Everything said since the last call, the batch ended and every
  // utterance spoken to its end.
  Said Heard() {
    session.speech->narrator.EndBatch();
    program.speaker.DoneWithAll();
    Said said = std::move(program.speaker.said);
    program.speaker.said.clear();
    return said;
  }
  void Command(std::string command) { ProcessCommand(session, command); }
};

TEST(Speech, GameLinesAndTheProgramsOwnAreSpokenAsShownNeverWhatIsSent) {
  Spoken s;
  s.Heard();
  s.session.state.connection.echoSends = true;
  s.Command("say hello");  // echoed as sent, and not connected
  ProcessIncoming(s.session, {"\n\x1b[1;31mThe orc\x1b[0m hits you.\r", "\n\r"});
  EXPECT_EQ(s.Heard(), (Said{"Not sent, there is no connection: say hello", "The orc hits you."}));
}

TEST(Speech, APromptReadByTheGaugesIsSpokenOnlyWhenItChanged) {
  Spoken s(test::IniWith("Accessibility", "SpeakPrompts", "Changed",
                         test::IniWith("Accessibility", "Speech", "On", test::DefaultIni())));
  s.Heard();
  ProcessIncoming(s.session, {"HP: 75 MP: 30 CR: 20"});
  ProcessIncoming(s.session, {"You rest."});
  ProcessIncoming(s.session, {"HP: 75 MP: 30 CR: 20"});
  // Low enough for another band: said once, before the new prompt.
  ProcessIncoming(s.session, {"HP: 35 MP: 30 CR: 20"});
  ProcessIncoming(s.session, {"HP: 34 MP: 30 CR: 20"});
  EXPECT_EQ(s.Heard(), (Said{"HP: 75 MP: 30 CR: 20", "You rest.", "HP orange, 35 of 100", "HP: 35 MP: 30 CR: 20",
                             "HP: 34 MP: 30 CR: 20"}));
}

TEST(Speech, NoSpeakInATriggersActionKeepsTheLineOnScreenOnly) {
  for (const char* after : {"0", "1"}) {
    SCOPED_TRACE(after);
    Spoken s(test::IniWith("Display", "ActionsAfterLine", after,
                           test::IniWith("Accessibility", "Speech", "On", test::DefaultIni())));
    s.program.Write("trigger.txt", "tells you,\"#nospeak;#speak A tell.\"\r\nspam,#nospeak\r\n");
    LoadTriggers(s.session);
    s.session.state.triggers.triggersEnabled = true;
    s.Heard();
    ProcessIncoming(s.session, {"Ann tells you: meet me", "spam spam", "The door opens."});
    // Actions in lower case, as the rules of old run them.
    EXPECT_EQ(s.Heard(), (Said{"a tell.", "The door opens."}));
    EXPECT_EQ(NewestLine(s.session, 2), "spam spam");  // still on screen
  }
}

TEST(Speech, SpeakShutUpAndSpeechOff) {
  Spoken s;
  s.Heard();
  s.Command("#speak Ready to fight");
  ProcessIncoming(s.session, {"line one", "line two"});
  s.session.speech->narrator.EndBatch();
  s.Command("#shutup");
  s.program.speaker.DoneWithAll();
  EXPECT_EQ(s.program.speaker.said, (Said{"Ready to fight", "<stop>"}));
  s.program.speaker.said.clear();
  s.Command("#speech off");
  ProcessIncoming(s.session, {"Nobody hears this."});
  s.Command("#speak Still asked for");
  EXPECT_EQ(s.Heard(), (Said{"Speech off", "Still asked for"}));
}

TEST(Speech, EnterInterruptsAndWhatIsTypedAsASecretIsNeverSpoken) {
  Spoken s(test::IniWith("Accessibility", "InterruptOnSend", "1",
                         test::IniWith("Accessibility", "Speech", "On", test::DefaultIni())));
  s.Heard();
  ProcessIncoming(s.session, {"A long room description.", "More of it.", "Password:"});
  s.session.speech->narrator.EndBatch();
  s.session.state.connection.typingSecret = true;
  s.program.view.commandLine = "hunter2";
  SubmitCommandLine(s.session);
  const Said said = s.Heard();
  EXPECT_EQ(said, (Said{"A long room description.", "<stop>"}));
  for (const std::string& text : said) EXPECT_EQ(text.find("hunter2"), std::string::npos);
}

TEST(Speech, TheNewestLinesKeysSpeakAndTwiceCopy) {
  Spoken s;
  ProcessIncoming(s.session, {"oldest", "", "middle", "newest"});
  s.Heard();
  const auto now = std::chrono::steady_clock::now();
  EXPECT_EQ(RecentLineKey(s.session, 1, now), std::nullopt);
  EXPECT_EQ(RecentLineKey(s.session, 3, now), std::nullopt);
  EXPECT_EQ(RecentLineKey(s.session, 3, now + std::chrono::milliseconds(300)), QString("oldest"));
  EXPECT_EQ(RecentLineKey(s.session, 9, now + std::chrono::seconds(5)), std::nullopt);
  // Each key speaks at once, over what was being said.
  EXPECT_EQ(s.Heard(), (Said{"newest", "<stop>", "oldest", "<stop>", "Copied", "<stop>", "No line 9 yet"}));
  EXPECT_EQ(NewestLine(s.session, 2), "middle");
}

TEST(Speech, TheGaugesKeySaysAllThree) {
  Spoken s;
  ProcessIncoming(s.session, {"HP: 75 MP: 30 CR: 20"});
  s.Heard();
  SpeakGauges(s.session);
  EXPECT_EQ(s.Heard(), (Said{"HP 75 of 100, MP 30 of 100, CR 20 of 50"}));
}

TEST(Speech, AKelda_iniWithoutTheKeysSpeaksNothingByItself) {
  Spoken s(test::IniWith("Accessibility", "Speech", nullptr, test::DefaultIni()));
  s.program.speaker.screenReader = true;
  ProcessIncoming(s.session, {"The orc hits you."});
  EXPECT_EQ(s.Heard(), Said{});
}

}  // namespace
}  // namespace kelda
