#include "net/Connect.h"

#include <QObject>
#include <optional>

#include "app/Session.h"
#include "app/View.h"
#include "files/Replay.h"
#include "net/Receive.h"
#include "net/LineAssembler.h"
#include "net/OutputQueue.h"
#include "net/ReceiveTimers.h"
#include "net/Send.h"
#include "net/TelnetSession.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "platform/Winsock.h"
#include "settings/Settings.h"
#include "terminal/Caption.h"
#include "terminal/Scrollback.h"

namespace kelda {

namespace {

constexpr const char* kNoAddress = "255.255.255.255";
constexpr std::uint16_t kWinsockVersion = 257;  // 1.1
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
                        ReadSetting(session, key::kMudName), ReadSetting(session, key::kMudPort));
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
// connection did. The first connection's failures end the program.
class ConnectAttempt {
 public:
  explicit ConnectAttempt(Session& session) : session_(session) { session.state.connection.connecting = true; }
  ~ConnectAttempt() { session_.state.connection.connecting = false; }
  ConnectAttempt(const ConnectAttempt&) = delete;
  ConnectAttempt& operator=(const ConnectAttempt&) = delete;

  void Fail() {
    SharedState& state = session_.state;
    if (!state.connection.connectionMade) Disconnect(session_);
    session_.winsock->closesocket(static_cast<std::int16_t>(state.connection.mudSocket));
    session_.winsock->WSACleanup();
    state.connection.connected = false;
    session_.desktop.SetMousePointer(MousePointer::Default);
    PrintToScreen(session_, "Not connected. File > Connect tries again.", kKelda);
  }

 private:
  Session& session_;
};

// A fresh socket bound to any local address, in place of one whose connect
// did not succeed: a socket left half-way through a connect that timed out
// would refuse every later attempt at once.
void ReplaceSocket(Session& session) {
  SharedState& state = session.state;
  Winsock& sockets = *session.winsock;
  sockets.closesocket(static_cast<std::int16_t>(state.connection.mudSocket));
  state.connection.mudSocket = static_cast<std::int16_t>(sockets.socket(wsa::kAF_INET, wsa::kSOCK_STREAM, 0));
  sockets.bind(state.connection.mudSocket, state.connection.localAddress, sizeof(SocketAddress));
}

}  // namespace

void ForgetLastConnection(Session& session) {
  StartTelnet(session);
  session.lineAssembler->Reset();
  ForgetWaitingLine(session);
  session.output->Clear();
}

void ConnectCommand(Session& session) {
  SharedState& state = session.state;
  Desktop& desktop = session.desktop;
  Winsock& sockets = *session.winsock;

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
  CloseConnection(session);
  ForgetLastConnection(session);

  desktop.SetMousePointer(MousePointer::Hourglass);
  if (sockets.WSAStartup(kWinsockVersion) == wsa::kVERNOTSUPPORTED) {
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
  state.connection.serverAddress.port = Winsock::htons(server->portNumber);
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
    desktop.ProcessEvents();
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
  SetCaption(session, Caption(session) + " to " + state.connection.mudAddress + ":" + state.connection.mudPort +
                      " - Connection Established!");
  session.view->ShowMainCaption(state.connection.mudAddress + ":" + state.connection.mudPort);
  WriteSetting(session, key::kMudName, state.connection.mudAddress);
  WriteSetting(session, key::kMudPort, state.connection.mudPort);

  session.receiveTimers->Reader.setInterval(300);
  session.receiveTimers->Reader.start();
  desktop.Sleep(250);
  if (state.replay.startupMode == 1) PlayStartupSequence(session);
  ReceiveData(session);
  // The game may have closed the connection already.
  if (!state.connection.connected) return;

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
  sockets.WSAAsyncSelect(static_cast<std::int16_t>(state.connection.mudSocket), notified, kSocketMessage,
                         kSocketEvents);
}

std::string AddrToIP(Session& session, const std::string& AddrOrIP) {
  return getascip(session, GetHostByNameAlias(session, AddrOrIP));
}

std::uint32_t GetHostByNameAlias(Session& session, const std::string& hostname) {
  Winsock& sockets = *session.winsock;
  std::uint32_t address = sockets.inet_addr(hostname);
  if (address != wsa::kINADDR_NONE) return address;
  std::optional<HostEntry> entry = sockets.gethostbyname(hostname);
  if (!entry || entry->addresses.empty()) return wsa::kINADDR_NONE;
  return entry->addresses.front();
}

std::string getascip(Session&, std::uint32_t inn) {
  std::optional<std::string> text = Winsock::inet_ntoa(inn);
  if (!text) return kNoAddress;
  return std::string(Left(*text, 32));
}

}  // namespace kelda
