#include "net/Send.h"

#include <algorithm>
#include <cstdlib>

#include "app/Session.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "platform/Winsock.h"
#include "terminal/Scrollback.h"
#include "terminal/Statform.h"

namespace kelda {

namespace {

// One call carries at most this much: the length is a 16-bit count.
constexpr std::size_t kLargestSend = 32767;

}  // namespace

int SendWhole(Session& session, std::string_view& rest) {
  Winsock& sockets = *session.winsock;
  auto socket16 = static_cast<std::int16_t>(session.state.mudSocket);
  int result = 0;
  // A socket may take less than it is given; what it leaves is sent at once
  // rather than lost, so a command never reaches the game cut short.
  do {
    std::size_t length = std::min(rest.size(), kLargestSend);
    result = sockets.send(socket16, rest.data(), static_cast<int>(length), wsa::kMSG_DONTROUTE);
    if (result < 0) return result;
    rest.remove_prefix(static_cast<std::size_t>(result));
  } while (!rest.empty() && result > 0);
  return result;
}

bool SendWithRetry(Session& session, std::string_view text, std::string_view shown) {
  SharedState& state = session.state;
  Winsock& sockets = *session.winsock;
  Statform& terminal = *session.statform;
  std::string_view rest = text;
  int result = SendWhole(session, rest);
  if (result != wsa::kSOCKET_ERROR) return true;
  terminal.SetCaption({"send ", shown, " returned ", DecimalWithSign(sockets.WSAGetLastError())});
  sockets.WSACancelBlockingCall();
  // The retry sends what the first attempt left, never a second copy.
  result = SendWhole(session, rest);
  terminal.SetCaption({"send ", shown, " retry returned", DecimalWithSign(result)});
  if (result != wsa::kSOCKET_ERROR || !state.connected) return true;
  session.desktop.MessageBox(
      DecimalWithSign(sockets.WSAGetLastError()) + ": Unable to continue socket may be closed ",
      state.appTitle, MessageButtons::Ok, MessageIcon::None);
  sockets.closesocket(static_cast<std::int16_t>(state.mudSocket));
  return false;
}

void SendToMud(Session& session, std::string text, bool secret) {
  SharedState& state = session.state;
  if (!state.connected) return;
  Statform& terminal = *session.statform;
  terminal.SetCaption({"Sending ", secret ? std::string_view() : std::string_view(text)});
  if (!state.filePlaying) text += state.lineEnd;
  session.desktop.SetMousePointer(MousePointer::Hourglass);
  if (!SendWithRetry(session, text, secret ? std::string_view() : Left(text, 10))) Disconnect(session);
  if (state.echoSends && !secret) PrintToScreen(session, text, kSend);
  terminal.SetCaption("Send complete.");
}

void Disconnect(Session& session) {
  Winsock& sockets = *session.winsock;
  auto socket16 = static_cast<std::int16_t>(session.state.mudSocket);
  // Twice, as the old sockets stacks needed; the second pass finds nothing left.
  for (int pass = 0; pass < 2; ++pass) {
    sockets.WSACancelBlockingCall();
    sockets.closesocket(socket16);
    sockets.WSACleanup();
  }
  if (session.state.linkDeadRequested) {
    session.desktop.MessageBox("Going LinkDead at Request of User", session.state.appTitle,
                               MessageButtons::Ok, MessageIcon::None);
  }
  session.desktop.EndProgram(0);
  std::abort();
}

}  // namespace kelda
