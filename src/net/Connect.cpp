#include "net/Connect.h"

#include <QObject>
#include <algorithm>
#include <optional>
#include <utility>

#include "session/Session.h"
#include "session/View.h"
#include "net/CertificateTrust.h"
#include "net/Dialer.h"
#include "net/Receive.h"
#include "net/Reconnect.h"
#include "net/ServerAddress.h"
#include "net/LineAssembler.h"
#include "net/OutputQueue.h"
#include "net/ReceiveTimers.h"
#include "net/Send.h"
#include "net/TelnetSession.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "platform/Sockets.h"
#include "settings/Settings.h"
#include "settings/Worlds.h"
#include "screen/Caption.h"
#include "screen/Scrollback.h"
#include "terminal/TerminalOptions.h"

namespace kelda {

namespace {

constexpr const char* kNoAddress = "255.255.255.255";
constexpr std::uint16_t kSocketsVersion = 257;  // 1.1
constexpr int kConnectAttempts = 3;
// Write readiness too: what the socket could not take at once waits in the
// output queue until the socket says it can take more.
constexpr int kSocketEvents =
    wsa::kFD_READ | wsa::kFD_WRITE | wsa::kFD_OOB | wsa::kFD_ACCEPT | wsa::kFD_CONNECT | wsa::kFD_CLOSE;

void Message(Session& session, const std::string& text) {
  session.desktop.MessageBox(text, session.state.appTitle, MessageButtons::Ok, MessageIcon::None);
}

// The port as typed: a whole number from 1 to 65535 in decimal digits,
// blanks around it allowed. Anything else names no port a game can listen
// on, and is refused rather than bent into one.
std::optional<std::uint16_t> PortNumber(const std::string& typed) {
  std::optional<long> number = WholeNumberFrom(typed, 1, 65535);
  if (!number) return std::nullopt;
  return static_cast<std::uint16_t>(*number);
}

void RefusePort(Session& session, const std::string& typed) {
  Message(session, "'" + typed + "' is not a port: enter a whole number from 1 to 65535.");
}

SocketAddress AnyLocalAddress() {
  SocketAddress address;
  address.family = wsa::kAF_INET;
  return address;
}

// The server to connect to, as given: the address as typed and the port as
// typed with its number.
struct Server {
  std::string address;
  std::string port;
  std::uint16_t portNumber = 0;
};

// Asks for the address and then the port, offering what is known, until the
// port is one; nothing when the player cancels either box.
std::optional<Server> AskForServer(Session& session, const std::string& addressPrompt, std::string address,
                                   std::string port) {
  Desktop& desktop = session.desktop;
  std::optional<std::string> typed =
      desktop.InputBoxOrCancel(addressPrompt, "Internet address for the Mud", address, false);
  if (!typed) return std::nullopt;
  address = Trim(*typed);
  for (;;) {
    typed = desktop.InputBoxOrCancel("Enter the port #", "Port :", port, false);
    if (!typed) return std::nullopt;
    port = *typed;
    if (std::optional<std::uint16_t> number = PortNumber(port)) return Server{address, port, *number};
    RefusePort(session, port);
  }
}

// The server from the command line, or from the player when the command
// line names none (or a port that is none) or the menu asked.
std::optional<Server> ChooseServer(Session& session) {
  SharedState& state = session.state;
  if (!state.connection.autoConnect) {
    return AskForServer(session, "Enter the Telnet address in numeric format. Do NOT include the port number",
                        ReadSetting(session.settings, key::kMudName), ReadSetting(session.settings, key::kMudPort));
  }
  const std::string& line = session.commandLine;
  std::size_t colon = line.find(':');
  std::string address = colon == std::string::npos ? line : line.substr(0, colon);
  std::string port = colon == std::string::npos ? std::string() : line.substr(colon + 1);
  if (colon == std::string::npos || address.empty() || port.empty()) {
    Message(session, "Invalid command line! " + line);
  } else if (std::optional<std::uint16_t> number = PortNumber(port)) {
    return Server{address, port, *number};
  } else {
    RefusePort(session, port);
  }
  return AskForServer(session, "Enter the Telnet address for the MUD. Do NOT include the port number", address,
                      port);
}

}  // namespace

namespace {

// The player may connect again after a connection has been made and closed;
// a failure then leaves the program open on the scrollback, as the closed
// connection did. The first connection's failures end the program, unless
// the settings keep it open.
class ConnectAttempt {
 public:
  explicit ConnectAttempt(Session& session) : session_(session) { session.state.connection.connecting = true; }
  ~ConnectAttempt() { session_.state.connection.connecting = false; }
  ConnectAttempt(const ConnectAttempt&) = delete;
  ConnectAttempt& operator=(const ConnectAttempt&) = delete;

