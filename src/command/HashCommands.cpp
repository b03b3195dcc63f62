/*
 * Cuts a command into a keyword and an argument, looks the keyword up in one constant table and
 * calls that row's handler with the session. Handlers keep no state of their own: they read and
 * change the Session and answer with a string, kHandled when nothing is left to send, or in IfAway
 * and IfNotAway the text still to go out. Some rows only pass the argument on to functions of
 * other headers. TakesArgumentAsTyped uses the same cut, so it sees the same keyword that
 * RunHashCommand will look up. PAUSE works through session.runs, which may hold its step until
 * later.
 */
#include "command/HashCommands.h"

#include "session/Switches.h"
#include "session/Session.h"
#include "session/View.h"
#include "automation/Rescue.h"
#include "automation/Targets.h"
#include "automation/TimedAction.h"
#include "command/AutomationCommands.h"
#include "command/CommandText.h"
#include "command/Definitions.h"
#include "command/HashHelp.h"
#include "command/Runs.h"
#include "files/GameLog.h"
#include "command/Replay.h"
#include "net/Send.h"
#include "net/TelnetSession.h"
#include "platform/Desktop.h"
#include "platform/FieldReader.h"
#include "platform/ProgramLine.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "settings/StoredText.h"
#include "screen/Scrollback.h"
#include "speech/Speech.h"

