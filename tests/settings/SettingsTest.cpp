/*
 * Checks how settings are read from and written to kelda.ini, from calls that name a section and
 * key down to the layer that works on a selected section and file. The fixture's tests point a
 * session that is never started at a small file of their own, while the later tests start the
 * whole program to watch held writes, disk looks and changes made from outside. Calls share state
 * through session.settings: selecting a target, or a ReadSetting, leaves behind the section and
 * file the lower calls work on, so their order within a test matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "session/Session.h"
#include "platform/ProfileFile.h"
#include "settings/Settings.h"
#include "support/CoreProgram.h"
#include "support/Ini.h"
#include "support/Lines.h"

namespace kelda {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    // Port is present with an empty value, so it can be told from a key that is absent.
    program.Write("kelda.ini", "[Mud]\nPort=\nMudname=10.0.0.1\n[Aliases]\na=1\nb=2\n");
    session.settings.iniPath = program.Path("kelda.ini");
  }
  // Must stay above session, which is built from its desktop and folder: members are made in the
  // order they are declared and destroyed in reverse.
  test::CoreProgram program{"", false};
  Session session{program.desktop, program.folder, ""};
};

TEST_F(SettingsTest, ReadSettingTellsEmptyFromMissing) {
  EXPECT_EQ(ReadSetting(session.settings, "Mud", "Port"), "");
  EXPECT_EQ(ReadSetting(session.settings, "Mud", "Nothing"), "No default");
  EXPECT_EQ(ReadSetting(session.settings, key::kMudName), "10.0.0.1");
  EXPECT_TRUE(IsNoDefault("No Default"));
  EXPECT_TRUE(IsNoDefault("NO DEFAULT"));
  // The whole text has to match, in any case; a text that merely starts with it is a real value.
  EXPECT_FALSE(IsNoDefault("No default!"));
}

TEST_F(SettingsTest, WriteSettingStoresInTheProgramsFile) {
  WriteSetting(session.settings, "Mud", "Port", "23");
  // Section and key are found in any case, and the file keeps the spelling it had.
  EXPECT_EQ(ReadSetting(session.settings, "mud", "port"), "23");
  EXPECT_EQ(program.Ini(), "[Mud]\nPort=23\nMudname=10.0.0.1\n[Aliases]\na=1\nb=2\n");
}

TEST_F(SettingsTest, SectionListingIsNulSeparated) {
  ReadSetting(session.settings, "Mud", "Port");  // selects the file
  // The length is given because the text holds NULs: each name is ended by one and a last one
  // closes the list, so 2 + 2 + 1 = 5.
  EXPECT_EQ(ReadIniSection(session.settings, "Aliases"), std::string("a\0b\0\0", 5));
  EXPECT_EQ(ReadIniSection(session.settings, " Aliases "), std::string("a\0b\0\0", 5));
  // A section that isn't there gives the closing NUL alone, unlike the wholly empty text returned
  // when no target is selected.
  EXPECT_EQ(ReadIniSection(session.settings, "Empty"), std::string(1, '\0'));
}

TEST_F(SettingsTest, AReadOnlyFileRefusesTheWrite) {
  ::chmod(session.settings.iniPath.c_str(), 0444);
  SelectIniTarget(session.settings, "Mud", session.settings.iniPath);
  // A refused write answers 0 and shows no message box, so the caller has to look at the result.
  EXPECT_EQ(WriteIniKey(session.settings, "Port", "23"), 0);
  EXPECT_EQ(ReadSetting(session.settings, "Mud", "Port"), "");
  EXPECT_TRUE(program.desktop.messages.empty());
}

TEST_F(SettingsTest, SelectIniTargetTrimsSectionAndFile) {
  SelectIniTarget(session.settings, " Mud ", " " + program.Path("kelda.ini") + " ");
  EXPECT_EQ(session.settings.iniSection, "Mud");
  EXPECT_EQ(session.settings.iniFile, program.Path("kelda.ini"));
  EXPECT_EQ(session.settings.iniRegistered, -1);
  // Only the key is named here: section and file come from the target selected above, and the last
  // argument is returned just when the key is missing.
  EXPECT_EQ(ReadIniKey(session.settings, "Mudname", "x"), "10.0.0.1");
  EXPECT_EQ(ReadIniKey(session.settings, "Gone", "XXXX"), "XXXX");
}

TEST_F(SettingsTest, TheLowerLayerRefusesWorkBeforeATargetIsSelected) {
  // Without a target not even the caller's default comes back, and each of the three calls shows
  // its own message.
  EXPECT_EQ(ReadIniKey(session.settings, "Port", "x"), "");
  EXPECT_EQ(WriteIniKey(session.settings, "Port", "1"), 0);
  EXPECT_EQ(ReadIniSection(session.settings, "Mud"), "");
  ASSERT_EQ(program.desktop.messages.size(), 3u);
  for (const test::ShownMessage& message : program.desktop.messages) {
    EXPECT_EQ(message.text, "[Section] and FileName Not Registered in kelda.ini!");
    EXPECT_EQ(message.title, "IniFile Logic Error");
    EXPECT_EQ(message.icon, MessageIcon::Critical);
  }
  EXPECT_EQ(program.Ini(), "[Mud]\nPort=\nMudname=10.0.0.1\n[Aliases]\na=1\nb=2\n");
}

TEST(HeldSettings, SayOnceWhenKeldaIniCannotTakeWhatTheyHeld) {
  test::CoreProgram program;
  Session& session = program.Start();
  auto batch = [&](const std::string& value, bool breakTheFile) {
    // Lives until the lambda returns, so the file's mode is changed after the setting is written
    // but before the held text goes out to disk.
    HeldSettings held(session.settings);
    ::chmod(session.settings.iniPath.c_str(), 0644);
    WriteSetting(session.settings, "Variables", "hp", value);
    if (breakTheFile) ::chmod(session.settings.iniPath.c_str(), 0444);
  };
  batch("1", true);
  batch("2", true);
  // Two batches failed, yet one message was shown.
  EXPECT_EQ(test::Messages(session),
            std::vector<std::string>{
                "kelda.ini could not be written: the settings changed since are kept, and written when it can be"});
  // The newest value is served from memory although the file never received it.
  EXPECT_EQ(ReadSetting(session.settings, "Variables", "hp"), "2");
  EXPECT_EQ(program.Ini().find("hp="), std::string::npos);
  // This batch leaves the file writable, so the held settings reach it, and success adds no
  // message.
  batch("3", false);
  EXPECT_NE(program.Ini().find("\nhp=3\n"), std::string::npos);
  EXPECT_EQ(test::Messages(session).size(), 1u);
}

}  // namespace
}  // namespace kelda

namespace kelda {
namespace {

TEST(StartUpSettings, StartUpReadsKeldaIniOnce) {
  // Every key start-up reads is there, so it writes nothing back.
  test::CoreProgram program(test::IniWith("Editor", "EditorPath", "/usr/bin/true", test::DefaultIni()));
  test::AgeFile(program.Path("kelda.ini"));
  Session& session = program.Start();
  EXPECT_EQ(session.settings.files->FileReads(), 1u);
  EXPECT_EQ(ReadSetting(session.settings, key::kMudName), "127.0.0.1");
  EXPECT_EQ(session.settings.files->FileReads(), 1u);
}

// A burst reads settings at every line and command: kelda.ini is looked at
// on disk once a turn of the window's events, and what another program wrote
// meanwhile is read from the next turn on, and never lost by a write.
TEST(SettingsStore, KeldaIniIsLookedAtOnceATurnAndAChangeByAnotherProgramIsSeen) {
  test::CoreProgram program;
  Session& session = program.Start();
  test::NextTurn();
  // Taken just after a new turn began, so the first of the thousand reads makes the one look and
  // the other 999 add none.
  const std::size_t looks = session.settings.files->DiskLooks();
  for (int i = 0; i < 1000; ++i) ReadSetting(session.settings, key::kStayOpen);
  EXPECT_EQ(session.settings.files->DiskLooks(), looks + 1);

  program.Write("kelda.ini", test::IniWith("Aliases", "by", "hand", program.Ini()));
  test::NextTurn();
  EXPECT_EQ(ReadSetting(session.settings, "Aliases", "by"), "hand");

  program.Write("kelda.ini", test::IniWith("Aliases", "by", "editor", program.Ini()));
  // No new turn starts between the outside change and this write, so the write itself has to take
  // in the changed file; writing from memory alone would bring back by=hand.
  WriteSetting(session.settings, "Variables", "hp", "100");
  EXPECT_EQ(ReadSetting(session.settings, "Aliases", "by"), "editor");
  EXPECT_NE(program.Ini().find("by=editor"), std::string::npos);
  EXPECT_NE(program.Ini().find("hp=100"), std::string::npos);
}

}  // namespace
}  // namespace kelda