  void Fail() {
    SharedState& state = session_.state;
    if (!state.connection.connectionMade && !StaysOpen(session_)) Disconnect(session_);
    session_.sockets->closesocket(static_cast<std::int16_t>(state.connection.mudSocket));
    session_.sockets->WSACleanup();
    state.connection.connected = false;
    session_.desktop.SetMousePointer(MousePointer::Default);
    PrintToScreen(session_, "Not connected. File > Connect tries again.", kKeldaError);
  }

 private:
  Session& session_;
};

// A fresh socket bound to any local address, in place of one whose connect
// did not succeed: a socket left half-way through a connect that timed out
// would refuse every later attempt at once.
void ReplaceSocket(Session& session) {
  SharedState& state = session.state;
  Sockets& sockets = *session.sockets;
  sockets.closesocket(static_cast<std::int16_t>(state.connection.mudSocket));
  state.connection.mudSocket = static_cast<std::int16_t>(sockets.socket(wsa::kAF_INET, wsa::kSOCK_STREAM, 0));
  sockets.bind(state.connection.mudSocket, state.connection.localAddress, sizeof(SocketAddress));
}

// From now on the socket tells when it can be read, was closed, or can take
// more to send; it is non-blocking.
void RegisterForNotices(Session& session) {
  ReceiveTimers* timers = session.receiveTimers.get();
  auto notified = [timers, &session](int message, long event) {
    if (event != wsa::kFD_WRITE) {
      timers->PostNotification(message);
      return;
    }
    // From the event loop, not from inside the notice: the send may close
    // the socket, and with it the notifier that is telling.
    QMetaObject::invokeMethod(timers, [&session] { SendWaiting(session); }, Qt::QueuedConnection);
  };
  session.sockets->WSAAsyncSelect(static_cast<std::int16_t>(session.state.connection.mudSocket), notified,
                                  kSocketMessage, kSocketEvents);
}

}  // namespace

void ForgetLastConnection(Session& session) {
  StartTelnet(session);
  session.lineAssembler->Reset();
  ForgetWaitingLine(session);
  session.output->Clear();
  session.state.connection.encrypted = false;
  session.state.connection.quitTyped = false;
}

namespace {
void ConnectWithServerBox(Session& session, bool atStartUp);
}  // namespace

bool UsesServerBox(Session& session) { return ReadTruth(ReadSetting(session.settings, key::kServerBox), false); }

std::vector<std::string> RecentServers(Session& session) {
  std::vector<std::string> recent;
  for (int slot = 1; slot <= kRecentServers; ++slot) {
    std::string server = Trim(ReadSetting(session.settings, section::kConnection, key::kRecentPrefix + Decimal(slot)));
    if (IsNoDefault(server) || server.empty()) continue;
    recent.push_back(server);
  }
  return recent;
}

namespace {

// The certificates the player accepted, kept in kelda.ini.
class SettingsPins : public CertificatePins {
 public:
  explicit SettingsPins(Session& session) : session_(session) {}
  std::optional<std::string> Find(const std::string& server) const override {
    std::string pin = Trim(ReadSetting(session_.settings, section::kCertificates, server));
    if (IsNoDefault(pin) || pin.empty()) return std::nullopt;
    return pin;
  }
  void Remember(const std::string& server, const std::string& fingerprint) override {
    WriteSetting(session_.settings, section::kCertificates, server, fingerprint);
  }

