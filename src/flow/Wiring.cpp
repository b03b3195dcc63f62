// The session is put together here, at the top of the core: each timer and
// each notice of a lower floor is wired to what the flow does with it, so
// that no floor below has to call up.
#include "session/Session.h"

#include <QTimer>

#include "flow/DesktopManners.h"
#include "session/View.h"
#include "automation/Tickers.h"
#include "automation/TimedAction.h"
#include "automation/TriggerTable.h"
#include "command/Runs.h"
#include "flow/Automation.h"
#include "flow/Incoming.h"
#include "flow/Scripts.h"
#include "flow/Worlds.h"
#include "net/Dialer.h"
#include "command/WordCompletion.h"
#include "net/LineAssembler.h"
#include "net/OutputQueue.h"
#include "net/ReceiveTimers.h"
#include "net/Reconnect.h"
#include "net/Send.h"
#include "net/TelnetEngine.h"
#include "net/TelnetSession.h"
#include "platform/Desktop.h"
#include "platform/ProfileFile.h"
#include "platform/SecretStore.h"
#include "platform/Sockets.h"
#include "screen/Scrollback.h"
#include "speech/Speech.h"
#include "terminal/SurfaceRuns.h"
#include "terminal/Terminal.h"

namespace kelda {

// Members are initialised in the order Session declares them, not the order written here, so
// settings has to be declared before tickers, which is handed it. The callbacks hold the session's
// address: the session must stay where it was made for as long as they can run.
Session::Session(Desktop& desktop, std::string programFolder, std::string commandLine)
    : desktop(desktop),
      programFolder(std::move(programFolder)),
      commandLine(std::move(commandLine)),
      settings(desktop),
      surface(std::make_unique<SurfaceRuns>()),
      sockets(std::make_unique<Sockets>()),
      telnet(std::make_unique<TelnetEngine>()),
      lineAssembler(std::make_unique<LineAssembler>()),
      output(std::make_unique<OutputQueue>([this] { ConnectionStalled(*this); })),
      dialer(std::make_unique<Dialer>()),
      ReconnectTimer(std::make_unique<QTimer>()),
      receiveTimers(std::make_unique<ReceiveTimers>()),
      MinuteTimer(std::make_unique<QTimer>()),
      WindowSizeWait(std::make_unique<QTimer>()),
      triggerTable(std::make_unique<TriggerTable>()),
      completer(std::make_unique<WordCompleter>()),
      tickers(std::make_unique<Tickers>(settings, [this](const std::string& commands) { TickerTick(*this, commands); })),
      runs(std::make_unique<Runs>(*this)),
      speech(std::make_unique<Speech>()) {
  // Made in the body, once the members initialised above exist, since it is given the whole
  // session.
  scripts = std::make_unique<Scripts>(*this);
  // The store's notices are shown as the program's own errors.
  settings.notice = [this](const std::string& notice) { PrintToScreen(*this, notice, kKeldaError); };
  // One notice serves two listeners: the command runs hear of the change before the scripts do.
  events.connectionChanged = [this] {
    runs->ConnectionChanged();
    scripts->ConnectionChanged();
  };
  // The scripts are told before ConnectionMade does its part; swapping the two would change what a
  // script finds when it hears of the connection.
  events.connectionMade = [this] {
    scripts->Connected();
    ConnectionMade(*this);
  };
  // The answer is passed back to whoever raised the event: true means that a script's alias took
  // the command, so it must not be dropped here.
  events.typedCommand = [this](const std::string& command) { return scripts->TypedCommand(command); };
  events.luaCommand = [this](const std::string& argument) { scripts->LuaCommand(argument); };
  events.connectToWorld = [this](const std::string& world) { ConnectToWorld(*this, world); };

  ReceiveTimers& timers = *receiveTimers;
  // Reader and ReadNow end in the same ReaderTick, so there is one way of reading whichever timer
  // fires. These connections have no receiver object: they last until their timer is destroyed,
  // and the timers belong to the session.
  QObject::connect(&timers.Reader, &QTimer::timeout, [this] { ReaderTick(*this); });
  QObject::connect(&timers.ReadNow, &QTimer::timeout, [this] { ReaderTick(*this); });
  QObject::connect(&timers.ReceiveAfterSend, &QTimer::timeout, [this] {
    // The connection may have ended between the start of this timer and its firing.
    if (state.connection.connected) ReceiveData(*this);
  });
  QObject::connect(&timers.PromptWait, &QTimer::timeout, [this] { PromptQuiet(*this); });
  QObject::connect(&timers.UnmarkedPromptWait, &QTimer::timeout, [this] { UnmarkedPromptQuiet(*this); });

  // The interval is in milliseconds. This timer is not made single-shot, so once started it goes
  // on firing; it is only set up here, not started.
  MinuteTimer->setInterval(60000);
  QObject::connect(MinuteTimer.get(), &QTimer::timeout, [this] { MinuteTimerTick(*this); });
  // A QTimer started again while it runs begins its wait anew, so starts that follow one another
  // within kWindowSizeSettleMs lead to a single WindowSizeSettled.
  WindowSizeWait->setSingleShot(true);
  WindowSizeWait->setInterval(kWindowSizeSettleMs);
  QObject::connect(WindowSizeWait.get(), &QTimer::timeout, [this] { WindowSizeSettled(*this); });
  // Fires once for each start. No interval is set here, so the wait has to be given by the code
  // that starts it.
  ReconnectTimer->setSingleShot(true);
  QObject::connect(ReconnectTimer.get(), &QTimer::timeout, [this] { ReconnectNow(*this); });
}

// The scripts go first: what they hold (timers, patterns) belongs to the
// rest of the session.
Session::~Session() { scripts.reset(); }

}  // namespace kelda
