// The client's own commands, typed on the real command line and run by
// trigger actions against a loopback game: what each one says, what it
// changes, and the bytes the game receives.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "flow/Incoming.h"
#include "automation/Targets.h"
#include "automation/TimedAction.h"
#include "automation/Triggers.h"
#include "command/Dispatch.h"
#include "command/Runs.h"
#include "net/ReceiveTimers.h"
#include "platform/FileNames.h"
#include "settings/Settings.h"
#include "support/Ini.h"
#include "support/Lines.h"
#include "support/Network.h"
#include "ui/MainWindow.h"
#include "ui/QtDesktop.h"
#include "ui/TerminalWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::ConnectedProgram;
using test::DefaultIni;
using test::IniWith;
using test::Messages;
using Lines = std::vector<std::string>;

// The default settings plus an alias "off" for #trigoff. Typing "/off" then shows that a hash
// command made by an alias still runs, while one made from game text does not.
std::string TestIni() { return IniWith("Aliases", "off", "#trigoff", DefaultIni()); }

// The cast is unchecked: it holds because the sessions in these tests come from test programs,
// whose desktop is a ScriptedDesktop. A session on a QtDesktop must not be passed here.
test::ScriptedDesktop& Scripted(Session& session) { return static_cast<test::ScriptedDesktop&>(session.desktop); }

// Binary mode keeps "\r\n" as it stands, so the tests can check line ends. A file that cannot be
// opened reads as "", the same as an empty one, so use exists() where the difference matters.
std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Asks for the palette role the widget really paints its background with, then masks off the alpha
// byte: opaque blue 0xFF0000FF becomes 0x0000FF, which compares equal to the plain colours in the
// table.
Colour Background(const QWidget* widget) { return widget->palette().color(widget->backgroundRole()).rgb() & 0xFFFFFF; }

// Whether the switch picture shows on.
bool ShowsOn(Session& session, ImageButton* MainWindow::*image) {
  // The switch comes as a pointer to member because the table's rows are built without a window;
  // it is applied here to the window of the session under test.
  const MainWindow& window = *WindowsOf(session).mainWindow;
  return SwitchShowsOn(window, window.*image);
}

// All three widgets must have the colour, so a colour command that misses the frame or one of the
// buttons fails its row.
bool TargetPanelIs(Session& session, Colour colour) {
  const MainWindow& window = *WindowsOf(session).mainWindow;
  return Background(window.AutoTarget) == colour && Background(window.ManualTarget) == colour &&
         Background(window.TargetFrame) == colour;
}

// Each test gets its own client, connected to a loopback game, with the settings of TestIni.
// Nothing one test stores, locks or switches off reaches the next.
class HashCommands : public ::testing::Test {
 protected:
  HashCommands() : connected("Welcome\r\n", TestIni()), session(*connected.session) {}

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // connection or before the first line has arrived.
    ASSERT_TRUE(session.state.connection.connected);
    ASSERT_TRUE(connected.WaitForLines(1));
    session.state.connection.echoSends = false;
    program().Write("notes.txt", "first, second\r\n");
    // The "\r\n" between the two commands reaches the game as a bare "\n" when the file is played:
    // the #play and #read rows expect "say a\nsay b\r\n".
    program().Write("cmds.txt", "say a\r\nsay b\r\n");
  }

  test::TestProgram& program() { return connected.program; }
  test::ScriptedDesktop& desktop() { return connected.program.desktop; }
  void Type(const std::string& line) { connected.Type(line); }
  // Gives what the game received since the last time it was asked, so each table row is compared
  // with its own bytes and not with those of the rows above.
  std::string ReceivedBeforeMarker() { return connected.ReceivedBeforeMarker(); }
  // The program's own messages stored since `from` of them were.
  Lines SaidSince(std::size_t from) {
    Lines said = Messages(session);
    // Holding `from` to the size keeps the start iterator inside the list: with 3 messages stored
    // and `from` 5 the answer is an empty list, not a read past the end.
    return Lines(said.begin() + static_cast<long>(std::min(from, said.size())), said.end());
  }

  // Must stay declared above `session`: members are built in this order, and the reference is
  // bound to the session that `connected` holds.
  ConnectedProgram connected;
  Session& session;
};

// One hash command, in lower case as trigger actions hold them: what it
// says, what the game receives, and what it leaves in force. The rows run in
// order, each on what the rows above left.
struct Row {
  // Without the command character, since one test types it in front and the other writes it into a
  // trigger action.
  const char* command;
  Lines said;
  // An empty string is an expectation too: the game must receive nothing at all for this row.
  const char* sent = "";
  // Null means there is no state to check. A plain function pointer takes only lambdas without
  // captures, so a check can look at nothing but the session and what is reached from it.
  bool (*holds)(Session&) = nullptr;
};