namespace kelda {

namespace {

// A PAUSE is a count of milliseconds that fits 16 bits.
constexpr double kLongestPause = 32767.0;
// TYPE shows no line longer than this.
constexpr std::size_t kLongestTypedLine = 1024;

// A hash command cut into its keyword and its argument text.
struct HashCall {
  std::string keywordField;  // as typed, with the blank that ends it
  std::string keyword;       // trimmed, in upper case
  std::string argument;      // trimmed at both ends
};

// Drops the command character, trims the rest and splits it at the first blank. "#Pause  2 " gives
// the keywordField "Pause ", the keyword "PAUSE" and the argument "2". Without a blank the whole
// body is the keyword and the argument is empty.
HashCall Cut(const std::string& command) {
  HashCall call;
  // On a string_view, substr throws when its start lies past the end, so an empty command starts
  // at 0. A lone command character is fine: it leaves an empty body, and so an empty keyword.
  const std::string body = Trim(std::string_view(command).substr(command.empty() ? 0 : 1));
  const std::size_t blank = body.find(' ');
  call.keywordField = blank == std::string::npos ? body : body.substr(0, blank + 1);
  call.argument = blank == std::string::npos ? "" : Trim(body.substr(blank));
  call.keyword = ToUpper(TrimView(call.keywordField));
  return call;
}

// Gives back kHandled so that a handler can print its last line and finish in one return
// statement.
std::string Say(Session& session, const std::string& message, std::string_view kind = kKelda) {
  PrintToScreen(session, message, kind);
  return kHandled;
}

std::string SayError(Session& session, const std::string& message) { return Say(session, message, kKeldaError); }

// The click comes first because the message reads autoTarget from the state, and so names the
// target as it stands afterwards.
std::string AutoLock(Session& session, const HashCall&) {
  AutoTargetClick(session);
  return Say(session, "Locked onto " + session.state.targets.autoTarget);
}

std::string AutoFree(Session& session, const HashCall&) {
  SelectAutoTarget(session, false);
  return Say(session, "Target Lock disengaged.");
}

// The name is set before the lock is switched on, so that the lock takes hold with the new name
// already in place.
std::string Target(Session& session, const HashCall& call) {
  SetAutoTarget(session, call.argument);
  SelectAutoTarget(session, true);
  return Say(session, "Targetting Locked to : " + call.argument);
}

std::string Away(Session& session, const HashCall&) {
  SetAwaySwitch(session, true);
  return Say(session, "You are set Away");
}

std::string NotAway(Session& session, const HashCall&) {
  SetAwaySwitch(session, false);
  return Say(session, "You are no longer set Away");
}

// The command goes to the game as it stands: it is never looked at again.
std::string IfAway(Session& session, const HashCall& call) {
  // Nothing is run here: while away, "#ifaway say hi" hands "say hi" back through RunHashCommand
  // to its caller. Otherwise the caller gets kHandled and sends nothing.
  return session.state.commandLine.awayMode ? call.argument : kHandled;
}

std::string IfNotAway(Session& session, const HashCall& call) {
  return session.state.commandLine.awayMode ? kHandled : call.argument;
}

// Splits the argument at its first blank, so a name holds no blank but a value may: "greeting
// hello there" stores "hello there" under "greeting". Cut has already trimmed the argument, so a
// blank found in it has text on both sides, and "#var greeting" alone gets the usage message.
std::string Var(Session& session, const HashCall& call) {
  const std::size_t blank = call.argument.find(' ');
  if (blank == std::string::npos) {
    return SayError(session, "Invalid VAR Call (" + call.argument + ") Usage: #VAR variablename value ");
  }
  const std::string name = Trim(std::string_view(call.argument).substr(0, blank));
  const std::string value = Trim(std::string_view(call.argument).substr(blank));
  // Stored so that it reads back as typed, quotes around it included.
  if (const Outcome set = SetVariable(session, name, value); !set.done) SayError(session, set.message);
  // A variable that could not be set has had its message printed by now; the command still counts
  // as handled, so it does not go to the game.
  return kHandled;
}

// Shared by LIST, FLIST and VLIST, which differ only in heading and section. The names are read in
// one go, and then each value is looked up by its name.
std::string List(Session& session, const char* heading, const char* section) {
  PrintToScreen(session, heading, kKelda);
  SelectIniTarget(session.settings, section, session.settings.iniPath);
  const std::string names = ReadIniSection(session.settings, section);
  // Each name ends in a NUL; an empty name ends the list.
  for (std::size_t start = 0; start < names.size();) {
    std::size_t end = names.find('\0', start);
    // With "HP", NUL, "MP", NUL, NUL the starts are 0, 3 and 6; at 6 the NUL found is at the start
    // itself, which is the empty name that ends the list. A last piece without a NUL is not
    // listed.
    if (end == std::string::npos || end == start) break;
    const std::string name = names.substr(start, end - start);
    PrintToScreen(session, "[" + name + "] = " + ReadSetting(session.settings, section, name), kKeldaNoPrefix);
    start = end + 1;
  }
  return Say(session, "End of List.");
}

std::string ListAliases(Session& session, const HashCall&) {
  return List(session, "Current Aliases:", section::kAliases);
}

std::string ListFunctionKeys(Session& session, const HashCall&) {
  return List(session, "Function Keys:", section::kFunctionKeys);
}

std::string ListVariables(Session& session, const HashCall&) {
  return List(session, "User Defined Variables:", section::kVariables);
}

// Says the pause and stops the run until it is over, when it says so.
void WaitAPause(Session& session, const std::string& argument) {
  PrintToScreen(session, "Pausing for " + argument + " seconds", kKelda);
  // Seconds become whole milliseconds: "2.5" gives 2500. The value stays a double until it is
  // known to be in range, because converting a double too large for an int is undefined.
  double milliseconds = RoundHalfEven(LeadingNumber(argument) * 1000.0);
  // Written as a negated range test so that a NaN, for which both comparisons are false, is caught
  // as well. "40" gives 40000 and is cut to 32767; a negative number or a NaN becomes 0. The
  // player is then told the length really used, since the first message repeated the argument as
  // typed.
  if (!(milliseconds >= 0.0 && milliseconds <= kLongestPause)) {
    milliseconds = milliseconds > kLongestPause ? kLongestPause : 0.0;
    PrintToScreen(session,
                  "A pause lasts from 0 to 32.767 seconds: pausing for " + ShortestDecimal(milliseconds / 1000.0) +
                      " seconds",
                  kKelda);
  }
  // The line is on screen while the pause waits.
  session.view->RefreshTerminal();
  // The first callback reports a pause that ran out, the second one that was stopped.
  // ConnectionChange is asked inside the callback, so it tells of the connection at that moment
  // and not at the start of the pause. Both hold the session by reference, so it must outlive the
  // pause.
  session.runs->Pause(
      static_cast<int>(milliseconds), [&session] { PrintToScreen(session, "Pause Over", kKelda); },
      [&session] {
        PrintToScreen(session, "Pause stopped: " + ConnectionChange(session) + ", and nothing after the pause is run.",
                      kKelda);
      });
}

// A pause, or while another pause waits, the run that met it held until
// that one is over.
std::string Pause(Session& session, const HashCall& call) {
  // The step keeps its own copy of the argument: call refers to a local of RunHashCommand, which
  // is gone by the time a held step runs.
  const std::string argument = call.argument;
  Step pause = [&session, argument] { WaitAPause(session, argument); };
  // The step is passed and not moved, because it is still needed below when Hold answers false.
  if (session.runs->Hold(pause)) {
    return Say(session, "Pausing for " + argument + " seconds after the pause under way");
  }
  // With no other pause to wait for, the step runs at once, and prints its own "Pausing for" line.
  pause();
  return kHandled;
}

// Prints the file between a heading and an EOF line, each with the name in upper case. The text is
// split by ReadFields, and each field is cut to 1024 characters before it is shown.
std::string Type(Session& session, const HashCall& call) {
  const std::string& name = call.argument;
  int error = 0;
  std::optional<std::string> text = ReadRegularFile(name, &error);
  // Looked at before the text itself, so that a file over the limit gets its own message; any
  // other failure to read is reported as a file not found.
  if (error == kTooLargeToRead) {
    return SayError(session, "File " + name + " not shown: it is larger than " + LargestReadFileInWords() + ".");
  }
  if (!text) return SayError(session, "File not found " + name);
  PrintToScreen(session, ToUpper(name) + ":", kKelda);
  for (const std::string& field : ReadFields(*text)) {
    PrintToScreen(session, std::string(Left(field, kLongestTypedLine)), kKeldaNoPrefix);
  }
  return Say(session, "EOF(" + ToUpper(name) + ")");
}

std::string LogOn(Session& session, const HashCall&) {
  SetLogging(session, "LOG");
  return kHandled;
}

std::string LogOff(Session& session, const HashCall&) {
  SetLogging(session, "LOGDISABLED");
  return kHandled;
}

std::string Notify(Session& session, const HashCall& call) {
  session.desktop.MessageBox("From KELDA:" + call.argument, session.state.appTitle, MessageButtons::Ok,
                             MessageIcon::None);
  return kHandled;
}

// The window style that SHELLSTYLE stores and SHELL uses: the stored text
// read as the nearest whole number.
double RunStyleNumber(std::string_view text) { return RoundHalfEven(LeadingNumber(text)); }

std::string Shell(Session& session, const HashCall& call) {
  // A stored number that does not fit 16 bits falls back to style 0.
  const int style = ToInt16(RunStyleNumber(ReadSetting(session.settings, key::kRunStyle))).value_or(0);
  // The program and its arguments go to it directly: no shell ever sees the
  // text, so nothing in it (from the game, say) can run a second program.
  const std::vector<std::string> arguments = SplitProgramLine(call.argument, Quotes::GroupWords);
  // An empty argument starts nothing and is reported as a task of 0.
  const long task = arguments.empty() ? 0 : session.desktop.StartProgram(arguments, style);
  return Say(session, call.argument + " call returned " + Decimal(task));
}

std::string ShellStyle(Session& session, const HashCall& call) {
  // The number tested is the one SHELL will use, so "0.5" (hidden) is refused.
  const double style = RunStyleNumber(call.argument);
  // The number is already whole, so this admits 1 to 5: "5.4" rounds to 5 and is taken, "5.5"
  // rounds to 6 and is refused. What is stored is the text as typed, which SHELL rounds again.
  if (style > 0.0 && style < 6.0) {
    WriteSetting(session.settings, key::kRunStyle, call.argument);
    return kHandled;
  }
  return SayError(session, "Invalid value (" + call.argument + ") for Runstyle");
}

std::string TrigOff(Session& session, const HashCall&) {
  SetTriggersSwitch(session, false);
  return Say(session, "Triggers disabled.");
}

std::string TrigOn(Session& session, const HashCall&) {
  SetTriggersSwitch(session, true);
  return Say(session, "Triggers Enabled.");
}

// The state is read after arming, so the message shows the level, trigger and action that then
// apply.
std::string RescueOn(Session& session, const HashCall&) {
  ArmRescue(session);
  const SharedState& state = session.state;
  return Say(session, "Rescue Enabled. At " + Decimal(state.health.criticalLevel) + " " +
                          state.health.healthLeftTrigger + "," + state.health.criticalAction);
}

std::string RescueOff(Session& session, const HashCall&) {
  DisarmRescue(session);
  return Say(session, "Rescue Disabled.");
}

std::string TimerOn(Session& session, const HashCall&) {
  SetTimedAction(session, true);
  return kHandled;
}

std::string TimerOff(Session& session, const HashCall&) {
  SetTimedAction(session, false);
  return kHandled;
}

std::string Echo(Session& session, const HashCall& call) { return Say(session, call.argument, kKeldaEcho); }

std::string Speak(Session& session, const HashCall& call) {
  if (call.argument.empty()) return SayError(session, "Nothing to speak - Usage: #SPEAK text");
  SpeakAsked(session, call.argument);
  return kHandled;
}

std::string ShutUp(Session& session, const HashCall&) {
  session.speech->narrator.Interrupt();
  return kHandled;
}

// Takes on or off in any case, and with no argument only reports. Any other word is refused before
// the narrator is touched, so a typing slip changes nothing.
std::string SpeechSwitch(Session& session, const HashCall& call) {
  Narrator& narrator = session.speech->narrator;
  const std::string word = ToUpper(call.argument);
  if (word.empty()) return Say(session, SpeechStateWords(session));
  if (word != "ON" && word != "OFF") return SayError(session, "Usage: #SPEECH on|off (or #SPEECH alone to hear how it stands)");
  const bool on = word == "ON";
  if (!on) {
    // Said before it goes quiet, so that the player hears it took.
    narrator.Interrupt();
    narrator.Say(QStringLiteral("Speech off"));
  }
  // Set after the farewell above, since that has to be spoken while the switch is still on.
  narrator.playerSwitch = on;
  return Say(session, on ? "Speech on." : "Speech off.");
}

// In a trigger's action: the line that fired stays on screen and out of speech.
std::string NoSpeak(Session& session, const HashCall&) {
  // Points to the fate of the game line being handled and is null when there is none, as when the
  // command is typed by the player. Only the spoken mark is cleared, so the display of the line is
  // left alone.
  LineFate* line = session.state.receive.handledLine;
  if (line == nullptr) return SayError(session, "#NOSPEAK keeps a game line out of speech: it works in a trigger's action.");
  line->spoken = false;
  return kHandled;
}

std::string LinkDead(Session& session, const HashCall&) {
  Say(session, "Going Linkdead as requested");
  Disconnect(session);
}

// WriteToFile chooses both the message and its kind, so an error is shown as one without a second
// test here. Append differs only in the mode.
std::string Write(Session& session, const HashCall& call) {
  const FileWritten written = WriteToFile(session, call.argument, WriteMode::Replace);
  return Say(session, written.message, written.kind);
}

std::string Append(Session& session, const HashCall& call) {
  const FileWritten written = WriteToFile(session, call.argument, WriteMode::Append);
  return Say(session, written.message, written.kind);
}

std::string Play(Session& session, const HashCall& call) {
  PrintToScreen(session, SendFile(session, call.argument), kSend);
  return kHandled;
}

std::string Read(Session& session, const HashCall& call) {
  PlayFile(session, call.argument, [&session] { PrintToScreen(session, std::string(), kSend); });
  return kHandled;
}

// The entry indexes the palette without a range check, so a new row of the table must pass one
// that exists; the present rows pass 9 to 14.
std::string TargetColour(Session& session, int paletteEntry) {
  SetTargetColour(session, session.state.palette[static_cast<std::size_t>(paletteEntry)]);
  return kHandled;
}

std::string Grey(Session& session, const HashCall&) {
  SetTargetColour(session, session.state.panelGrey);
  return kHandled;
}

// The setting is written for later sessions and the state is changed for this one. Both are done
// before TerminalLookChanged, so whatever it refreshes finds the new value.
std::string Ansi(Session& session, bool on) {
  WriteSetting(session.settings, key::kANSIHandling, on ? "1" : "0");
  session.state.display.ansiHandling = on ? 1 : 0;
  TerminalLookChanged(session);
  return Say(session, on ? "ANSI ON" : "ANSI OFF");
}

// What the game has told out of band (GMCP, MSSP), one line each.
std::string SayEach(Session& session, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) PrintToScreen(session, line, kKelda);
  return kHandled;
}

// The code goes to the player's scripts as written; they say what came of it.
std::string Lua(Session& session, const HashCall& call) {
  // With no script handler attached, the command does nothing and still counts as handled, so the
  // code is not sent to the game.
  if (session.events.luaCommand) session.events.luaCommand(call.argument);
  return kHandled;
}

using Handler = std::string (*)(Session&, const HashCall&);

// The handler is a plain function pointer, which lets the table be constexpr. A lambda in a row
// must therefore capture nothing; it gets all it needs from its two parameters.
struct HashCommand {
  std::string_view keyword;
  Handler run;
};

// Every keyword, exact and in upper case; another name for a command is a
// row of its own.
constexpr HashCommand kCommands[] = {
    {"AUTOLOCK", AutoLock},
    {"AUTOFREE", AutoFree},
    {"TARGET", Target},
    {"AWAY", Away},
    {"NOTAWAY", NotAway},
    {"IFAWAY", IfAway},
    {"IFNOTAWAY", IfNotAway},
    {"VAR", Var},
    {"LIST", ListAliases},
    {"FLIST", ListFunctionKeys},
    {"VLIST", ListVariables},
    {"PAUSE", Pause},
    {"TYPE", Type},
    {"LOG", LogOn},
    {"LOGENABLE", LogOn},
    {"LOGDISABLED", LogOff},
    {"LOGDISABLE", LogOff},
    {"NOTIFY", Notify},
    {"SHELL", Shell},
    {"SHELLSTYLE", ShellStyle},
    {"TRIGOFF", TrigOff},
    {"TRIGON", TrigOn},
    {"TRIG", TrigOn},
    {"RESCUEON", RescueOn},
    {"RESCUEOFF", RescueOff},
    {"TIMERON", TimerOn},
    {"TIMEROFF", TimerOff},
    {"ECHO", Echo},
    {"LINKDEAD", LinkDead},
    {"WRITE", Write},
    {"APPEND", Append},
    {"PLAY", Play},
    {"READ", Read},
    {"MAGENTA", [](Session& session, const HashCall&) { return TargetColour(session, 13); }},
    {"CYAN", [](Session& session, const HashCall&) { return TargetColour(session, 11); }},
    {"BLUE", [](Session& session, const HashCall&) { return TargetColour(session, 9); }},
    {"RED", [](Session& session, const HashCall&) { return TargetColour(session, 12); }},
    {"YELLOW", [](Session& session, const HashCall&) { return TargetColour(session, 14); }},
    {"GREEN", [](Session& session, const HashCall&) { return TargetColour(session, 10); }},
    {"GRAY", Grey},
    {"GREY", Grey},
    {"ANSION", [](Session& session, const HashCall&) { return Ansi(session, true); }},
    {"ANSIOFF", [](Session& session, const HashCall&) { return Ansi(session, false); }},
    {"GMCP",
     [](Session& session, const HashCall& call) { return SayEach(session, GmcpReport(session, call.argument)); }},
    {"MSSP", [](Session& session, const HashCall&) { return SayEach(session, MsspReport(session)); }},
    {"TRIGGER", [](Session& session, const HashCall& call) { return TriggerCommand(session, call.argument); }},
    {"UNTRIGGER", [](Session& session, const HashCall& call) { return UntriggerCommand(session, call.argument); }},
    {"TLIST", [](Session& session, const HashCall&) { return ListTriggersCommand(session); }},
    {"GROUP", [](Session& session, const HashCall& call) { return GroupCommand(session, call.argument); }},
    {"GAG", [](Session& session, const HashCall&) { return LineEffectCommand(session, "GAG"); }},
    {"HIGHLIGHT", [](Session& session, const HashCall&) { return LineEffectCommand(session, "HIGHLIGHT"); }},
    {"SUB", [](Session& session, const HashCall&) { return LineEffectCommand(session, "SUB"); }},
    {"ALIAS", [](Session& session, const HashCall& call) { return AliasCommand(session, call.argument); }},
    {"UNALIAS", [](Session& session, const HashCall& call) { return UnaliasCommand(session, call.argument); }},
    {"UNVAR", [](Session& session, const HashCall& call) { return UnvarCommand(session, call.argument); }},
    {"TICKER", [](Session& session, const HashCall& call) { return TickerCommand(session, call.argument); }},
    {"UNTICKER", [](Session& session, const HashCall& call) { return UntickerCommand(session, call.argument); }},
    {"HELP", [](Session& session, const HashCall& call) { return HelpCommand(session, call.argument); }},
    {"SPEAK", Speak},
    {"SHUTUP", ShutUp},
    {"SPEECH", SpeechSwitch},
    {"NOSPEAK", NoSpeak},
    {"LUA", Lua},
};

// A row whose keyword is not upper case, or comes twice, would never be
// reached: the build refuses it.
constexpr bool EveryKeywordIsUpperCaseAndOnce() {
  // Each keyword is checked for the letters a to z, then compared with the rows after it, which
  // covers every pair once. Case matters because RunHashCommand looks for an upper-case keyword,
  // and a repeat matters because its search stops at the first match.
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    for (char c : kCommands[i].keyword) {
      if (c >= 'a' && c <= 'z') return false;
    }
    for (std::size_t j = i + 1; j < std::size(kCommands); ++j) {
      if (kCommands[i].keyword == kCommands[j].keyword) return false;
    }
  }
  return true;
}
static_assert(EveryKeywordIsUpperCaseAndOnce());

