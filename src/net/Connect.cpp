#include "net/Connect.h"

#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "app/MDIForm1.h"
#include "app/Session.h"
#include "files/Replay.h"
#include "net/Receive.h"
#include "net/LineAssembler.h"
#include "net/OutputQueue.h"
#include "net/Send.h"
#include "net/TelnetFilter.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "platform/Winsock.h"
#include "settings/Settings.h"
#include "terminal/Scrollback.h"
#include "terminal/Statform.h"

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

// The port as typed: a whole decimal number, blanks around it allowed,
// rounded to the nearest whole number. Ports above 32767 are real TCP ports
// and are taken too; what is sent is the same 16 bits either way.
std::optional<std::uint16_t> PortNumber(const std::string& typed) {
  std::string text = Trim(typed);
  if (text.empty() || text.find_first_not_of("0123456789.+-eE") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  double rounded = RoundHalfEven(value);
  if (rounded < -32768.0 || rounded > 65535.0) return std::nullopt;
  return static_cast<std::uint16_t>(static_cast<std::int32_t>(rounded));
}

SocketAddress AnyLocalAddress() {
  SocketAddress address;
  address.family = wsa::kAF_INET;
  return address;
}

// Asks for the address and the port, offering what is known.
void AskForServer(Session& session, const std::string& addressPrompt) {
  SharedState& state = session.state;
  state.mudAddress = Trim(session.desktop.InputBox(addressPrompt, "Internet address for the Mud",
                                                   state.mudAddress, false));
  state.mudPort = session.desktop.InputBox("Enter the port #", "Port :", state.mudPort, false);
}

}  // namespace

namespace {

// The player may connect again after a connection has been made and closed;
// a failure then leaves the program open on the scrollback, as the closed
// connection did. The first connection's failures end the program.
class ConnectAttempt {
 public:
  explicit ConnectAttempt(Session& session) : session_(session) { session.state.connecting = true; }
  ~ConnectAttempt() { session_.state.connecting = false; }
  ConnectAttempt(const ConnectAttempt&) = delete;
  ConnectAttempt& operator=(const ConnectAttempt&) = delete;

