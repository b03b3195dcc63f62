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

// Screen readers. "All": lines arriving in the terminal are told to
// assistive technology as inserted text, once per batch; anything else
// tells nothing (the text stays readable).
inline constexpr KeyWithDefault kAnnounce{{"Accessibility", "Announce"}, "None"};
}  // namespace key

}  // namespace kelda