// Shared by the command line test and the trigger test, and built once. Order matters when adding
// a row: "shell" expects the style 3 set by "shellstyle 3", "append" adds to the file made by
// "write", and "notaway" undoes "away".
const std::vector<Row>& EveryKeyword() {
  static const std::vector<Row> rows = {
      {"away", {"You are set Away"}, "",
       [](Session& s) { return s.state.commandLine.awayMode && ShowsOn(s, &MainWindow::awaySwitch); }},
      {"ifaway say hi", {}, "say hi\r\n"},
      {"ifnotaway say no", {}},
      {"notaway", {"You are no longer set Away"}, "",
       [](Session& s) { return !s.state.commandLine.awayMode && !ShowsOn(s, &MainWindow::awaySwitch); }},
      {"ifaway say no", {}},
      {"ifnotaway say yes", {}, "say yes\r\n"},
      {"var hp 100 200", {}, "", [](Session& s) { return ReadSetting(s.settings, "Variables", "hp") == "100 200"; }},
      {"var lonely", {"Invalid VAR Call (lonely) Usage: #VAR variablename value "}},
      {"var odd=name 1",
       {"Variable odd=name not stored: kelda.ini could not be written, or the name holds = [ or ] or begins with ;"}},
      {"list", {"Current Aliases:", "End of List."}},
      {"flist", {"Function Keys:", "End of List."}},
      {"vlist", {"User Defined Variables:", "End of List."}},
      {"pause 0.25", {"Pausing for 0.25 seconds", "Pause Over"}},
      {"type notes.txt", {"NOTES.TXT:", "EOF(NOTES.TXT)"}},
      {"type missing.txt", {"File not found missing.txt"}},
      {"log", {"Logging Enabled."}, "",
       [](Session& s) {
         // The stored setting must read "0" here although logging is on, so
         // state.log.loggingEnabled, not the setting, tells whether the client is logging now.
         return s.state.log.loggingEnabled && ShowsOn(s, &MainWindow::loggingSwitch) &&
                ReadSetting(s.settings, key::kLoggingSwitch) == "0";
       }},
      {"logdisable", {"Logging disabled."}, "", [](Session& s) { return !s.state.log.loggingEnabled; }},
      {"logenable", {"Logging Enabled."}, "", [](Session& s) { return s.state.log.loggingEnabled; }},
      {"logdisabled", {"Logging disabled."}, "",
       [](Session& s) { return !s.state.log.loggingEnabled && !ShowsOn(s, &MainWindow::loggingSwitch); }},
      {"notify hello there", {}, "",
       [](Session& s) {
         // The text goes to a message box and not among the stored messages, which is why this row
         // says nothing and looks at the newest box instead.
         const test::ShownMessage& box = Scripted(s).messages.back();
         return box.text == "From KELDA:hello there" && box.title == s.state.appTitle;
       }},
      {"shellstyle 3", {}, "", [](Session& s) { return ReadSetting(s.settings, key::kRunStyle) == "3"; }},
      {"shellstyle 0.5", {"Invalid value (0.5) for Runstyle"}, "",
       [](Session& s) { return ReadSetting(s.settings, key::kRunStyle) == "3"; }},
      {"shell viewer notes.txt", {"viewer notes.txt call returned 4242"}, "",
       [](Session& s) {
         // Style 3 comes from the "shellstyle 3" row; the refused 0.5 after it must have left that
         // value alone.
         const test::StartedProgram& started = Scripted(s).started.back();
         return started.arguments == Lines{"viewer", "notes.txt"} && started.showStyle == 3;
       }},
      {"trigon", {"Triggers Enabled."}, "",
       [](Session& s) { return s.state.triggers.triggersEnabled && ShowsOn(s, &MainWindow::triggersSwitch); }},
      {"trig", {"Triggers Enabled."}},
      {"rescueon", {"Rescue Enabled. At 30 HP:,rest"}, "",
       [](Session& s) {
         // The flag, the menu's tick and the switch picture are separate things that have to
         // change together, so all three are checked.
         return s.state.health.rescueArmed && WindowsOf(s).mainWindow->rescueAction->isChecked() &&
                ShowsOn(s, &MainWindow::rescueSwitch);
       }},
      {"rescueoff", {"Rescue Disabled."}, "",
       [](Session& s) {
         return !s.state.health.rescueArmed && !WindowsOf(s).mainWindow->rescueAction->isChecked() &&
                !ShowsOn(s, &MainWindow::rescueSwitch);
       }},
      {"timeron", {}, "",
       [](Session& s) {
         // The flag alone would run nothing: the minute timer has to be going as well, and
         // "timeroff" has to stop it.
         return s.state.timedAction.timerEnabled && s.MinuteTimer->isActive() &&
                WindowsOf(s).mainWindow->timedActionAction->isChecked() && ShowsOn(s, &MainWindow::timerSwitch);
       }},
      {"timeroff", {}, "",
       [](Session& s) { return !s.state.timedAction.timerEnabled && !s.MinuteTimer->isActive(); }},
      {"echo hello  world", {"hello  world"}},
      {"write out.txt first line", {"10 bytes written to file out.txt "}, "",
       [](Session&) { return FileText("out.txt") == "first line\r\n"; }},
      {"append out.txt more  text", {"10 bytes written to file out.txt "}, "",
       [](Session&) { return FileText("out.txt") == "first line\r\nmore  text\r\n"; }},
      {"write out.txt", {"No data to Write - Usage: #WRITE|#APPEND filename data"}, "",
       [](Session&) { return FileText("out.txt") == "first line\r\nmore  text\r\n"; }},
      {"play cmds.txt", {}, "say a\nsay b\r\n",
       [](Session& s) { return test::LinesOfKind(s, kSend).back() == "File cmds.txt has been played."; }},
      {"read cmds.txt", {"File cmds.txt has been played."}, "say a\nsay b\r\n",
       [](Session& s) { return s.state.replay.replayDepth == 0; }},
      {"autolock", {"Locked onto Auto"}, "", [](Session& s) { return WindowsOf(s).mainWindow->AutoTarget->isChecked(); }},
      {"autofree", {"Target Lock disengaged."}, "",
       [](Session& s) {
         const MainWindow& window = *WindowsOf(s).mainWindow;
         return !window.AutoTarget->isChecked() && !window.ManualTarget->isChecked();
       }},
      {"target troll", {"Targetting Locked to : troll"}, "",
       [](Session& s) {
         // The name given takes the place of the automatic target: its button is checked and its
         // caption becomes the name, in the case it was typed.
         return WindowsOf(s).mainWindow->AutoTarget->isChecked() && WindowsOf(s).mainWindow->AutoTarget->text() == "troll";
       }},
      {"magenta", {}, "", [](Session& s) { return TargetPanelIs(s, 0xFF00FF); }},
      {"cyan", {}, "", [](Session& s) { return TargetPanelIs(s, 0x00FFFF); }},
      {"blue", {}, "", [](Session& s) { return TargetPanelIs(s, 0x0000FF); }},
      {"red", {}, "", [](Session& s) { return TargetPanelIs(s, 0xFF0000); }},
      {"yellow", {}, "", [](Session& s) { return TargetPanelIs(s, 0xFFFF00); }},
      {"green", {}, "", [](Session& s) { return TargetPanelIs(s, 0x00FF00); }},
      {"gray", {}, "", [](Session& s) { return TargetPanelIs(s, 0xC0C0C0); }},
      {"red", {}},  // so that grey has something to change
      {"grey", {}, "", [](Session& s) { return TargetPanelIs(s, 0xC0C0C0); }},
      {"ansioff", {"ANSI OFF"}, "",
       [](Session& s) { return s.state.display.ansiHandling == 0 && ReadSetting(s.settings, key::kANSIHandling) == "0"; }},
      {"ansion", {"ANSI ON"}, "",
       [](Session& s) { return s.state.display.ansiHandling == 1 && ReadSetting(s.settings, key::kANSIHandling) == "1"; }},
      {"foo bar", {"Command foo  bar not supported."}},
      {"trigo", {"Command trigo  not supported."}},
      {"trigoff", {"Triggers disabled."}, "",  // last: trigger actions end here
       [](Session& s) { return !s.state.triggers.triggersEnabled && !ShowsOn(s, &MainWindow::triggersSwitch); }},
  };
  // A reference to the static list, so the loops below can index it again and again without
  // copying the rows.
  return rows;
}

