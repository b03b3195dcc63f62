#pragma once
// Loopback ports that answer a connect in the ways a game server can fail
// to: by refusing it, or by never answering at all. Both stay on 127.0.0.1.

#include <vector>

#include "platform/NameResolver.h"

namespace kelda::test {

// 127.0.0.1 and the port, as the connect takes it.
NetworkAddress LoopbackAddress(int port);

// A port bound on 127.0.0.1 that nothing listens on, held so that nothing
// else can take it meanwhile: a connect to it is refused.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A listener that never accepts, with its queue of waiting connections
// already full: the system drops a new connect's first packet without an
// answer, so the connect neither completes nor is refused, as with a server
// that has gone silent.
class SilentPort {
 public:
  SilentPort();
  ~SilentPort();
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  int Port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::vector<int> waiting_;
};

}  // namespace kelda::test
