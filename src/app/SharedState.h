#pragma once
// Every program-wide variable of the client, named once, with its value at
// start. Flags that the program has not set yet count as false.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Colour.h"
#include "platform/SocketAddress.h"

namespace kelda {

inline constexpr int kScreenSlots = 5000;       // scrollback slots 1..5000
inline constexpr int kScreenResetAt = 4900;     // the buffer empties after this slot
inline constexpr int kTableSlots = 255;         // triggers and watch list: 1..255
inline constexpr int kLineWordSlots = 256;      // lineWords: 0..255
inline constexpr int kRecallSlots = 21;         // recallBuffer: 0..20

// Whether the last game text put on the connection ended its line; Nothing
// while a replay has sent nothing yet.
enum class SentLine { Nothing, Open, Ended };

struct SharedState {
  // The application title that message boxes without a title of their own
  // carry; the About command changes it.
  std::string appTitle = "KELDA Master for Win95";

  // Connection and receive/send state.
  std::int32_t mudSocket = 0;
  std::string mudAddress;
  std::string mudPort;
  bool connected = false;
  bool connecting = false;      // the Connect command is under way
  bool connectionMade = false;  // a connection has been made in this run
  bool autoConnect = false;
  bool linkDeadRequested = false;
  bool receiving = false;
  std::int16_t readerIdleTicks = 0;
  bool filePlaying = false;
  std::int16_t replayDepth = 0;  // file replays running inside one another
  // The files and bytes that the replay under way has played, with every
  // replay inside it, and whether its bound has stopped it.
  long replayFiles = 0;
  long long replayBytes = 0;
  bool replayStopped = false;
  SentLine sentLine = SentLine::Nothing;
  std::string lineEnd;
  SocketAddress localAddress;
  SocketAddress serverAddress;

  // Switches and modes. The Alternate CR switch is the check mark of its
  // menu item and has no variable.
  bool triggersEnabled = false;
  bool echoSends = false;
  bool loggingEnabled = false;
  bool awayMode = false;
  bool timerEnabled = false;
  bool rescueArmed = false;
  double startupMode = 0.0;
  bool highlightLine = false;

  // Settings held while the program runs.
  std::int16_t timedActionKey = 0;
  std::string logFileName;
  // The log file the player was told cannot be written, and the records it
  // has lost since; nothing while the log writes.
  std::optional<std::string> unwritableLog;
  long recordsNotLogged = 0;
  std::string speedwalkChar;
  std::string aliasChar;
  std::string aliasSubChar;
  std::string aliasSubCharPair;
  std::string commandChar;
  std::string incomingSubChar;
  std::string incomingSubCharPair;
  std::string targetSubChar;
  std::int16_t ansiHandling = 0;
  std::array<std::string, kTableSlots + 1> watchList;  // slots 1..255
  std::int16_t historyLimit = 0;
  std::string editorPath;

  // Automation tables and values.
  std::int16_t triggerCount = 0;
  std::array<std::string, kTableSlots + 1> triggerPatterns;  // slots 1..255
  std::array<std::string, kTableSlots + 1> triggerActions;   // slots 1..255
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
  std::array<std::string, kLineWordSlots> lineWords;  // slots 0..255
  std::size_t lineWordsFilled = 0;  // slots of lineWords from 0 that may hold a word

  // Display and command line. The scrollback is allocated once, slots 1..5000
  // (slot 0 is never used).
  std::vector<std::string> screenText = std::vector<std::string>(kScreenSlots + 1);
  std::vector<std::string> screenKind = std::vector<std::string>(kScreenSlots + 1);
  std::int16_t screenLast = 0;
  long linesSinceRedraw = 0;
  std::int16_t linesPerScreen = 0;
  std::array<std::string, kRecallSlots> recallBuffer;  // slots 0..20
  std::int16_t historyRecallIndex = 0;

  // The settings store's current section and file.
  std::string iniSection;
  std::string iniFile;
  std::int16_t iniRegistered = 0;

  // Palette entries 0..14 of the classic text-mode colours, and the grey of
  // panels and dialogs.
  std::array<Colour, 15> palette{};
  Colour panelGrey = 0;
};

}  // namespace kelda