 private:
  Session& session_;
};

// The saved server, [Mud] Mudname and Port, encrypted with [Mud] TLS=1.
std::optional<ServerAddress> SavedServerAddress(Session& session) {
  std::string host = Trim(ReadSetting(session.settings, key::kMudName));
  if (IsNoDefault(host) || host.empty()) return std::nullopt;
  std::optional<long> port = WholeNumberFrom(Trim(ReadSetting(session.settings, key::kMudPort)), 1, 65535);
  if (!port) return std::nullopt;
  return ServerAddress{host, static_cast<std::uint16_t>(*port), ReadTruth(ReadSetting(session.settings, key::kMudTls), false)};
}

// The saved server as the player would write it.
std::string SavedServer(Session& session) {
  if (std::optional<ServerAddress> saved = SavedServerAddress(session)) return saved->Text();
  std::string host = Trim(ReadSetting(session.settings, key::kMudName));
  std::string port = Trim(ReadSetting(session.settings, key::kMudPort));
  if (IsNoDefault(host) || host.empty()) return std::string();
  return host + ":" + (IsNoDefault(port) ? std::string() : port);
}

// One game however it is written: host names are the same in any case, and
// whether it is encrypted is no part of which game it is.
bool SameServer(const ServerAddress& one, const ServerAddress& other) {
  return one.port == other.port && EqualsNoCase(one.host, other.host);
}

// Whether the player has played the server encrypted: it is the saved
// server with [Mud] TLS=1, a recent server written with tls://, or one
// whose certificate the player accepted.
bool KnownEncrypted(Session& session, const ServerAddress& server) {
  std::optional<ServerAddress> saved = SavedServerAddress(session);
  if (saved && saved->tls && SameServer(*saved, server)) return true;
  for (const std::string& each : RecentServers(session)) {
    ServerAddressReading reading = ReadServerAddress(each);
    if (reading.address && reading.address->tls && SameServer(*reading.address, server)) return true;
  }
  return SettingsPins(session).Find(PinKey(server)).has_value();
}

// A server once played encrypted is encrypted however it is written now
// (the command line, the boxes of old, a plain host:port in the server
// box), so that its password never goes out in clear.
ServerAddress AsPlayedBefore(Session& session, ServerAddress server) {
  if (!server.tls && KnownEncrypted(session, server)) server.tls = true;
  return server;
}

// The recent list with `first` at its head, in order, and each server once.
void WriteRecentServers(Session& session, const std::vector<ServerAddress>& first) {
  std::vector<ServerAddress> recent;
  auto listed = [&recent](const ServerAddress& server) {
    return std::any_of(recent.begin(), recent.end(),
                       [&server](const ServerAddress& each) { return SameServer(each, server); });
  };
  for (const ServerAddress& server : first) {
    if (!listed(server)) recent.push_back(server);
  }
  for (const std::string& each : RecentServers(session)) {
    ServerAddressReading reading = ReadServerAddress(each);
    if (!reading.address || listed(*reading.address)) continue;
    if (static_cast<int>(recent.size()) < kRecentServers) recent.push_back(*reading.address);
  }
  for (int slot = 1; slot <= kRecentServers; ++slot) {
    std::string name = key::kRecentPrefix + Decimal(slot);
    if (slot <= static_cast<int>(recent.size())) {
      WriteSetting(session.settings, section::kConnection, name, recent[static_cast<std::size_t>(slot - 1)].Text());
    } else if (!IsNoDefault(ReadSetting(session.settings, section::kConnection, name))) {
      WriteSetting(session.settings, section::kConnection, name, "");
    }
  }
}

// [Mud] is to name another server than an encrypted one it names: [Mud] TLS
// belongs to that one, so it stays known as encrypted in the recent list.
std::optional<ServerAddress> EncryptedServerLeavingMud(Session& session, const ServerAddress& next) {
  std::optional<ServerAddress> saved = SavedServerAddress(session);
  if (!saved || !saved->tls || SameServer(*saved, next)) return std::nullopt;
  return saved;
}

// The server the player has connected to goes first in the recent list,
// once, and into [Mud] as the one offered next time.
void RememberServer(Session& session, const ServerAddress& server) {
  HeldSettings held(session.settings);
  std::vector<ServerAddress> recent{server};
  if (std::optional<ServerAddress> kept = EncryptedServerLeavingMud(session, server)) recent.push_back(*kept);
  WriteSetting(session.settings, key::kMudName, server.host);
  WriteSetting(session.settings, key::kMudPort, Decimal(server.port));
  WriteSetting(session.settings, key::kMudTls.key, server.tls ? "1" : "0");
  WriteRecentServers(session, recent);
}

// What the server box named: a server, or a world of the world list.
struct Chosen {
  std::optional<ServerAddress> server;
  std::string world;
};

// Asks until the box names a server or a world; nothing when the player
// cancels. A world's name goes before a server written the same way.
std::optional<Chosen> AskForServerAddress(Session& session, std::string offered) {
  std::vector<std::string> worldNames;
  const std::vector<World> worlds = ReadWorlds(session.settings);
  for (const World& world : worlds) worldNames.push_back(world.name);
  for (;;) {
    std::optional<std::string> typed = session.desktop.ServerBoxOrCancel(offered, RecentServers(session), worldNames);
    if (!typed) return std::nullopt;
    if (const World* world = FindWorld(worlds, *typed)) return Chosen{std::nullopt, world->name};
    ServerAddressReading reading = ReadServerAddress(*typed);
    if (reading.address) return Chosen{reading.address, {}};
    Message(session, reading.error);
    offered = *typed;
  }
}

// A server chosen by its address: a world's login no longer goes with the
// connection, and a connect to a world that waits for its password is given
// up.
void PlayWithoutWorld(Session& session) {
  session.state.worlds.login.reset();
  session.state.worlds.waiting = 0;
}

// How the program names the server in its captions: the address with its
// port, and that the connection is encrypted.
std::string ServerCaption(const ConnectionState& connection) {
  return connection.mudAddress + ":" + connection.mudPort + (connection.encrypted ? " (encrypted)" : "");
}

void Dialled(Session& session, const ServerAddress& server, DialResult result);

// The captions name the server being connected to from now on, and the one
// that could not be, until another connect.
void NameServer(ConnectionState& connection, const ServerAddress& server) {
  // A bracketed IPv6 address, so that the port after it reads one way.
  connection.mudAddress = server.host.find(':') == std::string::npos ? server.host : "[" + server.host + "]";
  connection.mudPort = Decimal(server.port);
  connection.connectFailed = false;
}

// Dials the server; the window stays live meanwhile, and Escape stops it.
void Dial(Session& session, const ServerAddress& server) {
  SharedState& state = session.state;
  CloseConnection(session);
  ForgetLastConnection(session);
  state.connection.dialing = true;
  NameServer(state.connection, server);
  const std::string name = server.HostPort();
  session.dialer->Start(
      server, [&session, server](DialResult result) { Dialled(session, server, std::move(result)); },
      [&session, name](DialStage stage) {
        constexpr std::string_view kStops = " (Escape stops it)";
        switch (stage) {
          case DialStage::LookingUp: SetCaption(session, {"Looking up ", name, "...", kStops}); break;
          case DialStage::Connecting: SetCaption(session, {"Connecting to ", name, "...", kStops}); break;
          case DialStage::Encrypting:
            SetCaption(session, {"Setting up encryption with ", name, "...", kStops});
            break;
        }
      });
}

// The connect to the server the captions name did not succeed.
void ShowNotConnected(Session& session) {
  ConnectionState& connection = session.state.connection;
  connection.connectFailed = true;
  ShowServerCaption(session);
  session.view->ShowMainCaption(connection.mudAddress + ":" + connection.mudPort + " - not connected");
}

// Not connected. Before any connection has been made, that ends the program
// unless the settings keep it open.
void NotConnected(Session& session, const std::string& why) {
  SharedState& state = session.state;
  ShowNotConnected(session);
  if (!StaysOpen(session) && !state.connection.connectionMade) {
    Message(session, why);
    Disconnect(session);
  }
  PrintToScreen(session, why, kKeldaError);
  if (state.connection.reconnecting) ReconnectLater(session);
}

// An encrypted connection whose certificate did not pass is used only when
// the player has accepted that certificate, now or before. A certificate
// that differs from the one accepted is refused before anything waits on
// the player: the connection is closed and the terminal warns, and only then
// does a box tell it, so that a box the player has not seen yet holds
// nothing open.
bool Trusted(Session& session, const ServerAddress& server, const CertificateCheck& check,
             std::unique_ptr<ByteStream>& stream) {
  SettingsPins pins(session);
  TrustDecision decision = DecideTrust(server, check, pins);
  switch (decision.verdict) {
    case TrustVerdict::Trusted: return true;
    case TrustVerdict::AskPlayer:
      if (session.desktop.MessageBox(decision.message, "Encrypted connection", MessageButtons::YesNoDefaultNo,
                                     MessageIcon::Warning) == MessageAnswer::Yes) {
        AcceptCertificate(server, check, pins);
        PrintToScreen(session, "The certificate of " + server.HostPort() + " is accepted and remembered.", kKelda);
        return true;
      }
      stream.reset();
      PrintToScreen(session,
                    "Not connected to " + server.HostPort() + ": its certificate was not accepted.", kKeldaError);
      return false;
    case TrustVerdict::Refused:
      stream.reset();
      ShowNotConnected(session);
      PrintToScreen(session, std::as_const(decision.message), kKeldaError);
      session.desktop.MessageBox(decision.message, "Encrypted connection", MessageButtons::Ok,
                                 MessageIcon::Critical);
      return false;
  }
  return false;
}

void Opened(Session& session, const ServerAddress& server, std::unique_ptr<ByteStream> stream) {
  SharedState& state = session.state;
  Sockets& sockets = *session.sockets;
  sockets.WSAStartup(kSocketsVersion);
  state.connection.mudSocket = sockets.Adopt(std::move(stream));
  state.connection.connected = true;
  state.connection.connectionMade = true;
  session.ConnectionChanged();
  state.connection.encrypted = sockets.Encrypted(state.connection.mudSocket);
  NameServer(state.connection, server);
  state.connection.lastServer = server.Text();
  // The tries are counted on until the connection has lasted: a game that
  // takes a connection and drops it at once is tried ever more slowly.
  state.connection.reconnecting = false;
  state.connection.madeAt = std::chrono::steady_clock::now();
  SetCaption(session, ServerCaption(state.connection));
  session.view->ShowMainCaption(ServerCaption(state.connection));
  RememberServer(session, server);
  PrintToScreen(session, "Connected to " + ServerCaption(state.connection) + ".", kKelda);

  session.receiveTimers->Reader.setInterval(300);
  session.receiveTimers->Reader.start();
  // Non-blocking from the start: nothing waits for the game.
  RegisterForNotices(session);
  if (session.events.connectionMade) session.events.connectionMade();
}

void Dialled(Session& session, const ServerAddress& server, DialResult result) {
  session.state.connection.dialing = false;
  if (!result.stream) return NotConnected(session, result.failure);
  if (result.certificate && !Trusted(session, server, *result.certificate, result.stream)) {
    ShowNotConnected(session);
    if (session.state.connection.reconnecting) StopReconnecting(session);
    return;
  }
  Opened(session, server, std::move(result.stream));
}

// File > Connect, or the start-up's connect, with the one server box.
void ConnectWithServerBox(Session& session, bool atStartUp) {
  if (!MayCloseForNewConnection(session)) return;
  std::optional<Chosen> chosen;
  if (atStartUp) {
    ServerAddressReading reading = ReadServerAddress(session.commandLine);
    if (reading.address) {
      chosen = Chosen{reading.address, {}};
    } else {
      Message(session, "The command line names no server: " + reading.error);
      chosen = AskForServerAddress(session, Trim(session.commandLine));
    }
  } else {
    chosen = AskForServerAddress(session, SavedServer(session));
  }
  // Cancelled: everything stays as it was, a connection that is open included.
  if (!chosen) return;
  if (!chosen->server) {
    if (session.events.connectToWorld) session.events.connectToWorld(chosen->world);
    return;
  }
  PlayWithoutWorld(session);
  ConnectToServer(session, *chosen->server);
}

}  // namespace

void ConnectToServer(Session& session, const ServerAddress& server) {
  StopReconnecting(session);
  Dial(session, AsPlayedBefore(session, server));
}

bool MayCloseForNewConnection(Session& session) {
  SharedState& state = session.state;
  if (!state.connection.connected) return true;
  return session.desktop.MessageBox("You are connected to " + ServerCaption(state.connection) +
                                        ". Close that connection and connect again?",
                                    state.appTitle, MessageButtons::YesNo,
                                    MessageIcon::None) == MessageAnswer::Yes;
}

void ConnectAtStartUp(Session& session) {
  if (UsesServerBox(session)) return ConnectWithServerBox(session, true);
  ConnectCommand(session);
}

void ConnectAgain(Session& session) {
  SharedState& state = session.state;
  std::string last = state.connection.lastServer.empty() ? SavedServer(session) : state.connection.lastServer;
  ServerAddressReading reading = ReadServerAddress(last);
  if (!reading.address) {
    StopReconnecting(session);
    // Nothing to connect again to: File > Connect asks.
    return ConnectWithServerBox(session, false);
  }
  Dial(session, AsPlayedBefore(session, *reading.address));
}

bool StopConnecting(Session& session) {
  SharedState& state = session.state;
  if (state.connection.dialing) {
    session.dialer->Cancel();
    state.connection.dialing = false;
    StopReconnecting(session);
    ShowNotConnected(session);
    PrintToScreen(session, "Connecting stopped.", kKelda);
    return true;
  }
  if (state.connection.reconnecting) {
    StopReconnecting(session);
    PrintToScreen(session, "Connecting again stopped.", kKelda);
    return true;
  }
  return false;
}

void ConnectCommand(Session& session) {
  if (UsesServerBox(session)) return ConnectWithServerBox(session, false);
  SharedState& state = session.state;
  Desktop& desktop = session.desktop;
  Sockets& sockets = *session.sockets;

  // One connection at a time, and one Connect at a time.
  if (state.connection.connecting) return;
  if (state.connection.connected) {
    MessageAnswer answer = desktop.MessageBox(
        "You are connected to " + state.connection.mudAddress + ":" + state.connection.mudPort +
            ". Close that connection and connect again?",
        state.appTitle, MessageButtons::YesNo, MessageIcon::None);
    if (answer != MessageAnswer::Yes) return;
  }
  ConnectAttempt attempt(session);
  // Cancelled: everything stays as it was, a connection that is open included.
  std::optional<Server> server = ChooseServer(session);
  if (!server) return;
  PlayWithoutWorld(session);
  StopReconnecting(session);
  // The sockets of old cannot encrypt: a game played encrypted is dialled
  // as the server box dials it, with the same rule for a failure.
  if (ServerAddress chosen{Trim(server->address), server->portNumber, false}; KnownEncrypted(session, chosen)) {
    chosen.tls = true;
    return Dial(session, chosen);
  }
  CloseConnection(session);
  ForgetLastConnection(session);

  desktop.SetMousePointer(MousePointer::Hourglass);
  if (sockets.WSAStartup(kSocketsVersion) == wsa::kVERNOTSUPPORTED) {
    Message(session, "Winsock could not be found - Application not Supported");
    desktop.EndProgram(1);
  }
  // The handle arrives as a 16-bit value.
  state.connection.mudSocket = static_cast<std::int16_t>(sockets.socket(wsa::kAF_INET, wsa::kSOCK_STREAM, 0));
  if (state.connection.mudSocket > 5000 || state.connection.mudSocket < 0) desktop.EndProgram(1);
  SetCaption(session, "Opening Socket " + DecimalWithSign(state.connection.mudSocket));

  state.connection.localAddress = AnyLocalAddress();
  int bound = sockets.bind(state.connection.mudSocket, state.connection.localAddress, sizeof(SocketAddress));
  if (bound != 0) {
    int error = sockets.WSAGetLastError();
    Message(session, DecimalWithSign(bound) + "Binding Error:" + Decimal(error));
    if (error == wsa::kETIMEDOUT) Message(session, "Connection timed out");
    return attempt.Fail();
  }
  state.connection.connected = true;

  state.connection.mudAddress = AddrToIP(session, Trim(server->address));
  state.connection.mudPort = server->port;
  if (state.connection.mudAddress == kNoAddress) {
    Message(session, "DNS addressing not currently supported - Please use numeric IP address");
    return attempt.Fail();
  }
  std::uint32_t address = sockets.inet_addr(Trim(state.connection.mudAddress));

  state.connection.serverAddress = AnyLocalAddress();
  state.connection.serverAddress.port = Sockets::htons(server->portNumber);
  state.connection.serverAddress.address = address;

  char hostName[128] = {};
  if ((sockets.gethostname(hostName, sizeof(hostName)) & 0xFFFF) != 0) {
    Message(session, "Unable to Resolve local address");
    return attempt.Fail();
  }
  SetCaption(session, Caption(session) + " from " + hostName);

  desktop.SetMousePointer(MousePointer::Hourglass);
  int result = wsa::kSOCKET_ERROR;
  int error = 0;
  for (int tries = 0; tries < kConnectAttempts; ++tries) {
    result = sockets.connect(state.connection.mudSocket, state.connection.serverAddress, sizeof(SocketAddress));
    error = sockets.WSAGetLastError();
    if (result == 0) break;
    // Every attempt is a real one, on a socket of its own.
    ReplaceSocket(session);
    desktop.Sleep(1000);
  }
  desktop.SetMousePointer(MousePointer::Default);
  if (result != 0) {
    Message(session, "Connect failed - " + Decimal(error));
    return attempt.Fail();
  }

  state.connection.connectionMade = true;
  session.ConnectionChanged();
  SetCaption(session, Caption(session) + " to " + state.connection.mudAddress + ":" + state.connection.mudPort +
                      " - Connection Established!");
  session.view->ShowMainCaption(state.connection.mudAddress + ":" + state.connection.mudPort);
  {
    HeldSettings held(session.settings);
    const ServerAddress made{state.connection.mudAddress, server->portNumber, false};
    if (std::optional<ServerAddress> kept = EncryptedServerLeavingMud(session, made)) {
      WriteRecentServers(session, {*kept});
      WriteSetting(session.settings, key::kMudTls.key, "0");
    }
    WriteSetting(session.settings, key::kMudName, state.connection.mudAddress);
    WriteSetting(session.settings, key::kMudPort, state.connection.mudPort);
  }

  session.receiveTimers->Reader.setInterval(300);
  session.receiveTimers->Reader.start();
  desktop.Sleep(250);
  // Registered before the first receive, so that no receive waits for the
  // game with the window stopped.
  RegisterForNotices(session);
  if (session.events.connectionMade) session.events.connectionMade();
}

std::string AddrToIP(Session& session, const std::string& AddrOrIP) {
  return getascip(session, GetHostByNameAlias(session, AddrOrIP));
}

std::uint32_t GetHostByNameAlias(Session& session, const std::string& hostname) {
  Sockets& sockets = *session.sockets;
  std::uint32_t address = sockets.inet_addr(hostname);
  if (address != wsa::kINADDR_NONE) return address;
  std::optional<HostEntry> entry = sockets.gethostbyname(hostname);
  if (!entry || entry->addresses.empty()) return wsa::kINADDR_NONE;
  return entry->addresses.front();
}

std::string getascip(Session&, std::uint32_t inn) {
  std::optional<std::string> text = Sockets::inet_ntoa(inn);
  if (!text) return kNoAddress;
  return std::string(Left(*text, 32));
}

}  // namespace kelda
