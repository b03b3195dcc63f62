#pragma once
// A connect that never stops the window: the socket is non-blocking, the
// event loop says when the connect has settled, and the whole attempt is
// bounded by one time limit. A server with several addresses (IPv6 and
// IPv4) is tried address by address, in the resolver's order, within that
// same limit. Cancelling closes the socket at once.

#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/LaterSteps.h"
#include "platform/NameResolver.h"
#include "platform/UniqueFd.h"

class QSocketNotifier;

namespace kelda {

struct Connection {
  // Connected, non-blocking, closed on exec; empty when the connect failed.
  UniqueFd socket;
  // The address it reached.
  NetworkAddress address;
  // Why it failed, in words that follow "Could not connect to
  // mud.example.org:4000: " ("the connection was refused"); empty on success.
  std::string failure;
};

// How long a connect may take before the player is told it timed out: far
// longer than any game needs to answer, short enough to wait for.
inline constexpr int kConnectTimeoutMs = 10000;

// "timed out after 10 s".
std::string TimedOutAfter(int milliseconds);

class Connector {
 public:
  explicit Connector(int timeoutMs = kConnectTimeoutMs);
  ~Connector();
  Connector(const Connector&) = delete;
  Connector& operator=(const Connector&) = delete;

  // Connects to the first address that takes the connection; `done` is
  // called later from the event loop, never from inside Start, unless the
  // connect is cancelled first. The failure told is the last address's.
  // `done` may destroy the connector.
  void Start(std::vector<NetworkAddress> addresses, std::function<void(Connection)> done);
  void Cancel();
  bool Busy() const { return static_cast<bool>(done_); }
  int TimeoutMs() const { return timeoutMs_; }

 private:
  void TryNext();
  void Settle();
  void TimeOut();
  void Fail(std::string failure);
  void Finish(Connection connection);

  int timeoutMs_;
  LaterSteps later_;
  QTimer deadline_;
  std::vector<NetworkAddress> addresses_;
  std::size_t next_ = 0;
  UniqueFd attempt_;
  std::unique_ptr<QSocketNotifier> settled_;
  std::string lastFailure_;
  std::function<void(Connection)> done_;
};

}  // namespace kelda
