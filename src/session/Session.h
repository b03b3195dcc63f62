#pragma once
// The one session of the program: the shared state, the parts of the
// connection, the terminal and the platform services, built in main() (or
// by a test) and passed by reference to every procedure. Nothing reaches it
// through a global. It holds no widget: what it shows goes through its view.

#include <functional>
#include <memory>
#include <string>

#include "session/SharedState.h"
#include "settings/Settings.h"

class QTimer;

namespace kelda {

class Desktop;
class View;
class Sockets;
class TelnetEngine;
class LineAssembler;
class OutputQueue;
class TriggerTable;
class Tickers;
class WatchMatcher;
class Runs;
class WordCompleter;
class TriggerFileWatch;
class SurfaceRuns;
class Terminal;
class TerminalOutlet;
class ReceiveTimers;
class Dialer;
class Speech;
class Scripts;
class SecretStore;

class Session {
 public:
  // `programFolder` is where kelda.ini lives; `commandLine` is the text after
  // the program's own name.
  Session(Desktop& desktop, std::string programFolder, std::string commandLine);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  SharedState state;
  Desktop& desktop;
  // What shows the session: the windows, or a recording view in tests. Set
  // by whoever makes the session, before start-up.
  View* view = nullptr;
  const std::string programFolder;
  const std::string commandLine;
  // Where the help page (docs/kelda.html) is: the program's folder, or the
  // shipped files of an installed program.
  std::string shippedFolder = programFolder;

  // kelda.ini, read and written through the settings store.
  SettingsStore settings;

  // What the terminal has drawn, which the surface widget paints, and the
  // terminal itself, made once the settings say which.
  std::unique_ptr<SurfaceRuns> surface;
  std::unique_ptr<Terminal> terminal;
  // Where the terminal reports to: the view and the caption.
  std::unique_ptr<TerminalOutlet> terminalOutlet;

  // The sockets layer, the telnet engine, the line assembler and the output
  // queue of the one connection.
  std::unique_ptr<Sockets> sockets;
  std::unique_ptr<TelnetEngine> telnet;
  std::unique_ptr<LineAssembler> lineAssembler;
  std::unique_ptr<OutputQueue> output;

  // Opens a connection without stopping the window (names, connect,
  // encryption), and the wait before connecting again when the game has
  // dropped the connection.
  std::unique_ptr<Dialer> dialer;
  std::unique_ptr<QTimer> ReconnectTimer;

  // The receive path's timers and the socket's notifications.
  std::unique_ptr<ReceiveTimers> receiveTimers;
  // The timed action's: it runs once a minute while the action is on.
  std::unique_ptr<QTimer> MinuteTimer;
  // A resize or font change waits here a moment, so that the game hears the
  // new window size once per gesture.
  std::unique_ptr<QTimer> WindowSizeWait;

  // The trigger table compiled for matching, the scripts' triggers among
  // them; LoadTriggers builds it.
  std::unique_ptr<TriggerTable> triggerTable;
  // The watch list compiled for matching, at its first use.
  std::unique_ptr<WatchMatcher> watchMatcher;

  // The words the game sent lately, for Tab on the command line.
  std::unique_ptr<WordCompleter> completer;

  // Reads trigger.txt again when it changes ([Triggers] WatchFile).
  std::unique_ptr<TriggerFileWatch> triggerFileWatch;

  // The player's named repeating timers ([Tickers]).
  std::unique_ptr<Tickers> tickers;

  // The runs of commands: the PAUSE under way and the runs held behind it.
  std::unique_ptr<Runs> runs;

  // What is spoken of the game and the program, and the voice it speaks
  // with, which the windows give it.
  std::unique_ptr<Speech> speech;
  // The desktop's keyring, where a world's password is kept when the player
  // asks. Set by whoever makes the session; none: no keyring answers.
  std::unique_ptr<SecretStore> secrets;

  // The player's Lua scripts.
  std::unique_ptr<Scripts> scripts;

  // What the flow above does when the connection changes, set where the
  // session is wired (flow/Wiring): the net layer tells, and never calls up.
  struct Events {
    // A connection was made or ended: what began under the last one (a
    // pause, a replay) stops.
    std::function<void()> connectionChanged;
    // A connection was made and is read from now: the startup sequence and
    // the first receive follow.
    std::function<void()> connectionMade;
    // A typed command, before its alias and hash reading: true when one of
    // the player's scripts took it.
    std::function<bool(const std::string&)> typedCommand;
    // #lua and what follows it.
    std::function<void(const std::string&)> luaCommand;
    // The player chose a world of the list in the server box.
    std::function<void(const std::string& world)> connectToWorld;
  };
  Events events;

  // Every change of connection goes through here.
  void ConnectionChanged() {
    ++state.connection.generation;
    if (events.connectionChanged) events.connectionChanged();
  }
};

}  // namespace kelda