std::string NotSupported(Session& session, const HashCall& call) {
  // Shows the keyword as the player typed it, not in the upper case used for the search.
  return SayError(session, "Command " + call.keywordField + " " + call.argument + " not supported.");
}

}  // namespace

// The views point at string literals of the table, so they stay valid after the call. HelpCommand
// relies on this list to tell which commands exist.
std::vector<std::string_view> HashKeywords() {
  std::vector<std::string_view> keywords;
  for (const HashCommand& row : kCommands) keywords.push_back(row.keyword);
  return keywords;
}

// True for "#alias hp say @hp", whose @hp must survive into the definition, and false for "#echo
// @hp". A new command that stores text to be run later belongs in the list below.
bool TakesArgumentAsTyped(std::string_view command) {
  const std::string keyword = Cut(std::string(command)).keyword;
  // Definitions: what they hold is read when it runs, not now.
  for (std::string_view definition : {"TRIGGER", "UNTRIGGER", "GROUP", "ALIAS", "TICKER"}) {
    if (keyword == definition) return true;
  }
  return false;
}

// An empty keyword, from a lone command character, matches no row and ends in the not supported
// message like any unknown word.
std::string RunHashCommand(Session& session, const std::string& command) {
  const HashCall call = Cut(command);
  for (const HashCommand& row : kCommands) {
    if (row.keyword == call.keyword) return row.run(session, call);
  }
  return NotSupported(session, call);
}

