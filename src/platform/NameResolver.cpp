/*
 * Turns a host name into socket addresses on a detached thread and hands the result back through
 * the event queue. Start numbers each look-up, the worker posts its result through a mailbox it
 * shares with the resolver, and Deliver calls the callback only if that number is still current.
 * Cancel and a second Start raise the number, so a late result finds itself out of date. The
 * worker never touches current_ or done_; the mutex guards just the mailbox's context pointer.
 */
#include "platform/NameResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <QObject>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/TextRules.h"

namespace kelda {

namespace {

constexpr const char* kNoSuchHost = "no such host";

std::string LookupFailure(int code) {
  switch (code) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
      return kNoSuchHost;
    case EAI_AGAIN: return "its name could not be looked up, as no name server answered";
    case EAI_FAIL: return "its name could not be looked up, as the name server failed";
    case EAI_MEMORY: return "its name could not be looked up, as memory ran out";
    default: return "its name could not be looked up";
  }
}

}  // namespace

std::string NetworkAddress::Text() const {
  char text[INET6_ADDRSTRLEN] = {};
  const void* bytes = nullptr;
  if (Family() == AF_INET) bytes = &reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr;
  if (Family() == AF_INET6) bytes = &reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr;
  if (bytes == nullptr || ::inet_ntop(Family(), bytes, text, sizeof(text)) == nullptr) return "?";
  return text;
}

Resolution NameResolver::SystemLookup(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Asking for one socket type keeps getaddrinfo from listing an address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  int code = ::getaddrinfo(host.c_str(), Decimal(port).c_str(), &hints, &found);
  if (code != 0) return {{}, LookupFailure(code)};
  Resolution resolution;
  for (addrinfo* each = found; each != nullptr; each = each->ai_next) {
    // The length check keeps the memcpy below inside address.storage.
    if ((each->ai_family != AF_INET && each->ai_family != AF_INET6) || each->ai_addrlen > sizeof(sockaddr_storage)) {
      continue;
    }
    NetworkAddress address;
    std::memcpy(&address.storage, each->ai_addr, each->ai_addrlen);
    address.length = each->ai_addrlen;
    resolution.addresses.push_back(address);
  }
  ::freeaddrinfo(found);
  // A look-up can succeed and still leave no usable address; an empty list must carry a failure
  // text.
  if (resolution.addresses.empty()) resolution.failure = kNoSuchHost;
  return resolution;
}

bool NameResolver::IsInvalidName(const std::string& host) {
  std::string_view name = host;
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  constexpr std::string_view kDomain = "invalid";
  if (name.size() < kDomain.size() || !EqualsNoCase(name.substr(name.size() - kDomain.size()), kDomain)) {
    return false;
  }
  // "a.invalid" has 9 characters, so the one before the last 7 is at index 1, a dot, and the name
  // matches; "notinvalid" has "t" at index 2 and does not.
  return name.size() == kDomain.size() || name[name.size() - kDomain.size() - 1] == '.';
}

// What the worker shares with the resolver: where to post its result, for
// as long as the resolver lives.
struct NameResolver::Mailbox {
  std::mutex mutex;
  QObject* context = nullptr;
};

NameResolver::NameResolver(Lookup lookup)
    : lookup_(std::move(lookup)), context_(std::make_unique<QObject>()), mailbox_(std::make_shared<Mailbox>()) {
  mailbox_->context = context_.get();
}

NameResolver::~NameResolver() {
  // After this no worker posts here; what was posted goes with the context.
  std::lock_guard<std::mutex> lock(mailbox_->mutex);
  mailbox_->context = nullptr;
}

void NameResolver::Start(const std::string& host, std::uint16_t port, std::function<void(Resolution)> done) {
  const std::uint64_t lookup = ++current_;
  done_ = std::move(done);
  if (IsInvalidName(host)) {
    QMetaObject::invokeMethod(
        context_.get(), [this, lookup] { Deliver(lookup, {{}, kNoSuchHost}); }, Qt::QueuedConnection);
    return;
  }
  // The thread takes its own copies of the look-up function and the mailbox pointer, as it may
  // outlive the resolver.
  std::thread([this, lookup, host, port, find = lookup_, mailbox = mailbox_] {
    Resolution result = find(host, port);
    // Held across both the test and the post: the destructor takes the same lock, so the context
    // cannot be destroyed between the two.
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    // The resolver has gone: nobody waits for the answer. `this` is only
    // used from the posted call, which runs only while the context (and so
    // the resolver) still exists.
    if (mailbox->context == nullptr) return;
    QMetaObject::invokeMethod(
        mailbox->context, [this, lookup, result = std::move(result)]() mutable { Deliver(lookup, std::move(result)); },
        Qt::QueuedConnection);
  }).detach();
}

void NameResolver::Cancel() {
  ++current_;
  done_ = nullptr;
}

void NameResolver::Deliver(std::uint64_t lookup, Resolution result) {
  if (lookup != current_ || !done_) return;
  // Moved to a local and cleared before the call, because the callback may destroy the resolver or
  // start another look-up, whose done_ must not be wiped afterwards.
  std::function<void(Resolution)> done = std::move(done_);
  done_ = nullptr;
  done(std::move(result));
}

}  // namespace kelda