// What a row expects, once its command has run and `before` messages were
// stored before it.
void CheckRow(ConnectedProgram& connected, const Row& row, std::size_t before) {
  // Shared by both table tests, so a command has to behave the same typed or fired. `before` has
  // to be counted before the command is started, or its first messages would be missed.
  Session& session = *connected.session;
  // A pause is over before what comes after it is typed.
  EXPECT_TRUE(connected.WaitForPauses()) << row.command;
  // Reading the bytes only after the pauses are over charges whatever a pause held back to this
  // row and not to the next one.
  EXPECT_EQ(connected.ReceivedBeforeMarker(), row.sent) << row.command;
  Lines said = Messages(session);
  // The whole tail is compared, so a missing, extra or misplaced message fails the row.
  EXPECT_EQ(Lines(said.begin() + static_cast<long>(before), said.end()), row.said) << row.command;
  if (row.holds != nullptr) {
    EXPECT_TRUE(row.holds(session)) << row.command;
  }
}

TEST_F(HashCommands, EveryKeywordWorksFromTheCommandLine) {
  for (const Row& row : EveryKeyword()) {
    const std::size_t before = Messages(session).size();
    Type(std::string("#") + row.command);
    CheckRow(connected, row, before);
  }
}

// Writes one trigger for each row and fires them one by one from the game's side. Row 0 becomes
// the line cue00,"#away" in trigger.txt.
TEST_F(HashCommands, EveryKeywordWorksFromATriggerAction) {
  std::string triggers;
  char cue[32];
  for (std::size_t i = 0; i < EveryKeyword().size(); ++i) {
    // Two digits keep one cue from being part of another: "cue1" would also be found in a line
    // holding "cue10". That holds for up to 100 rows.
    std::snprintf(cue, sizeof cue, "cue%02zu", i);
    triggers += std::string(cue) + ",\"#" + EveryKeyword()[i].command + "\"\r\n";
  }
  program().Write("trigger.txt", triggers);
  // The client has its triggers from before the file was written; this menu action makes it read
  // them again.
  WindowsOf(session).mainWindow->refreshTriggersAction->trigger();
  session.receiveTimers->Reader.setInterval(20);  // fifty cues in good time

  for (std::size_t i = 0; i < EveryKeyword().size(); ++i) {
    const Row& row = EveryKeyword()[i];
    const std::size_t before = Messages(session).size();
    std::snprintf(cue, sizeof cue, "cue%02zu", i);
    connected.server.Send(std::string(cue) + "\r\n");
    // Each cue line is highlighted once by its trigger, so i + 1 such lines mean that this row's
    // cue has been matched. A miss ends the test, because every later count would be out by one.
    ASSERT_TRUE(test::PumpUntil([&] {
      return test::LinesOfKind(session, kRecvHighlighted).size() == i + 1;
    })) << row.command;
    CheckRow(connected, row, before);
  }
}

