// The commands that shape the automation from the command line, on the
// session core: what each says, and what it leaves in trigger.txt, in
// trigger-groups.txt and in kelda.ini. The rows run in order on one session,
// each on what the rows above left.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "automation/Tickers.h"
#include "command/Dispatch.h"
#include "command/HashCommands.h"
#include "platform/TextRules.h"
#include "session/Session.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "support/CoreProgram.h"
#include "support/Ini.h"
#include "terminal/LineKinds.h"

namespace kelda {
namespace {

using Lines = std::vector<std::string>;

// The program's own lines stored since slot `from`, without their prefix.
Lines SaidSince(const Session& session, int from) {
  // The caller must take `from` as screenLast + 1 before the command runs; if nothing is stored
  // after that, the loop has no slot to visit and the result is empty. The loop includes
  // screenLast, since that is the last slot in use.
  Lines said;
  const std::string prefix = "\rKELDA:-";
  for (int slot = from; slot <= session.state.display.screenLast; ++slot) {
    const std::string& kind = session.state.display.screenKind[static_cast<std::size_t>(slot)];
    // Lines of any other kind, such as echoed sends, are passed over, so a row lists just what the
    // program itself said.
    if (kind != kKelda && kind != kKeldaNoPrefix) continue;
    std::string text = session.state.display.screenText[static_cast<std::size_t>(slot)];
    // The prefix is cut only where the text begins with it, so lines of the kind without a prefix
    // come through whole.
    if (text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
    if (!text.empty() && text.back() == '\r') text.pop_back();
    said.push_back(text);
  }
  return said;
}

// Starts the program on construction and keeps it for as long as the rows need it; session() looks
// the session up through the program on each call.
struct Program {
  explicit Program(const std::string& ini) : program(ini) { program.Start(); }
  Session& session() { return *program.session; }
  // The slot is noted before the command runs, so that only its own answers are returned. The
  // command is a copy because ProcessCommand writes to its argument.
  Lines Type(const std::string& typed) {
    const int from = session().state.display.screenLast + 1;
    std::string command = typed;
    ProcessCommand(session(), command);
    return SaidSince(session(), from);
  }
  test::CoreProgram program;
};

// The rows rely on these keys over the defaults: "/hi say hello" is answered with a line here,
// while a definition made under plain DefaultIni leaves no message in the alias tests.
std::string TodaysIni() {
  std::string ini = test::IniWith("Triggers", "Regex", "1", test::DefaultIni());
  ini = test::IniWith("Triggers", "KeepCase", "1", ini);
  return test::IniWith("Commands", "SayAliasDefined", "1", ini);
}

// A null triggerFile means the row makes no claim about trigger.txt, and the file is then not
// read.
struct Row {
  const char* typed;
  Lines said;
  const char* triggerFile = nullptr;  // trigger.txt afterwards, when the row says
};

TEST(AutomationCommands, EachCommandDoesItsWorkAndSaysSo) {
  Program program(TodaysIni());
  // Later rows also check earlier ones. The refused triggers must leave nothing behind, so #tlist
  // shows two entries, and the second #unalias, #unvar, #unticker or #untrigger of a name must
  // find it gone. #untrigger finds "NOISY SPAM" without regard to case but answers with the stored
  // spelling. Column 11 of /(unclosed/ is its closing slash, where the group is still open.
  const Row rows[] = {
      {R"(#trigger "/^You find (\d+) coins/","say found %1")",
       {R"(Trigger /^You find (\d+) coins/ defined: say found %1)"}, "\"/^You find (\\d+) coins/\",\"say found %1\"\r\n"},
      {R"(#trigger "noisy spam","#gag")",
       {"Trigger noisy spam defined: #gag"}},
      {R"(#trigger "/(unclosed/","say x")",
       {"Trigger not defined: missing closing parenthesis at column 11 of /(unclosed/."}},
      {R"(#trigger "bright","#highlight mauve")",
       {"Trigger not defined: #highlight mauve names no colour (black, red, green, yellow, blue, magenta, cyan, white, bright red (and the other bright ones), grey, or #rrggbb)."}},
      {R"x(#trigger "/^(\w+) says, "(.*)"$/","say hi")x",
       {R"(Trigger not defined: a double quote cannot stand inside a quoted pattern or action of trigger.txt (in a /.../ expression, \x22 matches one).)"}},
      {R"(#trigger "lonely")",
       {R"(Trigger not defined: a trigger is a pattern and an action: "pattern","action".)"}},
      {R"(#tlist)",
       {"Current Triggers:", R"([/^You find (\d+) coins/] = say found %1  (on))", "[noisy spam] = #gag  (on)", "End of List."}},
      {R"(#group loot "/^You find (\d+) coins/")",
       {R"(Trigger /^You find (\d+) coins/ is in group loot.)"}},
      {R"(#group loot off)",
       {"Group loot off: 1 trigger."}},
      {R"(#group)",
       {"Trigger groups:", "[loot] off, 1 trigger", "End of List."}},
      {R"(#group loot on)",
       {"Group loot on: 1 trigger."}},
      {R"(#untrigger "NOISY SPAM")",
       {"Trigger noisy spam removed."}, "\"/^You find (\\d+) coins/\",\"say found %1\"\r\n"},
      {R"(#untrigger "noisy spam")",
       {"No trigger noisy spam."}},
      {R"(#alias gg say good game)",
       {"Alias gg defined: say good game"}},
      {R"(#alias gg say gg all)",
       {"Alias gg changed: say gg all"}},
      {R"(#alias gg)",
       {"Alias gg: say gg all"}},
      {R"(#alias)",
       {"Current Aliases:", "[ca] = cast $1 at $2", "[k] = kill $1", "[gg] = say gg all", "End of List."}},
      {R"(/hi say hello)",
       {"Alias hi defined: say hello"}},
      {R"(#unalias gg)",
       {"Alias gg removed."}},
      {R"(#unalias gg)",
       {"No alias gg."}},
      {R"(#var hp 10)",
       {}},
      {R"(#unvar hp)",
       {"Variable hp removed."}},
      {R"(#unvar hp)",
       {"No variable hp."}},
      {R"(#ticker heal 2.5 cast heal;rest)",
       {"Ticker heal defined: every 2.5 s: cast heal;rest"}},
      {R"(#ticker fast 0.05 look)",
       {"Ticker not defined: 0.05 is no time; a ticker runs every 0.1 to 86400 seconds (2.5, say)."}},
      {R"(#ticker heal off)",
       {"Ticker heal switched off."}},
      {R"(#ticker)",
       {"Tickers:", "[heal] = every 2.5 s: cast heal;rest  (off)", "End of List."}},
      {R"(#unticker heal)",
       {"Ticker heal removed."}},
      {R"(#unticker heal)",
       {"No ticker heal."}},
      {R"(#gag)",
       {R"(#gag acts in a trigger's action, where it hides the line that fired the trigger (#trigger "pattern","#gag").)"}},
      {R"(#help trigger)",
       {R"(#trigger "pattern","action"  - adds a trigger as a line of trigger.txt (/.../ a regular expression, %1..%9 its groups); alone, lists them)"}},
      {R"(#help nosuch)",
       {"No command nosuch; #help lists them all."}},
  };
  // Expectations and not assertions, so one wrong row still lets the others run; the typed text in
  // the output tells which row it was.
  for (const Row& row : rows) {
    const Lines said = program.Type(row.typed);
    EXPECT_EQ(said, row.said) << row.typed;
    if (row.triggerFile) {
      // Compared byte for byte, so the CR LF after each trigger line and the quotes around both
      // parts count too.
      EXPECT_EQ(program.program.Read("trigger.txt"), row.triggerFile) << row.typed;
    }
  }
  // The group beside trigger.txt, the definitions in kelda.ini.
  const std::string groups = program.program.Read("trigger-groups.txt");
  // The line ends on both sides make this match a whole line: the trigger's group is kept in this
  // file by the pattern's text.
  EXPECT_NE(groups.find("\r\ntrigger loot on /^You find (\\d+) coins/\r\n"), std::string::npos) << groups;
  EXPECT_EQ(groups.find("group off"), std::string::npos) << groups;
  Session& session = program.session();
  // The alias made with a slash lands in the same section as those made with #alias. For the two
  // removed keys ReadSetting answers "No default".
  EXPECT_EQ(ReadSetting(session.settings, section::kAliases, "hi"), "say hello");
  EXPECT_EQ(ReadSetting(session.settings, section::kAliases, "gg"), "No default");
  EXPECT_EQ(ReadSetting(session.settings, section::kTickers, "heal"), "No default");
  // The running tickers are checked as well as the ini, since removing one has to change both.
  EXPECT_TRUE(session.tickers->All().empty());
}

// Every keyword of the command table has its line of help.
TEST(AutomationCommands, HelpTellsOfEveryCommand) {
  Program program(test::DefaultIni());
  const Lines said = program.Type("#help");
  // An assertion, because the loop indexes said[i + 1]: one line stands before the keywords and at
  // least one follows them, hence the 2.
  ASSERT_GE(said.size(), HashKeywords().size() + 2);
  for (std::size_t i = 0; i < HashKeywords().size(); ++i) {
    // The table's keywords are lowered first, as the help shows them in small letters.
    const std::string keyword = ToLower(HashKeywords()[i]);
    const std::string& line = said[i + 1];
    // rfind with position 0 tests only the start of the line, so each help line must stand in the
    // order of the keyword table.
    EXPECT_EQ(line.rfind("#" + keyword, 0), 0u) << keyword;
    EXPECT_NE(line.find("  - "), std::string::npos) << line;
  }
}

// A change that cannot be saved leaves the file, and the table read from it,
// as they were, and says why.
TEST(AutomationCommands, AFailedSaveChangesNothingAndSaysWhy) {
  test::CoreProgram core(TodaysIni());
  // Written before its mode is changed and before Start reads it. The refusal comes from the
  // read-only mode, which does not hold for root, so the test needs an ordinary user.
  core.Write("trigger.txt", "orc,kill orc\r\n");
  ::chmod(core.Path("trigger.txt").c_str(), 0444);
  Session& session = core.Start();
  const int from = session.state.display.screenLast + 1;
  // Adding and removing are both tried, as each has to rewrite the file and each must report the
  // failure on its own.
  for (const char* typed : {R"(#trigger "elf","wave")", R"(#untrigger "orc")"}) {
    std::string command = typed;
    ProcessCommand(session, command);
  }
  EXPECT_EQ(SaidSince(session, from),
            (Lines{"Nothing changed: trigger.txt could not be written (Permission denied).",
                   "Nothing changed: trigger.txt could not be written (Permission denied)."}));
  EXPECT_EQ(core.Read("trigger.txt"), "orc,kill orc\r\n");
  // The table in memory must still match the file: neither elf added nor orc removed. Its first
  // trigger is at index 1.
  EXPECT_EQ(session.state.triggers.triggerCount, 1);
  EXPECT_EQ(session.state.triggers.triggerPatterns[1], "orc");
}

}  // namespace
}  // namespace kelda
