/*
 * Checks how references in a command are replaced by words of the last game line or by named
 * values. SplitWords stores the words of a line in the session, and ExpandWordRefs then quotes
 * them by number, so a line must be split before its words can be quoted. Any other name is looked
 * up as a variable, and one without a value expands to nothing and is reported among the program's
 * messages.
 */
#include "command/WordRefs.h"

#include <gtest/gtest.h>

#include <QRadioButton>

#include "automation/Targets.h"
#include "net/Receive.h"
#include "platform/TextRules.h"
#include "support/Ini.h"
#include "support/Lines.h"
#include "support/TestProgram.h"
#include "ui/MainWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::DefaultIni;
using test::IniWith;
using test::Messages;
using test::TestProgram;


// Words count from 0, so "@1" is "orc", and a number past the last word gives nothing. Numbers are
// rounded: 1.5 becomes 2 and quotes "hits". What follows the digits is lost, as with "@1!". From
// 256 on, or below 0, the reference stays as typed. Leading blanks are dropped, but only one
// trailing blank is: "abc  " keeps one of its two.
TEST(WordRefs, NumbersQuoteWordsOfTheLastGameLine) {
  TestProgram program(IniWith("Variables", "foo", "bar", DefaultIni()));
  Session& session = program.Start();
  SplitWords(session, "The orc hits you");
  struct Case {
    const char* command;
    const char* expansion;
  } cases[] = {
      {"kill @1", "kill orc"},
      {"look @0", "look The"},
      {"say @3", "say you"},
      {"say @7", "say "},
      {"say @255 x", "say  x"},
      {"say @256 @-1 @1e30", "say @256 @-1 @1e30"},
      {"kill @1!", "kill orc"},
      {"say @1.5", "say hits"},
      {"say @@1", "say @1"},
      {"say @foo", "say bar"},
      {"say @00", "say "},  // a zero written otherwise is a name, and "00" has no value
      {"plain words stay", "plain words stay"},
      {"  lead", "lead"},
      {"abc ", "abc"},
      {"abc  ", "abc "},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandWordRefs(session, c.command), c.expansion) << c.command;
}

TEST(WordRefs, QuotedWordsLoseOneLineEndAtEachSide) {
  TestProgram program;
  Session& session = program.Start();
  SplitWords(session, "\nOrc flees\n");
  EXPECT_EQ(ExpandWordRefs(session, "kill @0"), "kill Orc");
  EXPECT_EQ(ExpandWordRefs(session, "say @1"), "say flees");
  SplitWords(session, "\n\nx");
  EXPECT_EQ(ExpandWordRefs(session, "say @0"), "say \nx");
}

TEST(WordRefs, EveryNumberIsEmptyBeforeAnyGameLine) {
  TestProgram program;
  Session& session = program.Start();
  // Three empty words still leave the blank before each of them, hence three blanks after "say".
  // Unlike an unknown name, an empty number is not reported.
  EXPECT_EQ(ExpandWordRefs(session, "say @0 @1 @254"), "say   ");
  EXPECT_TRUE(Messages(session).empty());
}

