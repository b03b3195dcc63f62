// The kelda.ini that ships with the program, read as the program reads it: a
// session started with it, its windows open. Nothing in it is said twice
// (the store would read only the first), and every key it holds takes
// effect: each has a row below, with its shipped value and what the program
// then does, checked on the session.
//
// A key added to config/kelda.ini needs a row here, in its section's place.

#include <gtest/gtest.h>

#include <QJsonObject>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "session/Session.h"
#include "flow/Automation.h"
#include "flow/Incoming.h"
#include "flow/Startup.h"
#include "automation/Health.h"
#include "automation/Rescue.h"
#include "automation/TriggerStore.h"
#include "automation/Triggers.h"
#include "command/Alias.h"
#include "command/CommandLine.h"
#include "command/Dispatch.h"
#include "command/WordRefs.h"
#include "command/Replay.h"
#include "net/Connect.h"
#include "net/Reconnect.h"
#include "net/TelnetEngine.h"
#include "net/TelnetSession.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "speech/Speech.h"
#include "support/CoreProgram.h"
#include "support/TestProgram.h"
#include "terminal/Find.h"
#include "terminal/SurfaceRuns.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalOptions.h"
#include "ui/Accessibility.h"
#include "ui/Windows.h"
#include "ui/dialogs/HistoryWindow.h"

namespace kelda {
namespace {

// The session started with the shipped file, and a trigger whose action is
// written in mixed case.
struct Shipped {
  // Members are initialised in the order they stand here: the program gets the shipped text, then
  // the trigger file is written, then the session starts. Reordering them changes what start-up
  // finds.
  test::TestProgram program{test::ShippedIni()};
  // The comma expression writes the file and then yields true; the bool itself is read nowhere and
  // only gives the write a place before Start. The quotes round the action keep its own comma from
  // being taken as the separator after "hits you".
  const bool triggers = (program.Write("trigger.txt", "hits you,\"say Ouch, that hurt!\"\r\n"), true);
  // Refers to the session that the program member hands out, so it is good only as long as this
  // struct lives.
  Session& session = program.Start();

