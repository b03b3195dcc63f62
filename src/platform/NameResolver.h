#pragma once
// Host names looked up with the system's resolver without stopping the
// window. The system's look-up (getaddrinfo) waits for the name servers and
// cannot be interrupted, so it runs on a worker thread of its own; its result
// comes back to the window's thread through Qt's event queue. Cancelling
// forgets the look-up at once: the worker finishes in its own time and its
// result is dropped.
//
// Names in the "invalid" domain (RFC 6761) never exist: they are refused
// here, at once, and no name server is asked about them.

#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace kelda {

// One address of a server, port included, as the socket calls take it.
struct NetworkAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;

  int Family() const { return storage.ss_family; }
  // The numeric form, "127.0.0.1" or "::1".
  std::string Text() const;
};

struct Resolution {
  // In the order the system prefers them.
  std::vector<NetworkAddress> addresses;
  // Why there are none, in words that follow "Could not connect to
  // mud.example.org:4000: " ("no such host"); empty when there are some.
  std::string failure;
};

class NameResolver {
 public:
  // A look-up as it runs on the worker thread.
  using Lookup = std::function<Resolution(const std::string& host, std::uint16_t port)>;
  // The system's resolver: getaddrinfo for stream sockets of any family.
  static Resolution SystemLookup(const std::string& host, std::uint16_t port);
  // Whether the name is in the "invalid" domain, which never resolves.
  static bool IsInvalidName(const std::string& host);

  explicit NameResolver(Lookup lookup = SystemLookup);
  // A look-up still running is forgotten, as by Cancel.
  ~NameResolver();
  NameResolver(const NameResolver&) = delete;
  NameResolver& operator=(const NameResolver&) = delete;

  // Looks the host up; `done` is called later on this thread from the event
  // loop, never from inside Start, unless the look-up is cancelled or
  // another started first. `done` may destroy the resolver.
  void Start(const std::string& host, std::uint16_t port, std::function<void(Resolution)> done);
  void Cancel();
  bool Busy() const { return static_cast<bool>(done_); }

 private:
  struct Mailbox;
  void Deliver(std::uint64_t lookup, Resolution result);

  Lookup lookup_;
  // Lives on the window's thread; results are posted to it, and those still
  // queued when it goes are dropped with it.
  std::unique_ptr<QObject> context_;
  std::shared_ptr<Mailbox> mailbox_;
  std::uint64_t current_ = 0;
  std::function<void(Resolution)> done_;
};

}  // namespace kelda