// Case is ignored and blanks around the keyword and at the end are dropped, but blanks inside the
// argument stay: "#  ECHO   two  blanks  " says "two  blanks". An unknown command is quoted in the
// case typed, with two blanks before its argument whether one or two were typed.
TEST_F(HashCommands, KeywordsIgnoreCaseButAreNeverAbbreviated) {
  struct Case {
    const char* typed;
    Lines said;
  } cases[] = {
      {"#TrigOn", {"Triggers Enabled."}},
      {"#  ECHO   two  blanks  ", {"two  blanks"}},
      {"# echo x", {"x"}},
      {"#TRIGO", {"Command TRIGO  not supported."}},
      {"#tri", {"Command tri  not supported."}},
      {"#Foo  Bar ", {"Command Foo  Bar not supported."}},
      {"#", {"Command   not supported."}},
  };
  for (const Case& c : cases) {
    const std::size_t before = Messages(session).size();
    Type(c.typed);
    EXPECT_EQ(SaidSince(before), c.said) << c.typed;
  }
  // A keyword the client does not know is answered by the client and never passed on, so a
  // mistyped command does not reach the game.
  EXPECT_EQ(ReceivedBeforeMarker(), "");
}

TEST_F(HashCommands, IfAwayHandsItsCommandOnWithoutLookingAtItAgain) {
  Type("#away");
  // The typed line is cut at ";" into three commands. In the last, "@@" stands for a plain "@",
  // and the "@0" that results must not then be taken for a word reference.
  Type("#ifaway #trigoff;#ifaway;#ifaway kill @@0");
  // "#trigoff" goes out as text, the bare #ifaway sends an empty line, and "@0" arrives
  // unreplaced.
  EXPECT_EQ(ReceivedBeforeMarker(), "#trigoff\r\n\r\nkill @0\r\n");
  EXPECT_TRUE(session.state.triggers.triggersEnabled);
  // An alias that expands to a hash command is the player's own and runs.
  Type("/off");
  EXPECT_FALSE(session.state.triggers.triggersEnabled);
}

TEST_F(HashCommands, ListingsShowEachKeyOfTheirSection) {
  Type("#list;#vlist");
  // The entries are stored as another kind of line than the headings, which is why the table rows
  // for these commands list only the headings.
  EXPECT_EQ(test::LinesOfKind(session, kKeldaNoPrefix),
            (Lines{"[ca] = cast $1 at $2", "[k] = kill $1", "[off] = #trigoff", "[greeting] = Well met"}));
  EXPECT_EQ(Messages(session),
            (Lines{"Current Aliases:", "End of List.", "User Defined Variables:", "End of List."}));

  // The null value takes "greeting" out of [Variables], leaving nothing to list: the heading and
  // the end line are still said.
  ConnectedProgram bare("Welcome\r\n", IniWith("Variables", "greeting", nullptr, DefaultIni()));
  bare.Type("#vlist");
  EXPECT_EQ(Messages(*bare.session), (Lines{"User Defined Variables:", "End of List."}));
  EXPECT_TRUE(test::LinesOfKind(*bare.session, kKeldaNoPrefix).empty());
}

TEST_F(HashCommands, TypeShowsTheFieldsOfAFileAndOnlyRegularFiles) {
  // Longer than the 1024 characters that a shown field is cut to.
  const std::string longLine(1500, 'x');
  program().Write("show.txt", "a, b\r\n\"c, d\" and\r\n\r\n" + longLine + "\r\n");
  Type("#type show.txt");
  // The blank after a comma is dropped, quotes keep "c, d" in one field, the text after the
  // closing quote is left out, and the empty line shows nothing.
  EXPECT_EQ(test::LinesOfKind(session, kKeldaNoPrefix), (Lines{"a", "b", "c, d", std::string(1024, 'x')}));
  EXPECT_EQ(Messages(session), (Lines{"SHOW.TXT:", "EOF(SHOW.TXT)"}));

  // Something that can never be read to its end counts as no file at all.
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  std::filesystem::create_directory("folder");
  // Opening a pipe for reading normally blocks until a writer comes, so a plain open would hang
  // this test instead of failing it.
  Type("#type pipe;#type folder;#type");
  EXPECT_EQ(Messages(session), (Lines{"SHOW.TXT:", "EOF(SHOW.TXT)", "File not found pipe",
                                      "File not found folder", "File not found "}));
}