  // The terminal's last line, the program's own mark left out.
  std::string LastMessage() const {
    // The range is half open: first is the oldest line's number and end is one past the newest, so
    // equal ends mean an empty terminal and end - 1 is the last line.
    const SearchedLines lines = session.terminal->Lines();
    if (lines.end == lines.first) return {};
    std::string last(lines.text(lines.end - 1));
    const std::string mark = "KELDA:-";
    // rfind with position 0 tests for a prefix only, so a mark further along in the line would
    // stay. "KELDA:-lua 42" gives "lua 42", and a line without the mark comes back whole.
    return last.rfind(mark, 0) == 0 ? last.substr(mark.size()) : last;
  }
  // What a command list does while no game is connected: it says so.
  void ExpectSent(const std::string& command) const {
    // Looks at the last line only, so the command under test must be the last thing to have
    // printed. It also relies on the session counting as not connected, which is why a check that
    // pretends a connection has to take it back.
    EXPECT_EQ(LastMessage(), "Not sent, there is no connection: " + command);
  }
  const SurfaceFont& Font() const { return session.surface->Font(); }
  // Read from the settings anew at each call, so this tells what the stored keys mean as options,
  // not what the terminal happens to be using.
  TerminalOptions Options() { return ReadTerminalOptions(session.settings); }
  // Likewise worked out from the session at the moment of the call; the rows for single telnet
  // options need no running engine for it.
  TelnetSettings Telnet() { return ReadTelnetSettings(session); }
};

using Check = std::function<void(Shipped&)>;

// One row ties a key to its behaviour. The first test compares value with the file's text, the
// second compares it with what the store returns and then runs check; effect is only shown when
// something fails.
struct ShippedKey {
  const char* section;
  const char* key;
  const char* value;   // as config/kelda.ini has it
  const char* effect;  // what the program then does
  // Gets the one session that all rows share, so what a check changes is still there for the rows
  // after it. A check that alters a switch, a connection flag or the screen reader puts it back
  // before it returns.
  Check check;
};

// The offered server and its box, through File > Connect (cancelled).
void OffersTheSavedServer(Shipped& s) {
  // The answer must be queued before the command runs, since the box is answered from this list
  // while ConnectCommand is at work. Cancelling keeps the session unconnected for the later rows.
  s.program.desktop.inputAnswers = {test::ScriptedDesktop::kCancel};
  ConnectCommand(s.session);
  // back() on an empty list is undefined, so this has to stop the check. ASSERT returns from this
  // function alone; the remaining rows still run.
  ASSERT_FALSE(s.program.desktop.inputs.empty());
  // A single prompt asking for host and port together is what ServerBox=1 shows as.
  EXPECT_EQ(s.program.desktop.inputs.back().prompt, "Server (host:port)");
  EXPECT_EQ(s.program.desktop.inputs.back().offered, "127.0.0.1:4000");
}

// A prompt read by the gauges: HP low and red (whether reversed or not), MP
// green, CR full and, reversed, red.
void ReadsThePrompt(Shipped& s) {
  // One prompt serves all ten [Health] rows. With the shipped maxima it stands for 5 of 100, 70 of
  // 100 and 50 of 50, and the single blank after each label is what Spacing=1 expects.
  ParseHealth(s.session, "HP: 5 MP: 70 CR: 50 >");
  const HealthState& health = s.session.state.health;
  EXPECT_EQ(health.Of(Gauge::Hits).value, 5);
  EXPECT_EQ(health.Of(Gauge::Hits).colour, kGaugeRed);
  EXPECT_EQ(health.Of(Gauge::Mana).value, 70);
  EXPECT_EQ(health.Of(Gauge::Mana).colour, kGaugeGreen);
  EXPECT_EQ(health.Of(Gauge::Carry).value, 50);
  // CR is at its maximum, 50 of 50, and red, while MP at 70 of 100 is green: that difference is
  // RightReverse=1 at work.
  EXPECT_EQ(health.Of(Gauge::Carry).colour, kGaugeRed);
}

// Char.Vitals fills the HP and MP gauges and their maxima; CR reads no field.
void ReadsCharVitals(Shipped& s) {
  StartTelnet(s.session);
  HealthState& health = s.session.state.health;
  // The [Health] rows run earlier on this same session and leave 50 in the CR gauge. Without this
  // reset the last expectation would fail on that old value, though no field had fed the gauge.
  health.Of(Gauge::Carry).value.reset();
  // The numbers differ from what the prompt check left (HP 5, MP 70, maxima of 100), so finding
  // them in the gauges proves that this message was read.
  ReadGmcpVitals(s.session, QJsonObject{{"hp", 70}, {"maxhp", 140}, {"mp", 20}, {"maxmp", 40}});
  EXPECT_EQ(health.Of(Gauge::Hits).value, 70);
  EXPECT_EQ(health.healthLeftMax, 140);
  EXPECT_EQ(health.Of(Gauge::Mana).value, 20);
  EXPECT_EQ(health.healthCenterMax, 40);
  // The value is optional, and empty is not the same as zero: a gauge that was fed a 0 would fail
  // here.
  EXPECT_FALSE(health.Of(Gauge::Carry).value.has_value());
}

// The rescue, armed, lets 31 hit points pass and fires at 30.
void Rescues(Shipped& s) {
  ArmRescue(s.session);
  // Taken after arming, so that anything arming may print is not counted against the step at 31.
  const std::uint64_t lines = s.session.terminal->Lines().end;
  // One above the level: the line count must stay as it was, which shows that nothing was said,
  // let alone sent.
  RescueStep(s.session, 31);
  EXPECT_EQ(s.session.terminal->Lines().end, lines);
  // The level itself counts as critical: 30 against CriticalLevel=30 fires. The message names the
  // action, so this one line also covers the CriticalAction row.
  RescueStep(s.session, 30);
  EXPECT_EQ(s.LastMessage(), "Emergency! - rest activated!");
  // Reached even when an expectation above fails, since EXPECT does not return. Two rows run this
  // check, and later ones should not find the rescue armed.
  DisarmRescue(s.session);
}

// Builds a check for one function key. The closure keeps its own copies of both arguments, because
// it is called long after this function has returned. `sent` is the command after expansion, not
// always the file's text: the F3 row holds "kill %tg" and expects "kill man".
Check FunctionKey(int number, std::string sent) {
  return [number, sent](Shipped& s) {
    // Qt numbers its function keys in sequence, so number 3 gives Key_F1 + 2, which is Key_F3.
    // Numbers count from 1.
    CommandLineKeyDown(s.session, Qt::Key_F1 + number - 1);
    s.ExpectSent(sent);
  };
}

// Builds a check for one keypad key. With Num Lock off Qt reports the keypad's digits as
// navigation keys, so the rows pass Key_Up for KP8 and Key_Clear for KP5; plus and minus keep
// their own codes.
Check KeypadKey(int qtKey, std::string sent) {
  return [qtKey, sent](Shipped& s) {
    // The result says whether the keypad binding took the key, and is checked apart from what was
    // sent: false would leave the key to be typed as text.
    EXPECT_TRUE(KeypadKeyDown(s.session, qtKey));
    s.ExpectSent(sent);
  };
}

// The keypad's 8 with Num Lock on walks while a screen reader runs, and
// types its digit otherwise.
void NumLockWalksWithAScreenReader(Shipped& s) {
  // With Num Lock on the key arrives as the digit, Key_8 and not Key_Up. This first half needs the
  // screen reader to be off, as the other checks leave it.
  EXPECT_FALSE(KeypadKeyDown(s.session, Qt::Key_8));
  s.program.speaker.screenReader = true;
  EXPECT_TRUE(KeypadKeyDown(s.session, Qt::Key_8));
  s.ExpectSent("north");
  // Put back for the rows that follow: the speech check begins with a line that must go unheard.
  s.program.speaker.screenReader = false;
}

// The game's lines are spoken while a screen reader runs, and not otherwise.
void SpeaksWithAScreenReader(Shipped& s) {
  test::FakeSpeaker& speaker = s.program.speaker;
  Narrator& narrator = s.session.speech->narrator;
  // Earlier rows have printed lines that may still be waiting in the narrator. The batch is ended
  // and the speech finished before the record is emptied, so that whatever these two calls add to
  // the record goes with it.
  narrator.EndBatch();
  speaker.DoneWithAll();
  speaker.said.clear();
  ProcessIncoming(s.session, {"Nobody hears this."});
  // Ends the batch while the screen reader is still off. Otherwise the first line could share a
  // batch with the second and be judged with the reader on.
  narrator.EndBatch();
  speaker.screenReader = true;
  ProcessIncoming(s.session, {"The orc waits."});
  narrator.EndBatch();
  // Lets the fake speaker finish, so that no speech is left under way for a later check, and so
  // that the record is complete when it is compared.
  speaker.DoneWithAll();
  speaker.screenReader = false;
  // The whole list is compared, so this proves both halves: the second line was spoken, and the
  // first was not.
  EXPECT_EQ(speaker.said, (std::vector<std::string>{"The orc waits."}));
}

// Builds a check for one watched phrase. The slot is the number in the key's name and is used as
// the index unchanged, so Watch1 is watchList[1].
Check WatchPhrase(int slot, std::string phrase) {
  return [slot, phrase](Shipped& s) { EXPECT_EQ(s.session.state.targets.watchList[slot], phrase); };
}

// Every key of config/kelda.ini, section by section, in the file's order.
const std::vector<ShippedKey>& ShippedKeys() {
  // Built at the first call and kept until the program ends, so both tests can hold references
  // into it. The rows run in this order on one session, and some lean on it: the GMCP check, for
  // one, clears what the [Health] rows left.
  static const std::vector<ShippedKey> keys = {
      {"Mud", "Mudname", "127.0.0.1", "File > Connect offers it", OffersTheSavedServer},
      {"Mud", "Port", "4000", "with this port", OffersTheSavedServer},
      {"Mud", "TLS", "0", "in plain text (no tls://)", OffersTheSavedServer},

      {"Connection", "ServerBox", "1", "File > Connect asks in one box, host:port", OffersTheSavedServer},
      {"Connection", "StayOpen", "1", "a failed connect or send leaves the program open",
       [](Shipped& s) { EXPECT_TRUE(StaysOpen(s.session)); }},
      {"Connection", "AutoReconnect", "10", "a dropped game is connected again after 10 s",
       [](Shipped& s) {
         // Set by hand, since no game was ever connected here, and the notice below has to name a
         // server.
         s.session.state.connection.lastServer = "127.0.0.1:4000";
         ReconnectLater(s.session);
         EXPECT_EQ(s.LastMessage(), "Connecting again to 127.0.0.1:4000 in 10 s (Escape stops it).");
         // Calls off the attempt that was just scheduled, so that it does not start while later
         // rows are being checked.
         StopReconnecting(s.session);
       }},
      {"Connection", "AskOnClose", "1", "the close box asks first while a game is connected",
       [](Shipped& s) {
         // Only the flag is set; there is no connection behind it. It is what makes the close box
         // ask.
         s.session.state.connection.connected = true;
         s.program.desktop.messageAnswers = {MessageAnswer::No};
         EXPECT_FALSE(MayCloseMainWindow(s.session));
         // Cleared straight after the call, since many later rows expect the text that is printed
         // when there is no connection.
         s.session.state.connection.connected = false;
         EXPECT_EQ(s.program.desktop.messages.back().text, "Are you sure you want to leave?");
       }},
      {"Connection", "GatherSends", "1", "the commands a batch sends go out together",
       [](Shipped& s) { EXPECT_TRUE(GatheredSends(s.session).Gathering()); }},
      {"Connection", "AskAtStart", "1", "started without a server, the server box opens while there is no world",
       [](Shipped& s) {
         // Takes the first box, not the last: the rows above opened more of them through File >
         // Connect, and only the one from start-up was opened before any check ran.
         ASSERT_FALSE(s.program.desktop.inputs.empty());
         EXPECT_EQ(s.program.desktop.inputs.front().prompt, "Server (host:port)");
       }},

      {"Switches", "EnableTriggers", "1", "the TRIGGERS switch starts on",
       [](Shipped& s) { EXPECT_TRUE(s.session.state.triggers.triggersEnabled); }},
      {"Switches", "EchoSends", "1", "the ECHO SENDS switch starts on",
       [](Shipped& s) { EXPECT_TRUE(s.session.state.connection.echoSends); }},
      {"Switches", "Logging", "0", "the LOGGING switch starts off",
       [](Shipped& s) { EXPECT_FALSE(s.session.state.log.loggingEnabled); }},
      {"Switches", "AlternateCRHandling", "0", "line ends are read as they come",
       [](Shipped& s) { EXPECT_FALSE(s.session.state.receive.alternateCr); }},

      {"Logging", "LogFileName", "log.txt", "the log is log.txt",
       [](Shipped& s) { EXPECT_EQ(s.session.state.log.logFileName, "log.txt"); }},
      {"Logging", "Format", "Plain", "the log holds the text without sequences",
       [](Shipped& s) { EXPECT_EQ(s.session.state.rules.logFormat, LogFormat::Plain); }},
      {"Logging", "Commands", "1", "sent commands are logged",
       [](Shipped& s) { EXPECT_TRUE(s.session.state.rules.logCommands); }},
      {"Logging", "Timestamps", "1", "each logged line has its time",
       [](Shipped& s) { EXPECT_TRUE(s.session.state.rules.logTimestamps); }},
      {"Logging", "KeepOpen", "1", "the log is kept open between records",
       [](Shipped& s) { EXPECT_TRUE(s.session.state.rules.logKeepOpen); }},
      {"Logging", "Gagged", "1", "a gagged line is logged all the same",
       [](Shipped& s) { EXPECT_TRUE(s.session.state.rules.logGagged); }},

      {"Display", "FontName", "DejaVu Sans Mono", "the terminal's font",
       [](Shipped& s) { EXPECT_EQ(s.Font().name, "DejaVu Sans Mono"); }},
      {"Display", "FontSize", "9.75", "its size", [](Shipped& s) { EXPECT_EQ(s.Font().size, 9.75); }},
      {"Display", "FontItalic", "False", "upright", [](Shipped& s) { EXPECT_FALSE(s.Font().italic); }},
      {"Display", "FontBold", "True", "bold", [](Shipped& s) { EXPECT_TRUE(s.Font().bold); }},
      {"Display", "FontUnderline", "False", "not underlined", [](Shipped& s) { EXPECT_FALSE(s.Font().underline); }},
      {"Display", "FontStrikethru", "False", "not struck through",
       [](Shipped& s) { EXPECT_FALSE(s.Font().strikethru); }},
      {"Display", "LinesPerScreen", "23", "the line count the terminal starts from",
       [](Shipped& s) { EXPECT_EQ(ReadSetting(s.session.settings, key::kLinesPerScreenRead), "23"); }},
      {"Display", "ANSIHandling", "1", "colour sequences are drawn",
       [](Shipped& s) { EXPECT_EQ(s.session.state.display.ansiHandling, 1); }},
      {"Display", "ColourMode", "Full", "the full-colour terminal",
       [](Shipped& s) { EXPECT_TRUE(s.session.terminal->FullColour()); }},
      {"Display", "Wrap", "1", "long lines wrap", [](Shipped& s) { EXPECT_TRUE(s.Options().wrap); }},
      {"Display", "FollowWindow", "1", "the terminal fills the window",
       [](Shipped& s) { EXPECT_TRUE(s.Options().followWindow); }},
      {"Display", "Scrollback", "20000", "20000 lines kept",
       [](Shipped& s) { EXPECT_EQ(s.Options().scrollback, 20000u); }},
      {"Display", "Encoding", "Auto", "UTF-8 where a line is UTF-8",
       [](Shipped& s) { EXPECT_EQ(s.Options().encoding, EncodingSetting::Auto); }},
      {"Display", "ActionsAfterLine", "1", "a line shows before its trigger's actions",
       [](Shipped& s) { EXPECT_TRUE(s.session.state.rules.actionsAfterLine); }},
      {"Display", "MessageColours", "1", "errors, notices and the player's echo each in a colour of their own",
       [](Shipped& s) { EXPECT_TRUE(s.Options().messageColours); }},
      {"Display", "ShowHistory", "1", "the Command History panel is wanted",
       [](Shipped& s) { EXPECT_TRUE(test::WindowsOf(s.session).history->Wanted()); }},
      {"Display", "Captions", "Words", "captions in words",
       [](Shipped& s) { EXPECT_TRUE(s.session.state.desktop.captionsInWords); }},
      {"Display", "BoxTitle", "KELDA Master", "the message boxes' title",
       [](Shipped& s) { EXPECT_EQ(s.session.state.appTitle, "KELDA Master"); }},
      {"Display", "PrimarySelection", "1", "a selection sets the primary selection",
       [](Shipped& s) { EXPECT_TRUE(s.session.state.desktop.primarySelection); }},
      {"Display", "HelpWindow", "1", "help in a window of the program",
       [](Shipped& s) { EXPECT_TRUE(s.session.state.desktop.helpWindow); }},

      {"Commands", "subchar", "#", "# starts a hash command",
       [](Shipped& s) { EXPECT_EQ(s.session.state.commandLine.commandChar, "#"); }},
      {"Commands", "KeepUndefined", "1", "a reference to nothing goes out as typed",
       [](Shipped& s) { EXPECT_EQ(ExpandWordRefs(s.session, "@emit hi"), "@emit hi"); }},
      {"Commands", "Escape", "\\", "\\ makes a ; plain text",
       [](Shipped& s) { EXPECT_EQ(s.session.state.rules.escapeChar, "\\"); }},
      {"Commands", "Recall", "500", "Up recalls 500 lines and stops at the oldest",
       [](Shipped& s) {
         // Recall=500 makes 501 slots: recalled lines count from index 1, where the password check
         // below finds the newest one, so slot 0 comes on top of the 500.
         EXPECT_EQ(s.session.state.commandLine.recallBuffer.size(), 501u);
         EXPECT_TRUE(s.session.state.commandLine.recallStopsAtOldest);
       }},
      {"Commands", "SayAliasDefined", "1", "/gg say good game says the alias back",
       [](Shipped& s) {
         // gg is not an alias yet, so the line defines one: gg is the name and the rest its text.
         // A name that is already defined expands instead, as the /ca and /k rows show.
         std::string command = "/gg say good game";
         ProcessCommand(s.session, command);
         EXPECT_EQ(s.LastMessage(), "Alias gg defined: say good game");
       }},
      {"Commands", "HideConnectPassword", "1", "connect NAME PASSWORD typed with no world keeps its password out",
       [](Shipped& s) {
         // Goes in through the command line and not straight to the dispatcher, because the recall
         // list is part of what is checked.
         test::WindowsOf(s.session).SetCommandLine("connect Nell lantern7");
         SubmitCommandLine(s.session);
         // The newest line sits at index 1. The name stays readable and only the password is
         // masked, here as well as in the terminal's line below.
         EXPECT_EQ(s.session.state.commandLine.recallBuffer[1], "connect Nell ********");
         EXPECT_EQ(s.LastMessage(), "Not sent, there is no connection: connect Nell ********");
       }},

      {"Alias", "char", "/", "/ starts an alias",
       [](Shipped& s) { EXPECT_EQ(s.session.state.commandLine.aliasChar, "/"); }},
      {"Alias", "subchar", "$", "$1 is an alias's first parameter",
       [](Shipped& s) { EXPECT_EQ(s.session.state.commandLine.aliasSubChar, "$"); }},
      {"Incoming", "subchar", "@", "@1 is a word of the last game line",
       [](Shipped& s) { EXPECT_EQ(s.session.state.commandLine.incomingSubChar, "@"); }},
      {"SpeedWalk", "char", ".", ". starts a speedwalk",
       [](Shipped& s) { EXPECT_EQ(s.session.state.commandLine.speedwalkChar, "."); }},

      {"Targetting", "SubChar", "%tg", "%tg is the target in a command",
       [](Shipped& s) { EXPECT_EQ(s.session.state.targets.targetSubChar, "%tg"); }},
      {"Targetting", "Watch1", "is here.", "a watched phrase", WatchPhrase(1, "is here.")},
      {"Targetting", "Watch2", "arrives from the", "a watched phrase", WatchPhrase(2, "arrives from the")},
      {"Targetting", "Watch3", "attacks you", "a watched phrase", WatchPhrase(3, "attacks you")},

      {"Health", "LeftTrigger", "HP:", "HP: feeds the HP gauge", ReadsThePrompt},
      {"Health", "LeftMax", "100", "of 100", ReadsThePrompt},
      {"Health", "LeftReverse", "0", "read, and without effect", ReadsThePrompt},
      {"Health", "CenterTrigger", "MP:", "MP: feeds the MP gauge", ReadsThePrompt},
      {"Health", "CenterMax", "100", "of 100", ReadsThePrompt},
      {"Health", "CenterReverse", "0", "read, and without effect", ReadsThePrompt},
      {"Health", "RightTrigger", "CR:", "CR: feeds the CR gauge", ReadsThePrompt},
      {"Health", "RightMax", "50", "of 50", ReadsThePrompt},
      {"Health", "RightReverse", "1", "red when full", ReadsThePrompt},
      {"Health", "Spacing", "1", "one character between a label and its value", ReadsThePrompt},

      {"Critical", "CriticalLevel", "30", "the armed rescue fires at 30 hit points", Rescues},
      {"Critical", "CriticalAction", "rest", "and sends rest", Rescues},

      {"Triggers", "WatchFile", "1", "trigger.txt is read again when it changes",
       [](Shipped& s) { EXPECT_NE(s.session.triggerFileWatch, nullptr); }},
      {"Triggers", "KeepCase", "1", "an action goes out as written",
       [](Shipped& s) { EXPECT_EQ(s.session.state.triggers.triggerActions[1], "say Ouch, that hurt!"); }},
      {"Triggers", "Regex", "1", "/.../ is a regular expression whose groups the action takes",
       [](Shipped& s) {
         // The expression is quoted like a phrase in trigger.txt, with the action after the comma.
         // ASSERT stops the check if the trigger is refused, since there would be nothing to
         // match.
         ASSERT_TRUE(AddTrigger(s.session, "\"/^You find (\\d+) coins/\",say found %1").done);
         const std::vector<TriggerMatcher::Hit> hits = MatchTriggers(s.session, "You find 42 coins here.");
         // Exactly one hit: the "hits you" trigger written before start-up is in the same table
         // and must not match this line. It also guards the hits[0] that follows.
         ASSERT_EQ(hits.size(), 1u);
         // Group 1 of the expression, (\d+), caught the digits of "42 coins". at() throws if the
         // group is missing, where [] would read past the end.
         EXPECT_EQ(hits[0].match.captures.at(1), "42");
       }},

      {"FunctionKeys", "F1", "look", "F1 sends look", FunctionKey(1, "look")},
      {"FunctionKeys", "F2", "score", "F2 sends score", FunctionKey(2, "score")},
      {"FunctionKeys", "F3", "kill %tg", "F3 attacks the target", FunctionKey(3, "kill man")},
      {"FunctionKeys", "F4", "rest", "F4 sends rest", FunctionKey(4, "rest")},
      {"FunctionKeys", "F5", "n", "F5 walks north", FunctionKey(5, "n")},
      {"FunctionKeys", "F6", "s", "F6 walks south", FunctionKey(6, "s")},
      {"FunctionKeys", "F7", "e", "F7 walks east", FunctionKey(7, "e")},
      {"FunctionKeys", "F8", "w", "F8 walks west", FunctionKey(8, "w")},
      {"FunctionKeys", "F9", "u", "F9 walks up", FunctionKey(9, "u")},
      {"FunctionKeys", "F10", "d", "F10 walks down", FunctionKey(10, "d")},
      {"FunctionKeys", "F11", "say Hello!", "F11 greets", FunctionKey(11, "say Hello!")},
      {"FunctionKeys", "F12", "help", "F12 asks for help", FunctionKey(12, "help")},
      {"FunctionKeys", "Timer", "1", "the timed action runs F1",
       [](Shipped& s) { EXPECT_EQ(s.session.state.timedAction.timedActionKey, 1); }},

      {"Keypad", "KP1", "southwest", "keypad 1 walks", KeypadKey(Qt::Key_End, "southwest")},
      {"Keypad", "KP2", "south", "keypad 2 walks", KeypadKey(Qt::Key_Down, "south")},
      {"Keypad", "KP3", "southeast", "keypad 3 walks", KeypadKey(Qt::Key_PageDown, "southeast")},
      {"Keypad", "KP4", "west", "keypad 4 walks", KeypadKey(Qt::Key_Left, "west")},
      {"Keypad", "KP5", "look", "keypad 5 looks", KeypadKey(Qt::Key_Clear, "look")},
      {"Keypad", "KP6", "east", "keypad 6 walks", KeypadKey(Qt::Key_Right, "east")},
      {"Keypad", "KP7", "northwest", "keypad 7 walks", KeypadKey(Qt::Key_Home, "northwest")},
      {"Keypad", "KP8", "north", "keypad 8 walks", KeypadKey(Qt::Key_Up, "north")},
      {"Keypad", "KP9", "northeast", "keypad 9 walks", KeypadKey(Qt::Key_PageUp, "northeast")},
      {"Keypad", "KPPlus", "up", "keypad + walks up", KeypadKey(Qt::Key_Plus, "up")},
      {"Keypad", "KPMinus", "down", "keypad - walks down", KeypadKey(Qt::Key_Minus, "down")},
      {"Keypad", "NumLockWalks", "Auto", "with Num Lock on too, while a screen reader runs",
       NumLockWalksWithAScreenReader},

      {"Startup", "SendStartupSequence", "0", "the startup sequence only from the menu",
       [](Shipped& s) { EXPECT_EQ(s.session.state.replay.startupMode, 0.0); }},
      {"Startup", "StartupSequenceFile", "startup.txt", "the startup sequence is startup.txt",
       [](Shipped& s) {
         // The program's folder holds no startup.txt, so the failure notice is what reveals the
         // file name that was read from the settings.
         PlayStartupSequence(s.session);
         EXPECT_EQ(s.LastMessage(), "Unable to send startup sequence - couldn't find file startup.txt");
       }},

      {"Replay", "AnyLineEnd", "1", "command files end a command at any line end",
       [](Shipped& s) { EXPECT_TRUE(s.session.state.rules.anyLineEnd); }},

      {"Aliases", "ca", "cast $1 at $2", "/ca casts at a target",
       [](Shipped& s) { EXPECT_EQ(ExpandAlias(s.session, "/ca fireball orc"), "cast fireball at orc"); }},
      {"Aliases", "k", "kill $1", "/k kills",
       [](Shipped& s) { EXPECT_EQ(ExpandAlias(s.session, "/k orc"), "kill orc"); }},
      {"Variables", "greeting", "Well met", "@greeting says it",
       [](Shipped& s) { EXPECT_EQ(ExpandWordRefs(s.session, "say @greeting"), "say Well met"); }},

      {"Shell", "RunStyle", "1", "#shell starts a program in a normal window",
       [](Shipped& s) {
         // The program asked for is read back from the scripted desktop's list, where its
         // showStyle must be the 1 that RunStyle holds.
         std::string command = "#shell xterm";
         ProcessCommand(s.session, command);
         ASSERT_FALSE(s.program.desktop.started.empty());
         EXPECT_EQ(s.program.desktop.started.back().showStyle, 1);
       }},

      {"Telnet", "Negotiate", "1", "telnet options are negotiated: a game that offers to echo is answered",
       [](Shipped& s) {
         StartTelnet(s.session);
         // IAC WILL ECHO goes in and IAC DO ECHO must come back: the game's offer to echo is
         // accepted. With negotiation off there would be no such reply to compare.
         EXPECT_EQ(s.session.telnet->Receive("\xff\xfb\x01").replies, "\xff\xfd\x01");
       }},
      {"Telnet", "ECHO", "1", "the game may hide a password", [](Shipped& s) { EXPECT_TRUE(s.Telnet().echo); }},
      {"Telnet", "SGA", "1", "prompts marked by GA", [](Shipped& s) { EXPECT_TRUE(s.Telnet().suppressGoAhead); }},
      {"Telnet", "EOR", "1", "prompts marked by EOR", [](Shipped& s) { EXPECT_TRUE(s.Telnet().endOfRecord); }},
      {"Telnet", "TTYPE", "1", "the terminal's type told", [](Shipped& s) { EXPECT_TRUE(s.Telnet().terminalType); }},
      {"Telnet", "NAWS", "1", "the window's size told", [](Shipped& s) { EXPECT_TRUE(s.Telnet().windowSize); }},
      {"Telnet", "NEWENVIRON", "1", "the client's environment told",
       [](Shipped& s) { EXPECT_TRUE(s.Telnet().environment); }},
      {"Telnet", "CHARSET", "1", "UTF-8 taken when offered", [](Shipped& s) { EXPECT_TRUE(s.Telnet().charset); }},
      {"Telnet", "MSSP", "1", "the server's status read", [](Shipped& s) { EXPECT_TRUE(s.Telnet().mssp); }},
      {"Telnet", "MCCP", "1", "compressed output taken", [](Shipped& s) { EXPECT_TRUE(s.Telnet().compression); }},
      {"Telnet", "GMCP", "1", "game data taken", [](Shipped& s) { EXPECT_TRUE(s.Telnet().gmcp); }},

      {"GMCP", "HP", "hp", "Char.Vitals hp feeds the HP gauge", ReadsCharVitals},
      {"GMCP", "HPMax", "maxhp", "and maxhp its maximum", ReadsCharVitals},
      {"GMCP", "MP", "mp", "Char.Vitals mp feeds the MP gauge", ReadsCharVitals},
      {"GMCP", "MPMax", "maxmp", "and maxmp its maximum", ReadsCharVitals},
      {"GMCP", "CR", "", "no field feeds the CR gauge", ReadsCharVitals},
      {"GMCP", "CRMax", "", "nor its maximum", ReadsCharVitals},

      {"Accessibility", "Announce", "All", "arriving lines are told to a screen reader",
       [](Shipped& s) { EXPECT_TRUE(test::WindowsOf(s.session).accessibility->reader->announce); }},
      {"Accessibility", "Speech", "Auto", "the game spoken while a screen reader runs", SpeaksWithAScreenReader},
      {"Accessibility", "InterruptOnSend", "1", "a sent command stops what is being said",
       [](Shipped& s) { EXPECT_TRUE(s.session.speech->narrator.rules.interruptOnSend); }},
      {"Accessibility", "SpeakPrompts", "Changed", "a prompt spoken only when it changed",
       [](Shipped& s) { EXPECT_EQ(s.session.speech->narrator.rules.prompts, PromptSpeech::Changed); }},

      {"Scripts", "Enabled", "1", "#lua runs Lua code",
       [](Shipped& s) {
         // The product makes sure that the code was run and not merely echoed. In Lua * binds
         // tighter than the joining .., so 6 * 7 is worked out first and the line reads "lua 42".
         std::string command = "#lua kelda.echo('lua ' .. 6 * 7)";
         ProcessCommand(s.session, command);
         EXPECT_EQ(s.LastMessage(), "lua 42");
       }},
      {"Scripts", "Files", "", "the scripts folder's files run at #lua reload",
       [](Shipped& s) {
         // The folder is made here, after the session has started, so the file can only have been
         // run by the reload below.
         std::filesystem::create_directory(s.program.Path("scripts"));
         s.program.Write("scripts/hello.lua", "kelda.var.greeted = 'from a file'");
         std::string command = "#lua reload";
         ProcessCommand(s.session, command);
         // The setting is what proves that the file ran; the closing message alone would say only
         // that a reload took place.
         EXPECT_EQ(ReadSetting(s.session.settings, "Variables", "greeted"), "from a file");
         EXPECT_EQ(s.LastMessage(), "Scripts reloaded.");
       }},
  };
  return keys;
}

// config/kelda.ini as its lines say it, read here without the store: every
// section line, and every key line with its value, in file order.
struct FileKey {
  std::string section;
  std::string key;
  std::string value;
  // Counted from 1, as an editor shows it, and used only to point at the line in a failure
  // message.
  int line;
};
// Returns the keys and appends the section names to `sections`. Repeats are kept in both, since
// finding them is what the caller is after; merging them here would hide them.
std::vector<FileKey> KeysOfTheFile(const std::string& text, std::vector<std::string>& sections) {
  std::vector<FileKey> keys;
  std::istringstream in(text);
  // Carries over from line to line: a key belongs to the last section line above it. A key before
  // the first section would get an empty name.
  std::string section;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before anything is skipped, so blank lines and comments keep the numbers true to the
    // file.
    ++number;
    // getline splits at the line feed alone, so a file with CRLF ends leaves a carriage return on
    // each line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    // The empty test has to come first, as front() on an empty string is undefined. Only a ; at
    // the start of the line makes a comment; one inside a value is kept.
    if (trimmed.empty() || trimmed.front() == ';') continue;
    if (trimmed.front() == '[') {
      // For "[Mud]" the bracket is found at 4, so 3 characters are taken from position 1: "Mud".
      section = trimmed.substr(1, trimmed.find(']') - 1);
      sections.push_back(section);
      continue;
    }
    // The first = divides the line, so a value may itself contain one. A line with none is no key
    // and is passed over.
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) continue;
    keys.push_back({section, Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1)), number});
  }
  return keys;
}

