#pragma once
// The catalogue of kelda.ini: every fixed section and key the program reads
// or writes, spelt once. Alias, variable and watch-list names are free keys
// of their sections.

namespace kelda {

struct SettingKey {
  const char* section;
  const char* key;
};

// A key that an older kelda.ini may lack, with the value it then reads as:
// the behaviour the program had before the key (the shipped kelda.ini sets
// the newer one).
struct KeyWithDefault {
  SettingKey key;
  const char* missing;
};

namespace section {
inline constexpr const char* kMud = "Mud";
inline constexpr const char* kSwitches = "Switches";
inline constexpr const char* kLogging = "Logging";
inline constexpr const char* kFunctionKeys = "FunctionKeys";
inline constexpr const char* kTargetting = "Targetting";
inline constexpr const char* kSpeedWalk = "SpeedWalk";
inline constexpr const char* kAlias = "Alias";
inline constexpr const char* kCommands = "Commands";
inline constexpr const char* kIncoming = "Incoming";
inline constexpr const char* kDisplay = "Display";
inline constexpr const char* kStartup = "Startup";
inline constexpr const char* kEditor = "Editor";
inline constexpr const char* kHealth = "Health";
inline constexpr const char* kCritical = "Critical";
inline constexpr const char* kAliases = "Aliases";
inline constexpr const char* kVariables = "Variables";
inline constexpr const char* kShell = "Shell";
inline constexpr const char* kTelnet = "Telnet";
inline constexpr const char* kGmcp = "GMCP";
inline constexpr const char* kKeypad = "Keypad";
}  // namespace section

namespace key {
inline constexpr SettingKey kMudName{section::kMud, "Mudname"};
inline constexpr SettingKey kMudPort{section::kMud, "Port"};

inline constexpr SettingKey kEnableTriggers{section::kSwitches, "EnableTriggers"};
inline constexpr SettingKey kEchoSends{section::kSwitches, "EchoSends"};
inline constexpr SettingKey kLoggingSwitch{section::kSwitches, "Logging"};
inline constexpr SettingKey kAlternateCRHandling{section::kSwitches, "AlternateCRHandling"};

inline constexpr SettingKey kLogFileName{section::kLogging, "LogFileName"};

// F1..F16 are "F" followed by the number in section FunctionKeys.
inline constexpr SettingKey kTimerKey{section::kFunctionKeys, "Timer"};

// Watch1..Watch255 are "Watch" followed by the number in section Targetting.
inline constexpr const char* kWatchPrefix = "Watch";
inline constexpr SettingKey kTargetSubChar{section::kTargetting, "SubChar"};

inline constexpr SettingKey kSpeedwalkChar{section::kSpeedWalk, "char"};
inline constexpr SettingKey kAliasChar{section::kAlias, "char"};
inline constexpr SettingKey kAliasSubChar{section::kAlias, "subchar"};
inline constexpr SettingKey kCommandChar{section::kCommands, "subchar"};
inline constexpr SettingKey kIncomingSubChar{section::kIncoming, "subchar"};

inline constexpr SettingKey kANSIHandling{section::kDisplay, "ANSIHandling"};
inline constexpr SettingKey kFontName{section::kDisplay, "FontName"};
inline constexpr SettingKey kFontSize{section::kDisplay, "FontSize"};
inline constexpr SettingKey kFontItalic{section::kDisplay, "FontItalic"};
inline constexpr SettingKey kFontBold{section::kDisplay, "FontBold"};
inline constexpr SettingKey kFontUnderline{section::kDisplay, "FontUnderline"};
inline constexpr SettingKey kFontStrikethru{section::kDisplay, "FontStrikethru"};
inline constexpr SettingKey kLinesPerScreen{section::kDisplay, "LinesPerScreen"};
// The terminal window reads the line count under this spelling; keys match
// without regard to case, so it is the same key.
inline constexpr SettingKey kLinesPerScreenRead{section::kDisplay, "Linesperscreen"};
// The terminal for today's games. "Full": every colour and attribute
// sequence, on a dark surface; anything else, the 38 sequences of old.
inline constexpr KeyWithDefault kColourMode{{section::kDisplay, "ColourMode"}, "Classic"};
// 1: lines wider than the terminal wrap (with ColourMode=Full).
inline constexpr KeyWithDefault kWrap{{section::kDisplay, "Wrap"}, "0"};
// 1: the terminal window fills the workspace and its line count follows
// its height.
inline constexpr KeyWithDefault kFollowWindow{{section::kDisplay, "FollowWindow"}, "0"};
// Lines kept (with ColourMode=Full), the oldest let go one at a time; 0 or
// missing keeps as many as the 5000-slot buffer of old.
inline constexpr KeyWithDefault kScrollback{{section::kDisplay, "Scrollback"}, "0"};
// "Auto", "UTF-8" or "Latin-1"; anything else: one byte, one character.
inline constexpr KeyWithDefault kEncoding{{section::kDisplay, "Encoding"}, "Bytes"};
// 1: the program's errors, notices and the player's echo each have a colour
// of their own; missing, all three have the one colour of old.
inline constexpr KeyWithDefault kMessageColours{{section::kDisplay, "MessageColours"}, "0"};

inline constexpr SettingKey kSendStartupSequence{section::kStartup, "SendStartupSequence"};
inline constexpr SettingKey kStartupSequenceFile{section::kStartup, "StartupSequenceFile"};

inline constexpr SettingKey kEditorPath{section::kEditor, "EditorPath"};

inline constexpr SettingKey kLeftTrigger{section::kHealth, "LeftTrigger"};
inline constexpr SettingKey kLeftMax{section::kHealth, "LeftMax"};
inline constexpr SettingKey kLeftReverse{section::kHealth, "LeftReverse"};
inline constexpr SettingKey kCenterTrigger{section::kHealth, "CenterTrigger"};
inline constexpr SettingKey kCenterMax{section::kHealth, "CenterMax"};
inline constexpr SettingKey kCenterReverse{section::kHealth, "CenterReverse"};
inline constexpr SettingKey kRightTrigger{section::kHealth, "RightTrigger"};
inline constexpr SettingKey kRightMax{section::kHealth, "RightMax"};
inline constexpr SettingKey kSpacing{section::kHealth, "Spacing"};
inline constexpr SettingKey kRightReverse{section::kHealth, "RightReverse"};

inline constexpr SettingKey kCriticalLevel{section::kCritical, "CriticalLevel"};
inline constexpr SettingKey kCriticalAction{section::kCritical, "CriticalAction"};

inline constexpr SettingKey kRunStyle{section::kShell, "RunStyle"};

// Play as players of today's games expect it; an older kelda.ini keeps the
// rules of old.
inline constexpr const char* kTriggersSection = "Triggers";
inline constexpr const char* kReplaySection = "Replay";
// 1: trigger actions run as written, not in lower case.
inline constexpr KeyWithDefault kKeepCase{{kTriggersSection, "KeepCase"}, "0"};
// 1: command files end a command at CR LF, LF or CR, and run their last line.
inline constexpr KeyWithDefault kAnyLineEnd{{kReplaySection, "AnyLineEnd"}, "0"};
// 1: a reference to nothing goes out as typed, without a message, and a
// doubled sub character gives one anywhere in a word.
inline constexpr KeyWithDefault kKeepUndefined{{section::kCommands, "KeepUndefined"}, "0"};
// The character that makes the next ";" (or itself) plain text; none when empty.
inline constexpr KeyWithDefault kEscape{{section::kCommands, "Escape"}, ""};
// "Plain" (no sequences), "Html" (the colours as shown); anything else: as received.
inline constexpr KeyWithDefault kLogFormat{{section::kLogging, "Format"}, "Raw"};
// 1: the commands the player sends are logged too, marked as such.
inline constexpr KeyWithDefault kLogCommands{{section::kLogging, "Commands"}, "0"};
// 1: each logged line starts with the time of its record.
inline constexpr KeyWithDefault kLogTimestamps{{section::kLogging, "Timestamps"}, "0"};
// 1: the log is kept open between records and its name looked at once a
// batch; 0: opened and closed for every record, never held open.
inline constexpr KeyWithDefault kLogKeepOpen{{section::kLogging, "KeepOpen"}, "0"};
// 1: the line that fired a trigger is shown before what its actions show.
inline constexpr KeyWithDefault kActionsAfterLine{{section::kDisplay, "ActionsAfterLine"}, "0"};
// 1: a trigger's pattern written /.../ is a regular expression, its groups
// %1..%9 in the action; 0 reads it as a phrase like any other.
inline constexpr KeyWithDefault kTriggerExpressions{{kTriggersSection, "Regex"}, "0"};
// 0: the lines a trigger gags are left out of the log; the log of old keeps
// everything the game sent.
inline constexpr KeyWithDefault kLogGagged{{section::kLogging, "Gagged"}, "1"};
// 1: "/name definition" says the alias back in a line, as #alias does.
inline constexpr KeyWithDefault kSayAliasDefined{{section::kCommands, "SayAliasDefined"}, "0"};
inline constexpr KeyWithDefault kPlayRulesKeys[] = {kKeepCase,         kAnyLineEnd,         kKeepUndefined, kEscape,
                                                    kLogFormat,        kLogCommands,        kLogTimestamps, kLogKeepOpen,
                                                    kActionsAfterLine, kTriggerExpressions, kLogGagged,     kSayAliasDefined};
// Telnet for today's games. 1: the options below are negotiated; anything
// else refuses every option, as the client always has.
inline constexpr KeyWithDefault kTelnetNegotiate{{section::kTelnet, "Negotiate"}, "0"};
// With Negotiate=1, each option is on unless its key is 0, for a game that
// misbehaves with one.
inline constexpr KeyWithDefault kTelnetEcho{{section::kTelnet, "ECHO"}, "1"};
inline constexpr KeyWithDefault kTelnetSga{{section::kTelnet, "SGA"}, "1"};
inline constexpr KeyWithDefault kTelnetEor{{section::kTelnet, "EOR"}, "1"};
inline constexpr KeyWithDefault kTelnetTtype{{section::kTelnet, "TTYPE"}, "1"};
inline constexpr KeyWithDefault kTelnetNaws{{section::kTelnet, "NAWS"}, "1"};
inline constexpr KeyWithDefault kTelnetNewEnviron{{section::kTelnet, "NEWENVIRON"}, "1"};
inline constexpr KeyWithDefault kTelnetCharset{{section::kTelnet, "CHARSET"}, "1"};
inline constexpr KeyWithDefault kTelnetMssp{{section::kTelnet, "MSSP"}, "1"};
inline constexpr KeyWithDefault kTelnetMccp{{section::kTelnet, "MCCP"}, "1"};
inline constexpr KeyWithDefault kTelnetGmcp{{section::kTelnet, "GMCP"}, "1"};
// The fields of the game's Char.Vitals message that feed the HP, MP and CR
// gauges, each with the field of its maximum; an empty one is not read.
inline constexpr KeyWithDefault kGmcpHp{{section::kGmcp, "HP"}, "hp"};
inline constexpr KeyWithDefault kGmcpHpMax{{section::kGmcp, "HPMax"}, "maxhp"};
inline constexpr KeyWithDefault kGmcpMp{{section::kGmcp, "MP"}, "mp"};
inline constexpr KeyWithDefault kGmcpMpMax{{section::kGmcp, "MPMax"}, "maxmp"};
inline constexpr KeyWithDefault kGmcpCr{{section::kGmcp, "CR"}, ""};
inline constexpr KeyWithDefault kGmcpCrMax{{section::kGmcp, "CRMax"}, ""};
}  // namespace key

// The connection's life: server names, encrypted connections, staying open,
// reconnecting. A kelda.ini without these keys connects, fails and closes as
// of old.
namespace section {
inline constexpr const char* kConnection = "Connection";
// The certificates the player accepted: "host:port" = fingerprint.
inline constexpr const char* kCertificates = "Certificates";
}  // namespace section

namespace key {
// 1: File > Connect asks for the server in one box, "host:port", offering
// the recent ones; names, IPv6 and tls:// are connected without stopping
// the window, and a failure is told in words.
inline constexpr KeyWithDefault kServerBox{{section::kConnection, "ServerBox"}, "0"};
// 1: no failure to connect or to send ends the program.
inline constexpr KeyWithDefault kStayOpen{{section::kConnection, "StayOpen"}, "0"};
// Seconds before connecting again when the game drops the connection; 0 never.
inline constexpr KeyWithDefault kAutoReconnect{{section::kConnection, "AutoReconnect"}, "0"};
// 1: the main window's close box asks first while a game is connected.
inline constexpr KeyWithDefault kAskOnClose{{section::kConnection, "AskOnClose"}, "0"};
// 1: the commands a batch of the game's lines sends (its triggers' actions)
// go out together once the batch is done, in as few writes as the socket
// takes; 0: each at once.
inline constexpr KeyWithDefault kGatherSends{{section::kConnection, "GatherSends"}, "0"};
// 1: started without a server, the program opens the world list (the server
// box while there is no world).
inline constexpr KeyWithDefault kAskAtStart{{section::kConnection, "AskAtStart"}, "0"};
// Recent1, Recent2, ...: the servers connected to, newest first.
inline constexpr const char* kRecentPrefix = "Recent";
// 1: the saved server ([Mud] Mudname and Port) is connected encrypted.
inline constexpr KeyWithDefault kMudTls{{section::kMud, "TLS"}, "0"};
inline constexpr KeyWithDefault kConnectionKeys[] = {kServerBox, kStayOpen,    kAutoReconnect, kAskOnClose,
                                                     kMudTls,    kGatherSends, kAskAtStart};
}  // namespace key

// Automation defined inside the program: named repeating timers, name =
// "SECONDS COMMANDS" ("off SECONDS COMMANDS" while switched off).
namespace section {
inline constexpr const char* kTickers = "Tickers";
}  // namespace section

// The command line and the windows as players of today know them.
namespace key {
// The command line as players of today know it.
// Lines that Up and Down recall (1 to 10000); Up stops at the oldest and Down
// at the line being typed. Missing: twenty slots, walked round through the
// empty ones.
inline constexpr KeyWithDefault kRecall{{section::kCommands, "Recall"}, ""};
// 1: "connect NAME PASSWORD" typed with no world is a login too: its
// password is kept out of the recall keys, the history, the echo and the log.
inline constexpr KeyWithDefault kHideConnectPassword{{section::kCommands, "HideConnectPassword"}, "0"};
// The keypad with Num Lock off runs these command lists: KP1 to KP9, KPPlus,
// KPMinus. A missing key leaves the key as it was (Num Lock on: digits).
inline constexpr KeyWithDefault kKeypadKeys[] = {
    {{section::kKeypad, "KP1"}, ""}, {{section::kKeypad, "KP2"}, ""}, {{section::kKeypad, "KP3"}, ""},
    {{section::kKeypad, "KP4"}, ""}, {{section::kKeypad, "KP5"}, ""}, {{section::kKeypad, "KP6"}, ""},
    {{section::kKeypad, "KP7"}, ""}, {{section::kKeypad, "KP8"}, ""}, {{section::kKeypad, "KP9"}, ""},
    {{section::kKeypad, "KPPlus"}, ""}, {{section::kKeypad, "KPMinus"}, ""}};

// Desktop manners.
// "Words": the captions say the game and the connection in words rather
// than the steps of the receive and send paths.
inline constexpr KeyWithDefault kCaptions{{section::kDisplay, "Captions"}, "Status"};
// The title of the program's message boxes; missing: the old desktop's.
inline constexpr KeyWithDefault kBoxTitle{{section::kDisplay, "BoxTitle"}, ""};
// 1: a selection in the terminal also sets the X primary selection.
inline constexpr KeyWithDefault kPrimarySelection{{section::kDisplay, "PrimarySelection"}, "0"};
// 1: Help > Contents opens in a window of the program.
inline constexpr KeyWithDefault kHelpWindow{{section::kDisplay, "HelpWindow"}, "0"};
// 1: Edit Triggers leaves the main window as it is, and trigger.txt is read
// again whenever it changes on disk.
inline constexpr KeyWithDefault kWatchTriggerFile{{"Triggers", "WatchFile"}, "0"};
// 0: the command history window is hidden (Window > Command History shows
// it again and writes the key); missing, it shows at start as it always did.
inline constexpr KeyWithDefault kShowHistory{{section::kDisplay, "ShowHistory"}, "1"};
inline constexpr KeyWithDefault kDesktopMannersKeys[] = {kCaptions,   kBoxTitle,         kPrimarySelection,
                                                         kHelpWindow, kWatchTriggerFile, kShowHistory};

// Screen readers. "All": lines arriving in the terminal are told to
// assistive technology as inserted text, once per batch; anything else
// tells nothing (the text stays readable).
inline constexpr KeyWithDefault kAnnounce{{"Accessibility", "Announce"}, "None"};
// Speech through the desktop's speech service: Auto speaks while a screen
// reader runs, On always, Off never (what the player asks for with #speak
// and the keys is still said).
inline constexpr KeyWithDefault kSpeech{{"Accessibility", "Speech"}, "Off"};
// 1: a command the player sends stops what is being said.
inline constexpr KeyWithDefault kInterruptOnSend{{"Accessibility", "InterruptOnSend"}, "0"};
// Changed: a prompt is spoken only when it differs from the last; All; None.
inline constexpr KeyWithDefault kSpeakPrompts{{"Accessibility", "SpeakPrompts"}, "All"};
// 1: the keypad's digits walk with Num Lock on too; Auto: while a screen
// reader runs (its desktop layout takes the keypad while Num Lock is off).
inline constexpr KeyWithDefault kNumLockWalks{{"Keypad", "NumLockWalks"}, "0"};

// 1: the player's Lua scripts run (#lua, the files below).
inline constexpr KeyWithDefault kScriptsEnabled{{"Scripts", "Enabled"}, "0"};
// The script files run at start and at #lua reload, separated by ";": a
// folder stands for its *.lua files in name order. Empty or missing: the
// folder "scripts" of the program's files.
inline constexpr KeyWithDefault kScriptFiles{{"Scripts", "Files"}, ""};
}  // namespace key

}  // namespace kelda
