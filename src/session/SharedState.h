#pragma once
// Every program-wide variable of the client, named once, with its value at
// start, grouped by the subsystem that owns it. Flags that the program has
// not set yet count as false.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Colour.h"
#include "platform/RegularFiles.h"
#include "platform/SocketAddress.h"
#include "platform/TextAttributes.h"
#include "platform/Wipe.h"
#include "session/LineFate.h"
#include "session/LineWords.h"
#include "settings/Worlds.h"

namespace kelda {

inline constexpr int kScreenSlots = 5000;       // scrollback slots 1..5000
inline constexpr int kScreenResetAt = 4900;     // the buffer empties after this slot
inline constexpr int kTableSlots = 255;         // triggers and watch list: 1..255
inline constexpr int kRecallSlots = 21;         // recallBuffer: 0..20

// Whether the last game text put on the connection ended its line; Nothing
// while a replay has sent nothing yet.
enum class SentLine { Nothing, Open, Ended };

// The one game connection and how text goes out on it.
struct ConnectionState {
  std::int32_t mudSocket = 0;
  std::string mudAddress;
  std::string mudPort;
  bool connected = false;
  bool connecting = false;      // the Connect command is under way
  bool connectionMade = false;  // a connection has been made in this run
  bool autoConnect = false;
  bool linkDeadRequested = false;
  SocketAddress localAddress;
  SocketAddress serverAddress;
  std::string lineEnd;
  bool echoSends = false;  // the ECHO SENDS switch
  // The game has taken over the echo (telnet WILL ECHO), as it does while it
  // asks for a password: what the player types now is a secret, shown and
  // kept nowhere.
  bool typingSecret = false;
  // What the command line held when the game took over the echo: typed in
  // the clear, so it is no secret, and it stays when the echo comes back.
  std::string typedBeforeSecret;
  // The connection's life, with the [Connection] keys.
  bool dialing = false;     // a look-up, connect or encryption is under way
  bool encrypted = false;   // the connection is encrypted
  bool quitTyped = false;   // QUIT went to the game on this connection
  std::string lastServer;   // the last server a connection was made to, as the player writes it
  bool connectFailed = false;  // the last connect, to mudAddress, could not be made
  bool reconnecting = false;  // connecting again after the game dropped us
  int reconnectTries = 0;     // tries since the game dropped us
  // When the connection was made, on the steady clock; one that ends
  // sooner than shortConnectionMs after is a failed try.
  std::chrono::steady_clock::time_point madeAt;
  int shortConnectionMs = 30000;
  // One more each time a connection is made and each time one ends: a
  // replay or a pause that outlives the connection it began under stops,
  // so that nothing of it goes into another.
  std::uint64_t generation = 0;
};

// Telnet as today's games speak it, for the one connection: what the game
// has told of itself out of band.
struct TelnetState {
  // The last GMCP message of each package, as the game named it, with its
  // JSON text; a package the game sends again replaces its entry.
  struct GmcpEntry {
    std::string package;
    std::string json;
  };
  std::vector<GmcpEntry> gmcp;
  // The server's MSSP variables, each with its values, as last sent.
  struct MsspEntry {
    std::string name;
    std::vector<std::string> values;
  };
  std::vector<MsspEntry> mssp;
  // [GMCP]: the Char.Vitals fields of the HP, MP and CR gauges, each
  // followed by the field of its maximum.
  std::array<std::string, 6> vitalsFields;
};

// The receive path that makes whole lines of what the game sends.
struct ReceiveState {
  bool receiving = false;
  std::int16_t readerIdleTicks = 0;
  bool alternateCr = false;  // the Alternate CR Handling switch
  // The game line whose stages and trigger actions are running, if any.
  LineFate* handledLine = nullptr;
};

// The words of the game line being handled, for word references.
struct WordsState {
  LineWords lineWords;  // slots 0..255
};

// Gauge colours.
inline constexpr Colour kGaugeDarkGreen = 0x00C000;
inline constexpr Colour kGaugeGreen = 0x00FF00;
inline constexpr Colour kGaugeYellow = 0xFFFF00;
inline constexpr Colour kGaugeOrange = 0xC04000;
inline constexpr Colour kGaugeRed = 0xFF0000;

// The three gauges of the status bar: hit points (HP), mana (MP) and carry
// (CR), in the order of the markers.
enum class Gauge { Hits, Mana, Carry };
struct GaugeState {
  std::optional<std::int16_t> value;  // the reading shown; none before the first
  Colour colour = kGaugeDarkGreen;
};

// The health gauges and the critical-hits rescue.
struct HealthState {
  std::string healthLeftTrigger;
  std::string healthCenterTrigger;
  std::string healthRightTrigger;
  std::int16_t healthLeftMax = 0;
  std::int16_t healthCenterMax = 0;
  std::int16_t healthRightMax = 0;
  std::int16_t healthRightReverse = 0;
  std::int16_t healthSpacing = 0;
  std::int16_t criticalLevel = 0;
  std::string criticalAction;
  bool rescueArmed = false;  // the RESCUE switch
  std::array<GaugeState, 3> gauges;
  GaugeState& Of(Gauge gauge) { return gauges[static_cast<std::size_t>(gauge)]; }
  const GaugeState& Of(Gauge gauge) const { return gauges[static_cast<std::size_t>(gauge)]; }
};

// Target acquisition: the automatic target, picked out of game lines by
// the watch list, the manual one that the player types, and which of them
// is selected. Selecting the automatic one locks it.
enum class TargetOption { Auto, Manual, None };
struct TargetsState {
  std::array<std::string, kTableSlots + 1> watchList;  // slots 1..255
  std::string targetSubChar;
  std::string autoTarget = "Auto";
  std::string manualTarget = "Man";
  TargetOption selected = TargetOption::Manual;
  // The colour the player gave the panel; none while it has the panel's own.
  std::optional<Colour> colour;
};

// A file as it stands on disk, to see when it changes: its size and
// modification time, or nothing while there is none.
struct FileStamp {
  bool exists = false;
  long long size = 0;
  long long modified = 0;  // nanoseconds
  bool operator==(const FileStamp&) const = default;
};

// The trigger table.
struct TriggersState {
  FileStamp loadedFile;  // trigger.txt as it stood when the table was read
  bool triggersEnabled = false;  // the TRIGGERS switch, the master of every group
  std::int16_t triggerCount = 0;
  // A phrase in lower case; an expression (/.../, with [Triggers] Regex) as written.
  std::array<std::string, kTableSlots + 1> triggerPatterns;  // slots 1..255
  std::array<std::string, kTableSlots + 1> triggerActions;   // slots 1..255
  // What trigger-groups.txt says of each slot: its group (empty for none)
  // and whether the player switched it off; and the groups switched off.
  std::array<std::string, kTableSlots + 1> triggerGroups;
  std::array<bool, kTableSlots + 1> triggerOff{};
  std::vector<std::string> groupsOff;
};

// The once-a-minute timed action.
struct TimedActionState {
  bool timerEnabled = false;  // the TIMER switch
  std::int16_t timedActionKey = 0;
};

// The command line and the command language's marker characters.
struct CommandLineState {
  std::string speedwalkChar;
  std::string aliasChar;
  std::string aliasSubChar;
  std::string aliasSubCharPair;
  std::string commandChar;
  std::string incomingSubChar;
  std::string incomingSubCharPair;
  // Slots 0..20, or 0..[Commands] Recall. With the Recall key, slot 0 keeps
  // the line being typed while Up and Down walk the others.
  std::vector<std::string> recallBuffer = std::vector<std::string>(kRecallSlots);
  std::size_t recallFilled = 0;     // slots from 1 that hold a submitted line
  bool recallStopsAtOldest = false;  // the Recall key: Up stops at the oldest line
  std::int16_t historyRecallIndex = 0;
  std::int16_t historyLimit = 0;
  bool awayMode = false;  // the AWAY switch
};

// File replays and the startup sequence.
struct ReplayState {
  std::int16_t replayDepth = 0;  // file replays running inside one another
  // The files and bytes that the replay under way has played, with every
  // replay inside it, and whether its bound has stopped it.
  long replayFiles = 0;
  long long replayBytes = 0;
  bool replayStopped = false;
  SentLine sentLine = SentLine::Nothing;
  double startupMode = 0.0;
};

// The game log.
struct LogState {
  bool loggingEnabled = false;  // the LOGGING switch
  std::string logFileName;
  // The log file the player was told cannot be written, and the records it
  // has lost since; nothing while the log writes.
  std::optional<std::string> unwritableLog;
  long recordsNotLogged = 0;
  // The colours and attributes the last game line logged as HTML left in force.
  TextAttributes htmlAttributes;
  // The log file held open between records ([Logging] KeepOpen).
  KeptFile keptLog;
};

// The external editor.
struct EditorState {
  std::string editorPath;
};

// The terminal window's scroll bar `scrollBar` as the terminal sets it; the
// window shows it. A position is kept within the range, as a scroll bar
// keeps it.
struct ScrollBarState {
  int minimum = 0;
  int maximum = 0;
  int value = 0;
  int pageStep = 10;
  int singleStep = 1;

