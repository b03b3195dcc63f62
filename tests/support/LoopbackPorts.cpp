#include "support/LoopbackPorts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace kelda::test {

namespace {

// A socket bound to 127.0.0.1 on a port the system picks.
int BoundLoopbackSocket(int* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("no loopback port");
  }
  *port = ntohs(address.sin_port);
  return fd;
}

// Whether a connect to the port completes within the wait.
bool Connects(int port, int waitMs, int* socketOut) {
  NetworkAddress address = LoopbackAddress(port);
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  ::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length);
  pollfd watch{fd, POLLOUT, 0};
  int error = 0;
  socklen_t size = sizeof(error);
  bool connected = ::poll(&watch, 1, waitMs) == 1 &&
                   ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  if (connected) {
    *socketOut = fd;
  } else {
    ::close(fd);
  }
  return connected;
}

}  // namespace

NetworkAddress LoopbackAddress(int port) {
  NetworkAddress address;
  auto* ipv4 = reinterpret_cast<sockaddr_in*>(&address.storage);
  ipv4->sin_family = AF_INET;
  ipv4->sin_port = htons(static_cast<std::uint16_t>(port));
  ipv4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.length = sizeof(sockaddr_in);
  return address;
}

RefusingPort::RefusingPort() { fd_ = BoundLoopbackSocket(&port_); }

RefusingPort::~RefusingPort() { ::close(fd_); }

SilentPort::SilentPort() {
  listener_ = BoundLoopbackSocket(&port_);
  if (::listen(listener_, 0) != 0) throw std::runtime_error("loopback port cannot listen");
  // Fill the queue: connects complete while there is room in it, and the
  // first one that does not shows it full. Loopback answers at once when it
  // answers at all, so the wait only needs to outlast a busy machine.
  for (int tries = 0; tries < 8; ++tries) {
    int connected = -1;
    if (!Connects(port_, 1000, &connected)) return;
    waiting_.push_back(connected);
  }
  throw std::runtime_error("the listener's queue never filled");
}

SilentPort::~SilentPort() {
  for (int fd : waiting_) ::close(fd);
  ::close(listener_);
}

}  // namespace kelda::test