TEST_F(HashCommands, WriteAndAppendTellHowTheWriteWent) {
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  std::filesystem::create_directory("folder");
  // The byte count covers the data without the line end: " two  blanks" is 12, its leading blank
  // included, because only one blank parts the name from the data. Each failure gives its own
  // error number, and the pipe, which nobody reads, must fail at once and not block.
  struct Case {
    const char* typed;
    const char* said;
  } cases[] = {
      {"#write f.txt  two  blanks", "12 bytes written to file f.txt "},
      {"#append f.txt !", "1 bytes written to file f.txt "},
      {"#append nofolder/f.txt data", "Error #2 occurred while doing nofolder/f.txt  data"},
      {"#write pipe data", "Error #6 occurred while doing pipe  data"},
      {"#append folder data", "Error #21 occurred while doing folder  data"},
  };
  for (const Case& c : cases) {
    const std::size_t before = Messages(session).size();
    Type(c.typed);
    EXPECT_EQ(SaidSince(before), Lines{c.said}) << c.typed;
  }
  EXPECT_EQ(FileText("f.txt"), " two  blanks\r\n!\r\n");
  // The failed append must not have made the folder that its name lacks.
  EXPECT_FALSE(std::filesystem::exists("nofolder"));
}

TEST_F(HashCommands, WriteAndAppendNeverTouchTheSettingsFile) {
  // A link with an unrelated name, so comparing the typed name with "kelda.ini" is not enough to
  // pass.
  std::filesystem::create_symlink("kelda.ini", "settings.lnk");
  const std::string settings = program().Ini();
  for (const char* name : {"kelda.ini", "./kelda.ini", "settings.lnk"}) {
    const std::size_t before = Messages(session).size();
    Type(std::string("#write ") + name + " [Evil]");
    Type(std::string("#append ") + name + " [Evil]");
    // The refusal repeats the name as typed but gives the settings file its own name, so the
    // player can see why "settings.lnk" is refused.
    const std::string refused = std::string("Nothing written: ") + name + " is the settings file kelda.ini.";
    EXPECT_EQ(SaidSince(before), (Lines{refused, refused})) << name;
  }
  EXPECT_EQ(program().Ini(), settings);
}

// Start-up finds the settings file whatever the case of its name. On a file system that tells case
// apart, "kelda.ini" beside "Kelda.ini" would be a second file that start-up might take, so each
// spelling of it is refused even though no such file exists.
TEST(WriteAndAppend, NeverWriteANameThatStartUpWouldTakeForTheSettingsFile) {
  test::TestProgram program("", false);
  program.Write("Kelda.ini", DefaultIni());
  Session& session = program.Start();
  std::filesystem::create_directory("sub");
  // Links that lead to no file yet: writing through one would make it.
  std::filesystem::create_symlink("kelda.ini", "dangling.lnk");
  // A link to a link: following only one step would end at "dangling.lnk", which looks harmless.
  std::filesystem::create_symlink("dangling.lnk", "twice.lnk");
  std::filesystem::create_symlink(program.folder + "/KELDA.INI", "absolute.lnk");
  // A relative target counts from the folder that holds the link, so this leads to kelda.ini
  // beside the real settings file and not to one in "sub".
  std::filesystem::create_symlink("../kelda.ini", "sub/up.lnk");
  const std::string settings = program.Read("Kelda.ini");
  const Lines names = {"kelda.ini",    "KELDA.INI", "./kElDa.iNi",  "sub/../kelda.ini", program.folder + "/KELDA.ini",
                       "dangling.lnk", "twice.lnk", "absolute.lnk", "sub/up.lnk"};
  for (const std::string& name : names) {
    for (const char* command : {"#write ", "#append "}) {
      // Built anew for each command, since ProcessCommand takes the string by reference and may
      // use it up.
      std::string typed = command + name + " [Evil]";
      ProcessCommand(session, typed);
      EXPECT_EQ(Messages(session).back(), "Nothing written: " + name + " is the settings file kelda.ini.") << typed;
    }
  }
  // Start-up never looks for it there.
  std::string typed = "#write sub/kelda.ini fine";
  ProcessCommand(session, typed);
  EXPECT_EQ(Messages(session).back(), "4 bytes written to file sub/kelda.ini ");
  // Any other link to nothing yet makes the file it names.
  std::filesystem::create_symlink("notes.txt", "notes.lnk");
  typed = "#append notes.lnk noted";
  ProcessCommand(session, typed);
  EXPECT_EQ(Messages(session).back(), "5 bytes written to file notes.lnk ");
  EXPECT_EQ(program.Read("notes.txt"), "noted\r\n");

  // Start-up would still pick the same file, with its text unchanged.
  EXPECT_EQ(FindSettingsFile(program.folder), "Kelda.ini");
  EXPECT_EQ(program.Read("Kelda.ini"), settings);
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(program.folder)) {
    entries.push_back(entry.path().filename().string());
  }
  std::sort(entries.begin(), entries.end());
  // The full list of names shows that no refused write left a file behind, such as a kelda.ini
  // made through a link. It is sorted because a directory is read in no fixed order; "K" comes
  // before the small letters.
  EXPECT_EQ(entries, (Lines{"Kelda.ini", "absolute.lnk", "dangling.lnk", "notes.lnk", "notes.txt", "sub", "twice.lnk"}));
}

