#include "net/Send.h"

#include <cstdlib>

#include "app/Session.h"
#include "platform/Desktop.h"
#include "platform/Winsock.h"

namespace kelda {

void SendToMud(Session&, std::string, bool) {}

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
