// The world list in kelda.ini: names of any characters kept safely as
// values, read back as written, and deleted worlds leaving nothing behind.

#include <gtest/gtest.h>

#include <vector>

#include "session/Session.h"
#include "settings/Settings.h"
#include "settings/Worlds.h"
#include "support/CoreProgram.h"

namespace kelda {
namespace {

class WorldsTest : public ::testing::Test {
 protected:
  WorldsTest() {
    program.Write("kelda.ini", "[Mud]\nPort=4000\n");
    session.settings.iniPath = program.Path("kelda.ini");
  }
  test::CoreProgram program{"", false};
  Session session{program.desktop, program.folder, ""};
};

// Login kind and keepPassword differ from what a world lacking those keys reads as, so a field
// lost on the way to the file shows up in a comparison. loginCommand keeps its default.
World Named(std::string name) {
  World world;
  world.name = std::move(name);
  world.address = "mush.example.org:4201";
  world.character = "Nell";
  world.login = LoginKind::Command;
  world.afterLogin = "+who;look";
  world.keepPassword = true;
  return world;
}

TEST_F(WorldsTest, NamesOfAnyCharacterReadBackAsWritten) {
  // What a key may not hold, quotes the reader would take away, blanks at
  // the ends, another alphabet.
  const std::vector<World> worlds = {Named("a=b [c] ;d"), Named("\"quoted\""), Named("Ünïcödé 世界"),
                                     Named("'single'")};
  WriteWorlds(session.settings, worlds);
  EXPECT_EQ(ReadWorlds(session.settings), worlds) << program.Ini();
  // The name is the value of a numbered key, so an equals sign, brackets or a semicolon in it need
  // no escaping.
  EXPECT_NE(program.Ini().find("World1=a=b [c] ;d\n"), std::string::npos) << program.Ini();
  EXPECT_EQ(program.Ini().find("[c]]"), std::string::npos);
}

TEST_F(WorldsTest, ADeletedWorldLeavesNothingAndTheRestKeepTheirOrder) {
  WriteWorlds(session.settings, {Named("One"), Named("Two"), Named("Three")});
  // Three moves up to number 2, which leaves number 3 to be cleared along with its further keys.
  WriteWorlds(session.settings, {Named("One"), Named("Three")});
  const std::vector<World> read = ReadWorlds(session.settings);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].name, "Three");
  // Empty, not "No default": the key is still found but holds no value, and reading the list
  // passes over such a name.
  EXPECT_EQ(ReadSetting(session.settings, section::kWorlds, "World3"), "");
  EXPECT_EQ(ReadSetting(session.settings, section::kWorlds, "World3Character"), "");
  // A world added later takes the numbers again.
  WriteWorlds(session.settings, {Named("One"), Named("Three"), Named("Four")});
  EXPECT_EQ(ReadWorlds(session.settings).back().name, "Four");
}

TEST_F(WorldsTest, AWorldWrittenByHandReadsWithTheDefaultsOfWhatItLacks) {
  program.Write("kelda.ini",
                "[Worlds]\nWorld1=Bare\nWorld1Address=127.0.0.1:4201\nWorld2=\nWorld3=After a gap\n"
                "World3Login=command\nWorld3LoginCommand=\nWorld5=Past the end\n");
  // World2 is there but empty, so counting goes on to World3; World4 is missing, so World5 is not
  // reached.
  const std::vector<World> read = ReadWorlds(session.settings);
  ASSERT_EQ(read.size(), 2u) << "an empty name is passed over; the list ends at the first missing number";
  EXPECT_EQ(read[0].login, LoginKind::None);
  EXPECT_FALSE(read[0].keepPassword);
  EXPECT_EQ(read[1].name, "After a gap");
  EXPECT_EQ(read[1].login, LoginKind::Command);
  // A login command that is present but empty counts as lacking and gets the default.
  EXPECT_EQ(read[1].loginCommand, "connect %n %p");
}

TEST_F(WorldsTest, NamesAreFoundInAnyCase) {
  const std::vector<World> worlds = {Named("Nell's MUSH"), Named("Ünï")};
  // The result points into the vector passed in, so it is good only while that vector lives
  // unchanged. Blanks around the name are ignored.
  EXPECT_EQ(FindWorld(worlds, " nell's mush "), &worlds[0]);
  EXPECT_EQ(FindWorld(worlds, "ÜNÏ"), &worlds[1]);
  EXPECT_EQ(FindWorld(worlds, ""), nullptr);
  // Part of a name finds nothing.
  EXPECT_EQ(FindWorld(worlds, "Nell"), nullptr);
}

TEST_F(WorldsTest, APasswordIsSentByThePromptsAndByACommandThatHoldsOne) {
  World world = Named("x");
  // The default login command holds the password's place, so a password is needed until the
  // command is replaced by one without it.
  EXPECT_TRUE(NeedsPassword(world));
  world.loginCommand = "connect guest";
  EXPECT_FALSE(NeedsPassword(world));
  // The command is still "connect guest" here, but it has no say when the login answers prompts.
  world.login = LoginKind::Prompts;
  EXPECT_TRUE(NeedsPassword(world));
  world.login = LoginKind::None;
  EXPECT_FALSE(NeedsPassword(world));
}

}  // namespace
}  // namespace kelda