TEST_F(HashCommands, VarStoresAValueThatReadsBackAsTyped) {
  // Values with a closed pair of quotes, two pairs and a single open quote, as a settings reader
  // that strips quotes would change some of them.
  for (const char* value : {"\"quoted\"", "'single'", "\"a\" and \"b\"", "\"open", "plain text"}) {
    Type(std::string("#var said ") + value);
    EXPECT_EQ(ReadSetting(session.settings, "Variables", "said"), value);
    Type("say @said");
    // Checked a second time through "@said", so the value must also reach the game with its
    // quotes.
    EXPECT_EQ(ReceivedBeforeMarker(), std::string("say ") + value + "\r\n");
  }
  EXPECT_TRUE(Messages(session).empty());
}

// The seconds are turned into whole milliseconds and held between 0 and 32767: 0.0025 is 2.5 ms
// and waits 2, 40 would be 40000 and waits 32767, -2 waits 0. Only a value that had to be held
// back gets the extra message; "x" counts as 0 without one.
TEST_F(HashCommands, PauseWaitsItsTimeHeldTo16BitMilliseconds) {
  struct Case {
    const char* argument;
    int waited;
    Lines said;
  } cases[] = {
      {"1.5", 1500, {"Pausing for 1.5 seconds", "Pause Over"}},
      {"x", 0, {"Pausing for x seconds", "Pause Over"}},
      {"0.0025", 2, {"Pausing for 0.0025 seconds", "Pause Over"}},
      {"32.767", 32767, {"Pausing for 32.767 seconds", "Pause Over"}},
      {"40", 32767,
       {"Pausing for 40 seconds", "A pause lasts from 0 to 32.767 seconds: pausing for 32.767 seconds",
        "Pause Over"}},
      {"-2", 0,
       {"Pausing for -2 seconds", "A pause lasts from 0 to 32.767 seconds: pausing for 0 seconds", "Pause Over"}},
  };
  for (const Case& c : cases) {
    const std::size_t before = Messages(session).size();
    std::string command = std::string("#pause ") + c.argument;
    ProcessCommand(session, command);
    // The pause waits on a timer of its length, with nothing held up.
    EXPECT_EQ(session.runs->Waiting(), c.waited) << c.argument;
    // Ending the wait by hand spares the test more than a minute of real pauses.
    session.runs->EndWait();  // as its timer does
    EXPECT_EQ(session.runs->Waiting(), -1) << c.argument;
    EXPECT_EQ(SaidSince(before), c.said) << c.argument;
  }
}

TEST_F(HashCommands, WhileAPauseWaitsTheGameAndTheTimersGoOn) {
  // Set before the command is typed: it fires from the event loop, which has to go on turning
  // while the pause waits.
  QTimer::singleShot(100, [this] { connected.server.Send("news during the pause\r\n"); });
  Type("#pause 0.9");
  ASSERT_TRUE(connected.WaitForPauses());
  Lines shown = connected.Lines();
  auto news = std::find_if(shown.begin(), shown.end(),
                           [](const std::string& line) { return line.find("news during") != std::string::npos; });
  auto over = std::find_if(shown.begin(), shown.end(),
                           [](const std::string& line) { return line.find("Pause Over") != std::string::npos; });
  // The line must have been found before its place means anything; only then is it compared with
  // the end of the pause.
  ASSERT_NE(news, shown.end());
  EXPECT_LT(news, over);
}

