/*
 * Checks what ExpandAlias returns for a slash command, and what it leaves in the Aliases section
 * of kelda.ini and among the program's messages. Most tests seed aliases into the ini before a
 * CoreProgram starts, then expand commands on its session and compare the text. Two results are
 * status words and not expansions: XXXXNEW after a definition was stored, and XXXXERROR when there
 * was nothing to expand or the name could not be stored. Calls on one session build on each other,
 * so their order within a test matters.
 */
#include "command/Alias.h"

#include <gtest/gtest.h>

#include "settings/Settings.h"
#include "support/CoreProgram.h"
#include "support/Ini.h"
#include "support/Lines.h"

namespace kelda {
namespace {

using test::DefaultIni;
using test::IniWith;
using test::Messages;
using test::CoreProgram;

// Each pass feeds the last result back in, so the new aliases add up on top of DefaultIni, which
// already brings the ca and k that the tests use.
std::string IniWithAliases(std::initializer_list<std::pair<const char*, const char*>> aliases) {
  std::string ini = DefaultIni();
  for (const auto& [name, definition] : aliases) ini = IniWith("Aliases", name, definition, ini);
  return ini;
}

TEST(Alias, ExpandsDefinitionsWithTheirParameters) {
  // In refs, $0 and $x become empty, while $256, $-1 and $1e30 are outside the range and stay as
  // text. Halves round to the even number, so $1.5 and $2.5 both give parameter 2.
  CoreProgram program(IniWithAliases({
      {"say3", "say $1 $2 end"},
      {"lit", "echo $$5 $$ $$x"},
      {"refs", "a $0 $x $256 $-1 $1.5 $2.5 $1e30 $3"},
      {"comma", "kill $1, now"},
      {"empty", ""},
      {"blanks", "a  b "},
      {"hash", "#trigoff $1"},
      {"walk", ".nnw"},
      {"sentinel", "$1 x"},
  }));
  Session& session = program.Start();
  struct Case {
    const char* command;
    const char* expansion;
  } cases[] = {
      {"/ca fireball orc", "cast fireball at orc"},
      {"/ ca fireball orc", "cast fireball at orc"},
      {"/ca   fireball orc  ", "cast fireball at orc"},
      {"/ca fireball", "cast fireball at "},
      {"/CA fireball orc", "cast fireball at orc"},  // names match without regard to case
      {"/k orc now", "kill orc"},                    // unreferenced parameters are dropped
      {"/say3 hi", "say hi  end"},
      {"/say3 a  b", "say a  end"},                  // two blanks make an empty parameter 2
      {"/lit", "echo $5 $ $x"},
      {"/refs one two three", "a   $256 $-1 two two $1e30 three"},
      {"/comma orc", "kill orc now"},
      {"/empty", ""},
      {"/blanks", "a  b"},
      {"/hash all", "#trigoff all"},
      {"/walk", ".nnw"},
      {"/sentinel XXXXboom", "XXXXboom x"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandAlias(session, c.command), c.expansion) << c.command;
  // An empty definition, or a parameter that itself begins with XXXX, must not be mistaken for an
  // unknown alias, which would leave a message here.
  EXPECT_TRUE(Messages(session).empty());
}

TEST(Alias, AnUnknownNameIsDefinedFromTheRestOfTheLine) {
  CoreProgram program;
  Session& session = program.Start();
  // The definition is stored with its $1 unexpanded; the next call fills it in.
  EXPECT_EQ(ExpandAlias(session, "/gg get gold $1 corpse"), "XXXXNEW");
  EXPECT_EQ(ReadSetting(session.settings, "Aliases", "gg"), "get gold $1 corpse");
  EXPECT_EQ(ExpandAlias(session, "/gg second"), "get gold second corpse");
  // A defined alias takes whatever follows as parameters, never as a new definition.
  EXPECT_EQ(ExpandAlias(session, "/gg other words"), "get gold other corpse");
  EXPECT_EQ(ReadSetting(session.settings, "Aliases", "gg"), "get gold $1 corpse");
  EXPECT_TRUE(Messages(session).empty());
}

TEST(Alias, AStoredXXXXCountsAsUndefinedAndIsOverwritten) {
  CoreProgram program(IniWithAliases({{"old", "XXXXgone"}}));
  Session& session = program.Start();
  // With no words after the name there is nothing to store, so the first call fails. The second
  // replaces the old entry, and the third already reads the new one.
  EXPECT_EQ(ExpandAlias(session, "/old"), "XXXXERROR");
  EXPECT_EQ(ExpandAlias(session, "/old look"), "XXXXNEW");
  EXPECT_EQ(ExpandAlias(session, "/old"), "look");
}

TEST(Alias, AnUnknownNameWithoutDefinitionIsReported) {
  CoreProgram program;
  Session& session = program.Start();
  EXPECT_EQ(ExpandAlias(session, "/nope"), "XXXXERROR");
  EXPECT_EQ(ExpandAlias(session, "/"), "XXXXERROR");
  // The name is reported in capitals, and a bare slash gives an empty name after the final blank.
  EXPECT_EQ(Messages(session),
            (std::vector<std::string>{"No Alias defined for NOPE", "No Alias defined for "}));
}

TEST(Alias, ANameTheSettingsCannotHoldIsReportedAndNotStored) {
  CoreProgram program;
  Session& session = program.Start();
  // Kept to show that none of the four refusals touches the file, not even in part.
  const std::string before = program.Ini();
  for (const char* command : {"/a=b look", "/[x] look", "/x] look", "/;c look"}) {
    EXPECT_EQ(ExpandAlias(session, command), "XXXXERROR") << command;
  }
  EXPECT_EQ(program.Ini(), before);
  ASSERT_EQ(Messages(session).size(), 4u);
  EXPECT_EQ(Messages(session)[0],
            "Alias a=b not stored: kelda.ini could not be written, or the name holds = [ or ] "
            "or begins with ;");
}

TEST(Alias, LineEndsInADefinitionAreStoredAsBlanks) {
  CoreProgram program;
  Session& session = program.Start();
  // CR and LF each turn into one blank, hence two after "a" and one after "[Mud]". Written as they
  // are, they would open a Mud section and set its Port, which the last check rules out.
  EXPECT_EQ(ExpandAlias(session, "/two say a\r\n[Mud]\nPort=1"), "XXXXNEW");
  EXPECT_EQ(ReadSetting(session.settings, "Aliases", "two"), "say a  [Mud] Port=1");
  EXPECT_EQ(ReadSetting(session.settings, "Mud", "Port"), "4000");
}

TEST(Alias, SubCharactersFromTheSettingsAreUsedAsTheyAre) {
  struct Case {
    const char* subchar;  // null: the key is missing, so the sub character is "N"
    const char* definition;
    const char* expansion;
  } cases[] = {
      {"%", "get %1 from %2", "get coin from bag"},
      {nullptr, "get N1 from N2", "get coin from bag"},
      {"", "get $1 from bag", "get $1 from bag"},  // no sub character: no references
      {"' '", "get  1 from bag", "get  1 from bag"},  // a blank never begins a word
  };
  for (const Case& c : cases) {
    std::string ini = IniWith("Alias", "subchar", c.subchar, DefaultIni());
    CoreProgram program(IniWith("Aliases", "g", c.definition, ini));
    Session& session = program.Start();
    EXPECT_EQ(ExpandAlias(session, "/g coin bag"), c.expansion) << (c.subchar ? c.subchar : "(missing)");
  }
}

TEST(Alias, ReferencesReachParameter255AndAHandWrittenAliasWorksAtOnce) {
  CoreProgram program;
  Session& session = program.Start();
  // The file changes behind the running session, so the expansion has to find a definition that
  // the session did not store itself.
  program.Write("kelda.ini", IniWith("Aliases", "many", "x $255 $1 $256", program.Ini()));
  test::NextTurn();
  std::string parameters;
  // With 300 parameters typed, $256 stays as text because of its number and not because the
  // parameter is missing.
  for (int i = 1; i <= 300; ++i) parameters += " p" + std::to_string(i);
  EXPECT_EQ(ExpandAlias(session, "/many" + parameters), "x p255 p1 $256");
}

}  // namespace
}  // namespace kelda