TEST(WordRefs, VariablesByName) {
  std::string ini = IniWith("Variables", "mixed", "No DEFAULT", DefaultIni());
  // The clock must win over a stored variable called "time": the case below expects 07:05:09, not
  // "stored".
  ini = IniWith("Variables", "time", "stored", ini);
  ini = IniWith("Variables", "spaced", "' two  words '", ini);
  TestProgram program(ini);
  Session& session = program.Start();
  program.desktop.clock = std::tm{};
  program.desktop.clock.tm_hour = 7;
  program.desktop.clock.tm_min = 5;
  program.desktop.clock.tm_sec = 9;
  program.desktop.clock.tm_mday = 3;
  // std::tm counts months from 0 and years from 1900, so 1 and 125 are February 2025, and "@Date"
  // gives month, day, year.
  program.desktop.clock.tm_mon = 1;
  program.desktop.clock.tm_year = 125;
  session.state.targets.manualTarget = "  Big ORC ";
  struct Case {
    const char* command;
    const char* expansion;
  } cases[] = {
      {"say @greeting", "say Well met"},
      {"say @GREETING", "say Well met"},  // keys match without regard to case
      {"@f1", "look"},
      {"@F3", "kill %tg"},
      {"@f16", "No default"},
      {"@f17", ""},
      {"@time", "07:05:09"},
      {"@Date", "02-03-2025"},
      {"@target", "big orc"},
      {"say @spaced", "say  two  words "},
      {"say @mixed x", "say  x"},
      {"say @ x", "say  x"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandWordRefs(session, c.command), c.expansion) << c.command;
  // The cases share one program, so the reports pile up in case order. "No DEFAULT" counts as a
  // missing value whatever its case, and a lone "@" is reported with an empty name.
  EXPECT_EQ(Messages(session), (std::vector<std::string>{"Undefined variable or 'F' Key: f17",
                                                         "Undefined variable or 'F' Key: mixed",
                                                         "Undefined variable or 'F' Key: "}));
}

TEST(WordRefs, TargetVariableFollowsTheSelectedOption) {
  TestProgram program;
  Session& session = program.Start();
  MainWindow& window = *WindowsOf(session).mainWindow;
  session.state.targets.autoTarget = "Goblin";
  session.state.targets.manualTarget = "Troll";
  EXPECT_EQ(LookupVariable(session, "TARGET"), "troll");
  SelectAutoTarget(session, true);
  EXPECT_EQ(LookupVariable(session, "target"), "goblin");
  SelectAutoTarget(session, false);  // neither selected: the automatic target
  ASSERT_FALSE(window.ManualTarget->isChecked());
  // This fallback is the reverse of SubstituteTarget's, which takes the manual name when neither
  // option is selected.
  EXPECT_EQ(LookupVariable(session, "Target"), "goblin");
}

// Only the first character of the setting marks a reference, and "@" then loses its meaning. A
// missing key reads as "No default", hence "N". An empty setting, or a blank, leaves the command
// unchanged.
TEST(WordRefs, AnIncomingSubCharFromTheSettingsIsUsedAsItIs) {
  struct Case {
    const char* subchar;
    const char* command;
    const char* expansion;
  } cases[] = {
      {"&", "kill &1 @1", "kill orc @1"},
      {nullptr, "kill N1 now", "kill orc now"},  // missing key: "N"
      {"", "kill @1", "kill @1"},
      {"' '", "kill  1", "kill  1"},
  };
  for (const Case& c : cases) {
    TestProgram program(IniWith("Incoming", "subchar", c.subchar, DefaultIni()));
    Session& session = program.Start();
    SplitWords(session, "The orc hits you");
    EXPECT_EQ(ExpandWordRefs(session, c.command), c.expansion) << (c.subchar ? c.subchar : "(missing)");
  }
}

TEST(WordRefs, CommandsKeepEveryWordAndOnlyTheFirst255AreExpanded) {
  TestProgram program;
  Session& session = program.Start();
  SplitWords(session, "The orc");
  std::string command;
  // The reference at 1 is expanded and the one at 290, past the limit of 255, is not. The command
  // ends in a blank that the expected text lacks, since one trailing blank is dropped.
  for (int i = 1; i <= 300; ++i) command += (i == 1 || i == 290 ? "@1" : "w" + std::to_string(i)) + " ";
  std::string expected;
  for (int i = 1; i <= 300; ++i) expected += (i > 1 ? " " : "") + (i == 1 ? "orc" : i == 290 ? "@1" : "w" + std::to_string(i));
  EXPECT_EQ(ExpandWordRefs(session, command), expected);
  const std::string longWord(10000, 'x');
  EXPECT_EQ(ExpandWordRefs(session, longWord), longWord);
}

}  // namespace
}  // namespace kelda