// During #pause 2, in the real program, the game's lines are shown, the
// timed action runs and a function key typed goes out, each as it comes;
// only the rest of the line that paused waits, and it goes out when the two
// seconds are over.
TEST_F(HashCommands, DuringAPauseTheGameTheTimerAndTheKeysGoOn) {
  WriteSetting(session.settings, section::kFunctionKeys, "F2", "say key");
  WriteSetting(session.settings, section::kFunctionKeys, "F3", "say minute");
  // Key 3 makes the timed action run what is stored for F3, so "say minute" can be told from the
  // "say key" of the typed F2.
  session.state.timedAction.timedActionKey = 3;
  session.MinuteTimer->setInterval(300);  // a minute, made short
  SetTimedAction(session, true);
  CommandLineBox* box = WindowsOf(session).terminalWindow->commandBox;
  QTimer::singleShot(200, [this] { connected.server.Send("news during the pause\r\n"); });
  QTimer::singleShot(700, [box] { QTest::keyClick(box, Qt::Key_F2); });
  // The searches below take the first match, so nothing sent earlier may be left in what was
  // received.
  connected.server.ClearReceived();
  QElapsedTimer waited;
  waited.start();
  Type("#pause 2;say after");
  ASSERT_TRUE(connected.WaitForServer("say after\r\n"));
  // Ten milliseconds short of two seconds, leaving room for a timer that fires slightly early.
  EXPECT_GE(waited.elapsed(), 1990) << "the pause waited its time";
  // Stopped before the results are read, so the shortened timer sends nothing more.
  SetTimedAction(session, false);

  const std::string received = connected.server.Received();
  const std::size_t after = received.find("say after\r\n");
  // A text that was never sent gives npos, the largest value there is, so this fails for a missing
  // command as well as for a late one.
  EXPECT_LT(received.find("say minute\r\n"), after) << received;
  EXPECT_LT(received.find("say key\r\n"), after) << received;
  Lines shown = connected.Lines();
  auto news = std::find(shown.begin(), shown.end(), "news during the pause");
  auto over = std::find_if(shown.begin(), shown.end(),
                           [](const std::string& line) { return line.find("Pause Over") != std::string::npos; });
  ASSERT_NE(news, shown.end());
  EXPECT_LT(news, over);
}

// A pause met while another waits (typed, or in a trigger's action) waits
// after it, each its own time, with the rest of its run; the first ends at
// its own time, and what came before the held pause went out at once.
TEST_F(HashCommands, APauseMetDuringAPauseWaitsAfterItAndNeverStretchesIt) {
  // The order in time: the outer pause starts at 0 and ends at 1000 ms, the typed line comes at
  // about 100 and the storm at about 150. Both of their pauses are met while the first still waits
  // and then run one after the other, 0.2 s and 0.1 s.
  program().Write("trigger.txt", "storm,\"#pause 0.1;say sheltered\"\r\n");
  WindowsOf(session).mainWindow->refreshTriggersAction->trigger();
  CommandLineBox* box = WindowsOf(session).terminalWindow->commandBox;
  QTimer::singleShot(100, [box] {
    // "say typed" stands before the pause and goes out at once; only what follows #pause 0.2 is
    // held.
    QTest::keyClicks(box, "say typed;#pause 0.2;say after typed");
    QTest::keyClick(box, Qt::Key_Return);
  });
  QTimer::singleShot(150, [this] { connected.server.Send("A storm breaks\r\n"); });
  const std::size_t before = Messages(session).size();
  connected.server.ClearReceived();
  Type("#pause 1;say outer");
  // The last command of the last held run, so once it arrives everything before it has been sent.
  ASSERT_TRUE(connected.WaitForServer("say sheltered\r\n"));
  EXPECT_EQ(connected.server.Received(), "say typed\r\nsay outer\r\nsay after typed\r\nsay sheltered\r\n");
  // A held pause is announced twice: when it is met, as coming after the one under way, and again
  // when its own time starts. Each "Pause Over" comes before the next pause begins.
  EXPECT_EQ(SaidSince(before), (Lines{
                                   "Pausing for 1 seconds",
                                   "Pausing for 0.2 seconds after the pause under way",
                                   "Pausing for 0.1 seconds after the pause under way",
                                   "Pause Over",
                                   "Pausing for 0.2 seconds",
                                   "Pause Over",
                                   "Pausing for 0.1 seconds",
                                   "Pause Over",
                               }));
}

// What a file played during a pause holds back runs later as the file would
// have run it: without line ends of its own, the last one ending its line.
TEST_F(HashCommands, AFileHeldBehindAPauseStillSendsItsCommandsAsAFileDoes) {
  // A bare "\r" ends each command in the file and is not sent, so the two commands reach the game
  // joined, as "lookget all".
  program().Write("f.txt", "#pause 0.1\rlook\rget all\r");
  program().Write("trigger.txt", "storm,#read f.txt\r\n");
  WindowsOf(session).mainWindow->refreshTriggersAction->trigger();
  QTimer::singleShot(100, [this] { connected.server.Send("A storm breaks\r\n"); });
  connected.server.ClearReceived();
  // Long enough for the trigger to play the file while this pause still waits, so the file's own
  // pause and all after it are held.
  Type("#pause 0.6");
  ASSERT_TRUE(connected.WaitForServer("lookget all"));
  // Its last command ends its line, as a file played at once ends it.
  EXPECT_EQ(ReceivedBeforeMarker(), "lookget all\r\n");
}