// Only the front is trimmed, and just one blank parts the name from the data, so further blanks
// belong to the data: "a.txt  hi" writes " hi" to a.txt. A file name cannot contain a blank.
FileWritten WriteToFile(Session& session, const std::string& text, WriteMode mode) {
  const std::string rest = TrimLeft(text);
  const std::size_t blank = rest.find(' ');
  if (blank == std::string::npos) return {"No data to Write - Usage: #WRITE|#APPEND filename data", kKeldaError};
  const std::string name = rest.substr(0, blank);
  const std::string_view data = std::string_view(rest).substr(blank + 1);
  // The settings path goes along so that a write to the settings file can be refused; that answer
  // is tested first to give it a message of its own.
  const int error = WriteRegularFile(name, {data, "\r\n"}, mode, session.settings.iniPath);
  if (error == kSettingsFileRefused) {
    return {"Nothing written: " + name + " is the settings file kelda.ini.", kKeldaError};
  }
  if (error != 0) {
    return {"Error #" + Decimal(error) + " occurred while doing " + name + "  " + std::string(data), kKeldaError};
  }
  // Counts the data without the line end: for "a.txt hi" it says 2 bytes, though CR and LF are
  // written after them.
  return {Decimal(static_cast<long long>(data.size())) + " bytes written to file " + name + " ", kKelda};
}

}  // namespace kelda