  void Fail() {
    SharedState& state = session_.state;
    if (!state.connectionMade) Disconnect(session_);
    session_.winsock->closesocket(static_cast<std::int16_t>(state.mudSocket));
    session_.winsock->WSACleanup();
    state.connected = false;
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
  sockets.closesocket(static_cast<std::int16_t>(state.mudSocket));
  state.mudSocket = static_cast<std::int16_t>(sockets.socket(wsa::kAF_INET, wsa::kSOCK_STREAM, 0));
  sockets.bind(state.mudSocket, state.localAddress, sizeof(SocketAddress));
}

}  // namespace

void ConnectCommand(Session& session) {
  SharedState& state = session.state;
  Desktop& desktop = session.desktop;
  Winsock& sockets = *session.winsock;
  Statform& terminal = *session.statform;

  // One connection at a time, and one Connect at a time.
  if (state.connecting) return;
  if (state.connected) {
    MessageAnswer answer = desktop.MessageBox(
        "You are connected to " + state.mudAddress + ":" + state.mudPort +
            ". Close that connection and connect again?",
        state.appTitle, MessageButtons::YesNo, MessageIcon::None);
    if (answer != MessageAnswer::Yes) return;
    CloseConnection(session);
  }
  ConnectAttempt attempt(session);
  session.telnet = std::make_unique<TelnetFilter>();
  session.lineAssembler->Reset();
  session.output->Clear();

  desktop.SetMousePointer(MousePointer::Hourglass);
  if (sockets.WSAStartup(kWinsockVersion) == wsa::kVERNOTSUPPORTED) {
    Message(session, "Winsock could not be found - Application not Supported");
    desktop.EndProgram(1);
  }
  // The handle arrives as a 16-bit value.
  state.mudSocket = static_cast<std::int16_t>(sockets.socket(wsa::kAF_INET, wsa::kSOCK_STREAM, 0));
  if (state.mudSocket > 5000 || state.mudSocket < 0) desktop.EndProgram(1);
  terminal.SetCaption("Opening Socket " + DecimalWithSign(state.mudSocket));

  state.localAddress = AnyLocalAddress();
  int bound = sockets.bind(state.mudSocket, state.localAddress, sizeof(SocketAddress));
  if (bound != 0) {
    int error = sockets.WSAGetLastError();
    Message(session, DecimalWithSign(bound) + "Binding Error:" + Decimal(error));
    if (error == wsa::kETIMEDOUT) Message(session, "Connection timed out");
    return attempt.Fail();
  }
  state.connected = true;

  if (!state.autoConnect) {
    state.mudAddress = ReadSetting(session, key::kMudName);
    state.mudPort = ReadSetting(session, key::kMudPort);
    AskForServer(session, "Enter the Telnet address in numeric format. Do NOT include the port number");
  } else {
    std::size_t colon = session.commandLine.find(':');
    state.mudAddress = colon == std::string::npos ? session.commandLine : session.commandLine.substr(0, colon);
    state.mudPort = colon == std::string::npos ? std::string() : session.commandLine.substr(colon + 1);
    if (colon == std::string::npos || state.mudAddress.empty() || state.mudPort.empty()) {
      Message(session, "Invalid command line! " + session.commandLine);
      AskForServer(session, "Enter the Telnet address for the MUD. Do NOT include the port number");
    }
  }

  state.mudAddress = AddrToIP(session, Trim(state.mudAddress));
  if (state.mudAddress == kNoAddress) {
    Message(session, "DNS addressing not currently supported - Please use numeric IP address");
    return attempt.Fail();
  }
  std::uint32_t address = sockets.inet_addr(Trim(state.mudAddress));

  std::optional<std::uint16_t> port = PortNumber(state.mudPort);
  if (!port) return attempt.Fail();
  state.serverAddress = AnyLocalAddress();
  state.serverAddress.port = Winsock::htons(*port);
  state.serverAddress.address = address;

  char hostName[128] = {};
  if ((sockets.gethostname(hostName, sizeof(hostName)) & 0xFFFF) != 0) {
    Message(session, "Unable to Resolve local address");
    return attempt.Fail();
  }
  terminal.SetCaption(terminal.Caption() + " from " + hostName);

  desktop.SetMousePointer(MousePointer::Hourglass);
  int result = wsa::kSOCKET_ERROR;
  int error = 0;
  for (int tries = 0; tries < kConnectAttempts; ++tries) {
    desktop.ProcessEvents();
    result = sockets.connect(state.mudSocket, state.serverAddress, sizeof(SocketAddress));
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

  state.connectionMade = true;
  terminal.SetCaption(terminal.Caption() + " to " + state.mudAddress + ":" + state.mudPort +
                      " - Connection Established!");
  session.mdiForm1->SetCaption(state.mudAddress + ":" + state.mudPort);
  WriteSetting(session, key::kMudName, state.mudAddress);
  WriteSetting(session, key::kMudPort, state.mudPort);

  session.mdiForm1->Reader->setInterval(300);
  session.mdiForm1->Reader->start();
  desktop.Sleep(250);
  if (state.startupMode == 1) PlayStartupSequence(session);
  ReceiveData(session);
  // The game may have closed the connection already.
  if (!state.connected) return;

  MDIForm1* window = session.mdiForm1.get();
  auto notified = [window, &session](int message, long event) {
    if (event != wsa::kFD_WRITE) {
      window->PostNotification(message);
      return;
    }
    // From the event loop, not from inside the notice: the send may close
    // the socket, and with it the notifier that is telling.
    QMetaObject::invokeMethod(window, [&session] { SendWaiting(session); }, Qt::QueuedConnection);
  };
  sockets.WSAAsyncSelect(static_cast<std::int16_t>(state.mudSocket), notified, kSocketMessage, kSocketEvents);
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