TEST_F(HashCommands, ShellStartsTheProgramItselfWithQuotedWords) {
  Type(R"(#shell "my viewer" "a file.txt" x;y $(rm) "" end)");
  ASSERT_EQ(desktop().started.size(), 1u);
  EXPECT_EQ(desktop().started[0].arguments, (Lines{"my viewer", "a file.txt", "x"}));
  // ";" cut the typed line: the rest became a command for the game.
  EXPECT_EQ(ReceivedBeforeMarker(), "y $(rm) \"\" end\r\n");

  // Handed straight to ProcessCommand, as Type would let a ";" cut the line; here the whole string
  // is one command.
  std::string command = R"(#shell prog $(rm -rf ~) "" 'a b')";
  desktop().startResult = 4194301;  // process ids of today do not fit 16 bits
  ProcessCommand(session, command);
  // No shell reads the words, so "$(rm" and "~)" stay plain text cut at blanks. Double quotes
  // group words, and an empty pair gives an empty argument; single quotes group nothing.
  EXPECT_EQ(desktop().started[1].arguments, (Lines{"prog", "$(rm", "-rf", "~)", "", "'a", "b'"}));
  EXPECT_EQ(desktop().started[1].showStyle, 1);
  // The message repeats the command as typed, quotes included, followed by the result the desktop
  // gave.
  EXPECT_EQ(Messages(session).back(), R"(prog $(rm -rf ~) "" 'a b' call returned 4194301)");

  desktop().startResult = 0;
  // The fraction is dropped: 4.5 starts the program with style 4.
  WriteSetting(session.settings, key::kRunStyle, "4.5");
  command = "#shell nothing-here";
  ProcessCommand(session, command);
  EXPECT_EQ(desktop().started[2].showStyle, 4);
  EXPECT_EQ(Messages(session).back(), "nothing-here call returned 0");

  command = "#shell";
  ProcessCommand(session, command);
  // A bare #shell must not reach the desktop at all, yet it reports 0 just like a program that
  // failed to start.
  EXPECT_EQ(desktop().started.size(), 3u) << "no program to start";
  EXPECT_EQ(Messages(session).back(), " call returned 0");
}

// Uses the real desktop, to show that it keeps to what the scripted one stands in for: a positive
// process id, or 0 when the program cannot be started.
TEST(QtDesktopStartProgram, GivesTheProcessIdOrZero) {
  QtDesktop desktop;
  EXPECT_GT(desktop.StartProgram({"/bin/true"}, 1), 0);
  EXPECT_EQ(desktop.StartProgram({"/no/such/program"}, 1), 0);
}

TEST_F(HashCommands, LinkDeadSaysSoAndEndsTheProgram) {
  std::string command = "#LinkDead";
  // The test program throws ProgramEnded where the real one would end, so the test can go on and
  // look at what was said before.
  EXPECT_THROW(ProcessCommand(session, command), test::ProgramEnded);
  EXPECT_EQ(Messages(session), Lines{"Going Linkdead as requested"});

  // A second client, since the first has already been through its end.
  ConnectedProgram fired;
  fired.program.Write("trigger.txt", "cue,#linkdead\r\n");
  WindowsOf(*fired.session).mainWindow->refreshTriggersAction->trigger();
  // Called directly and not through a line from the game: Qt does not support exceptions passing
  // through its event loop, so one thrown there could not be relied on to reach EXPECT_THROW.
  EXPECT_THROW(CheckTriggers(*fired.session, "cue"), test::ProgramEnded);
  EXPECT_EQ(Messages(*fired.session), Lines{"Going Linkdead as requested"});
}

TEST_F(HashCommands, GameTextNeverBecomesAClientCommand) {
  // Both actions build their first word from game text: "@0 @1" from the words of the line, "%tg"
  // from the target. For "#shell xterm shouts" the first gives "#shell xterm".
  program().Write("trigger.txt", "shouts,@0 @1\r\nwhispers,%tg out.txt pwned\r\n");
  WindowsOf(session).mainWindow->refreshTriggersAction->trigger();
  connected.server.Send("#shell xterm shouts\r\n#linkdead shouts\r\n");
  ASSERT_TRUE(connected.WaitForServer("#linkdead shouts\r\n"));
  // The target, picked from a game line, begins with the command character.
  connected.server.Send("#write is here.\r\n");
  // The game line "#write is here." has to be picked up as the target before it is locked, or
  // "%tg" below would stand for something else.
  ASSERT_TRUE(test::PumpUntil([&] { return TargetCaption(WindowsOf(session).mainWindow->AutoTarget) == "#write"; }));
  SelectAutoTarget(session, true);
  connected.server.Send("someone whispers\r\n");
  ASSERT_TRUE(connected.WaitForServer("pwned\r\n"));

  // All three go out as plain text for the game; the checks below show that none of them also ran
  // in the client.
  EXPECT_EQ(ReceivedBeforeMarker(), "#shell xterm\r\n#linkdead shouts\r\n#write out.txt pwned\r\n");
  EXPECT_TRUE(desktop().started.empty());
  EXPECT_FALSE(std::filesystem::exists("out.txt"));
  EXPECT_TRUE(Messages(session).empty());
}

}  // namespace
}  // namespace kelda