  void SetRange(int low, int high) {
    minimum = low;
    maximum = high > low ? high : low;
    SetValue(value);
  }
  void SetMaximum(int high) { SetRange(minimum < high ? minimum : high, high); }
  void SetValue(int position) { value = position < minimum ? minimum : position > maximum ? maximum : position; }
};

// How many rows and characters of the terminal's font fit its surface.
struct TerminalSize {
  int rows = 1;
  int columns = 1;
};

// The classic terminal's scrollback, allocated once, slots 1..5000 (slot 0
// is never used), and how lines are shown.
struct DisplayState {
  // The terminal window's caption: a status line for short progress texts.
  std::string caption = "Status";
  std::vector<std::string> screenText = std::vector<std::string>(kScreenSlots + 1);
  std::vector<std::string> screenKind = std::vector<std::string>(kScreenSlots + 1);
  // The colour a trigger gave a slot's line, drawn over the whole of it.
  std::vector<std::optional<Colour>> screenHighlight = std::vector<std::optional<Colour>>(kScreenSlots + 1);
  std::int16_t screenLast = 0;
  long linesSinceRedraw = 0;
  std::int16_t linesPerScreen = 0;
  std::int16_t ansiHandling = 0;
  ScrollBarState scrollBar;
  // The window has been shown and its size has settled since (a desktop
  // maximises a window a moment after showing it): only then is the size
  // the player sees told to a game.
  bool terminalSizeSettled = false;
};

// How the log writes what it keeps.
enum class LogFormat { Raw, Plain, Html };

// The rules of play that kelda.ini chooses, read once at start: each is off
// for an older kelda.ini, which keeps the rules of old.
struct PlayRules {
  bool keepCase = false;          // [Triggers] KeepCase: actions as written
  bool anyLineEnd = false;        // [Replay] AnyLineEnd: CR LF, LF or CR end a command
  bool keepUndefined = false;     // [Commands] KeepUndefined: a reference to nothing as typed
  std::string escapeChar;         // [Commands] Escape; empty: none
  LogFormat logFormat = LogFormat::Raw;  // [Logging] Format
  bool logCommands = false;       // [Logging] Commands
  bool logTimestamps = false;     // [Logging] Timestamps
  bool logKeepOpen = false;       // [Logging] KeepOpen
  bool actionsAfterLine = false;  // [Display] ActionsAfterLine
  bool triggerExpressions = false;  // [Triggers] Regex: /.../ patterns
  bool logGagged = true;          // [Logging] Gagged: gagged lines are logged
  bool sayAliasDefined = false;   // [Commands] SayAliasDefined
};

// How the windows behave on today's desktops ([Display] and [Triggers] keys
// read at start; an older kelda.ini keeps the windows of old).
struct DesktopState {
  bool captionsInWords = false;   // the game and the connection in words
  bool titleFromSettings = false;  // message boxes carry [Display] BoxTitle
  bool primarySelection = false;  // a selection also sets the X primary selection
  bool helpWindow = false;        // Help > Contents in a window of the program
  bool watchTriggerFile = false;  // trigger.txt read again when it changes
};

// The login that goes with a world's connection: sent when the connection
// is made, and again each time it is made anew.
struct WorldLogin {
  LoginKind kind = LoginKind::None;
  std::string character;
  std::string form;        // the login command, with %n and %p
  std::string afterLogin;  // commands run once logged in
  SecretText password;
  // On the connection now: what of the login has gone.
  bool nameSent = false;
  bool passwordSent = false;
};

// The worlds of the world list, as the rest of the program needs them.
struct WorldsState {
  // The login forms whose passwords are kept out of everything that keeps or
  // shows a command: the worlds' command forms, and "connect %n %p" with
  // [Commands] HideConnectPassword=1.
  std::vector<std::string> loginForms;
  // The world whose login goes with the connection; none for a server
  // connected to by its address.
  std::optional<WorldLogin> login;
  // A connect to a world waits for its password (from the keyring, or the
  // player): its number, so that an answer for a connect given up since is
  // let go. 0: none waits.
  std::uint64_t waiting = 0;
  std::uint64_t connects = 0;
};

struct SharedState {
  // The application title that message boxes without a title of their own
  // carry; the About command changes it.
  std::string appTitle = "KELDA Master for Win95";

  ConnectionState connection;
  TelnetState telnet;
  ReceiveState receive;
  WordsState words;
  HealthState health;
  TargetsState targets;
  TriggersState triggers;
  TimedActionState timedAction;
  CommandLineState commandLine;
  ReplayState replay;
  LogState log;
  EditorState editor;
  DisplayState display;
  PlayRules rules;
  DesktopState desktop;
  WorldsState worlds;

  // Palette entries 0..14 of the classic text-mode colours, and the grey of
  // panels and dialogs.
  std::array<Colour, 15> palette = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000,
                                    0x800080, 0x808000, 0xC0C0C0, 0x808080, 0x0000FF,
                                    0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};
  Colour panelGrey = 0xC0C0C0;
};

}  // namespace kelda