// Gives "[Mud] Port". The tests put it through ToUpper before comparing, so names that differ only
// in letter case count as the same, and print it as written in their messages.
std::string Named(const std::string& section, const std::string& key) { return "[" + section + "] " + key; }

// Compares the file's text with the table in both directions, without starting a session. Nearly
// all of it uses EXPECT, so that one run lists everything that is out of step.
TEST(ShippedSettings, SayNothingTwiceAndHoldOnlyKeysThatTakeEffect) {
  std::vector<std::string> sections;
  // The map below holds pointers into this vector, so it must outlive the map and must not grow
  // once they are taken.
  const std::vector<FileKey> keys = KeysOfTheFile(test::ShippedIni(), sections);
  std::set<std::string> seen;
  for (const std::string& section : sections) {
    // insert reports false in second when the name is already in the set, which is how a repeat
    // shows.
    EXPECT_TRUE(seen.insert(ToUpper(section)).second) << "[" << section << "] is said twice";
  }
  std::map<std::string, const FileKey*> inFile;
  for (const FileKey& key : keys) {
    // emplace leaves the first entry in place when a name comes again, so the values compared
    // further down are those of the first, the one the store would read. The message gives the
    // line of the repeat.
    EXPECT_TRUE(inFile.emplace(ToUpper(Named(key.section, key.key)), &key).second)
        << Named(key.section, key.key) << " is said twice, again at line " << key.line;
  }

  std::set<std::string> rows;
  for (const ShippedKey& row : ShippedKeys()) {
    const std::string name = Named(row.section, row.key);
    EXPECT_TRUE(rows.insert(ToUpper(name)).second) << name << " has two rows";
    // From the table to the file: a row whose key has gone from the file is reported, and the loop
    // goes on to the next row without touching the end iterator.
    auto found = inFile.find(ToUpper(name));
    if (found == inFile.end()) {
      ADD_FAILURE() << name << " has a row but is not in config/kelda.ini";
    } else {
      EXPECT_EQ(found->second->value, row.value) << name << " at line " << found->second->line;
    }
  }
  // And from the file to the table, which is how a newly added key without a row is caught.
  for (const FileKey& key : keys) {
    EXPECT_TRUE(rows.count(ToUpper(Named(key.section, key.key))))
        << Named(key.section, key.key) << " (line " << key.line << ") needs a row: what does it do?";
  }
}

TEST(ShippedSettings, EveryKeyTakesEffectInASessionStartedWithIt) {
  // One session for every row, started once. That is quicker than one each, but it makes the order
  // of the rows and what their checks leave behind matter.
  Shipped shipped;
  Session& session = shipped.session;
  // The store finds nothing said twice, so start-up has nothing to say of it.
  EXPECT_EQ(RepeatsNotice(session.settings), "");
  for (const ShippedKey& row : ShippedKeys()) {
    // Several rows share a check, so a failure inside it would not tell which key it was for. The
    // trace adds it, as in "[Health] LeftMax=100: of 100".
    SCOPED_TRACE(Named(row.section, row.key) + "=" + row.value + ": " + row.effect);
    // Read by the store as the file has it: not hidden by a section said twice.
    EXPECT_EQ(ReadSetting(session.settings, row.section, row.key), row.value);
    // An ASSERT that fails inside a check returns from that check only, so the loop still reaches
    // the rows after it.
    row.check(shipped);
  }
}

}  // namespace
}  // namespace kelda
