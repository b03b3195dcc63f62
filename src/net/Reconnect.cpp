/*
 * Spaces out the tries to connect again. ReconnectAfterDrop and ReconnectLater both go through
 * WaitToReconnect, which counts the try and starts ReconnectTimer; ReconnectNow then makes the try
 * if one is still wanted. The count lives in the connection state, so waits grow from try to try
 * until StopReconnecting or a connection that lasted sets it back to 0.
 */
#include "net/Reconnect.h"

#include <QTimer>

#include "session/Session.h"
#include "net/Connect.h"
#include "net/ServerAddress.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "screen/Scrollback.h"
#include "terminal/TerminalOptions.h"

namespace kelda {

namespace {

int FirstWait(Session& session) {
  // A setting that gives no number counts as 0, which WaitToReconnect takes as no reconnecting.
  std::optional<long> seconds = WholeNumberFrom(ReadSetting(session.settings, key::kAutoReconnect), 0, kLongestReconnectWaitS);
  return seconds ? static_cast<int>(*seconds) : 0;
}

std::string ServerName(const std::string& text) {
  ServerAddressReading reading = ReadServerAddress(text);
  return reading.address ? reading.address->HostPort() : text;
}

}  // namespace

int ReconnectWait(int first, int tries) {
  long wait = first;
  // With a first wait of 5, try 1 waits 5 s, try 4 waits 40 s, and try 7 reaches 320 and is cut to
  // 300. Stopping at the bound also keeps a high count from overflowing.
  for (int each = 1; each < tries && wait < kLongestReconnectWaitS; ++each) wait *= 2;
  return static_cast<int>(std::min<long>(wait, kLongestReconnectWaitS));
}

void ReconnectCommand(Session& session) {
  if (!MayCloseForNewConnection(session)) return;
  StopReconnecting(session);
  ConnectAgain(session);
}

namespace {

// Starts the wait before the next try and returns it in seconds; 0 when the
// settings ask for none, or the player left the game.
int WaitToReconnect(Session& session) {
  ConnectionState& connection = session.state.connection;
  const int first = FirstWait(session);
  if (first <= 0 || connection.quitTyped || connection.lastServer.empty()) return 0;
  connection.reconnecting = true;
  // Counted before the wait is worked out, so the first try gets the first wait undoubled.
  ++connection.reconnectTries;
  const int wait = ReconnectWait(first, connection.reconnectTries);
  session.ReconnectTimer->start(wait * 1000);
  return wait;
}

}  // namespace

void ReconnectLater(Session& session) {
  if (const int wait = WaitToReconnect(session); wait > 0) {
    PrintToScreen(session,
                  "Connecting again to " + ServerName(session.state.connection.lastServer) + " in " + Decimal(wait) +
                      " s (Escape stops it).",
                  kKelda);
  }
}

int ReconnectAfterDrop(Session& session) {
  ConnectionState& connection = session.state.connection;
  const auto lasted = std::chrono::steady_clock::now() - connection.madeAt;
  if (lasted >= std::chrono::milliseconds(connection.shortConnectionMs)) connection.reconnectTries = 0;
  return WaitToReconnect(session);
}

void ReconnectNow(Session& session) {
  ConnectionState& connection = session.state.connection;
  // A stop, or a connection made meanwhile, leaves nothing to try.
  if (!connection.reconnecting || connection.connected) return;
  PrintToScreen(session,
                "Connecting again to " + ServerName(connection.lastServer) + " (try " +
                    Decimal(connection.reconnectTries) + ").",
                kKelda);
  ConnectAgain(session);
}

void StopReconnecting(Session& session) {
  session.ReconnectTimer->stop();
  session.state.connection.reconnecting = false;
  session.state.connection.reconnectTries = 0;
}

}  // namespace kelda
