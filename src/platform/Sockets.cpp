/*
 * Serves the Windows Sockets 1.1 calls over POSIX descriptors, with results and errors in Windows
 * numbers. Calls on a socket first check that a startup is in force and that the handle is owned,
 * then go to the descriptor or, for receive, send and waiting counts, to an adopted stream if the
 * handle has one. While a socket counts as blocking, a wait in slices bounds its connects and
 * plain transfers; registering it swaps that for notifiers that switch themselves off when they
 * fire and are switched on again by later receives and refused sends. Maps keyed by descriptor
 * hold this state, so closing must clear them before the number can be reused.
 */
#include "platform/Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QMetaObject>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/ByteStream.h"

#ifdef htons
#undef htons
#endif

namespace kelda {

namespace {

// Several errno values may share one Windows number: EPIPE and ESHUTDOWN both give 10058, which
// MeansConnectionGone counts as a lost connection.
int ErrnoToWsa(int error) {
  switch (error) {
    case EINTR: return wsa::kEINTR;
    case EACCES: return wsa::kEACCES;
    case EFAULT: return wsa::kEFAULT;
    case EINVAL: return wsa::kEINVAL;
    case EMFILE: return wsa::kEMFILE;
    case EWOULDBLOCK: return wsa::kEWOULDBLOCK;
    case EINPROGRESS: return wsa::kEINPROGRESS;
    case EALREADY: return wsa::kEALREADY;
    case EBADF:
    case ENOTSOCK: return wsa::kENOTSOCK;
    case EMSGSIZE: return wsa::kEMSGSIZE;
    case EAFNOSUPPORT: return wsa::kEAFNOSUPPORT;
    case EADDRINUSE: return wsa::kEADDRINUSE;
    case EADDRNOTAVAIL: return wsa::kEADDRNOTAVAIL;
    case ENETDOWN: return wsa::kENETDOWN;
    case ENETUNREACH: return wsa::kENETUNREACH;
    case ECONNABORTED: return wsa::kECONNABORTED;
    case ECONNRESET: return wsa::kECONNRESET;
    case ENOBUFS: return wsa::kENOBUFS;
    case EISCONN: return wsa::kEISCONN;
    case ENOTCONN: return wsa::kENOTCONN;
    case EPIPE:
    case ESHUTDOWN: return wsa::kESHUTDOWN;
    case ETIMEDOUT: return wsa::kETIMEDOUT;
    case ECONNREFUSED: return wsa::kECONNREFUSED;
    case EHOSTUNREACH: return wsa::kEHOSTUNREACH;
    // An errno without a case still gives a distinct non-zero number, for example 71 becomes
    // 10071.
    default: return 10000 + error;
  }
}

// Port and address are copied without swapping, because both records hold them in network byte
// order.
sockaddr_in ToPosix(const SocketAddress& address) {
  sockaddr_in posix{};
  posix.sin_family = static_cast<sa_family_t>(address.family == wsa::kAF_INET ? AF_INET : address.family);
  posix.sin_port = address.port;
  posix.sin_addr.s_addr = address.address;
  return posix;
}

// Changes the one flag and keeps the others; if the flags cannot be read, the descriptor stays as
// it was.
void SetNonBlocking(int fd, bool on) {
  int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0) return;
  ::fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
}

}  // namespace

// The notifier handlers hold a raw pointer to this record, so it lives on the heap at a fixed
// address. Destroying it destroys the notifiers and ends their connections.
struct Sockets::Registration {
  std::unique_ptr<QSocketNotifier> notifier;
  std::unique_ptr<QSocketNotifier> writeNotifier;
  std::function<void(int, long)> sink;
  int message = 0;
};

Sockets::Sockets() = default;

Sockets::~Sockets() {
  // Notifiers must go while the descriptors they watch are still open.
  registrations_.clear();
  for (int fd : owned_) {
    // A descriptor that belongs to a stream is skipped here, or it would be closed twice.
    if (streams_.count(fd) == 0) ::close(fd);
  }
  // A stream closes its own socket.
  streams_.clear();
}

bool Sockets::CheckStarted() {
  if (startups_ > 0) return true;
  lastError_ = wsa::kNOTINITIALISED;
  return false;
}

// A handle closed once is no longer in the set, so a second close fails with 10038 and cannot
// reach a descriptor that has since taken the same number.
bool Sockets::CheckOwned(std::int32_t socket) {
  if (owned_.count(socket) != 0) return true;
  lastError_ = wsa::kENOTSOCK;
  lastFailure_ = "the connection is closed";
  return false;
}

// The returned -1 is also the value of kINVALID_SOCKET, which lets socket() return it directly.
int Sockets::Fail(int error) {
  lastError_ = error;
  return wsa::kSOCKET_ERROR;
}

// Call this straight after the failing system call, before anything else can change errno.
int Sockets::FailFromErrno() { return Fail(ErrnoToWsa(errno)); }

int Sockets::WSAStartup(std::uint16_t versionRequested) {
  // Version 1.1 and later requests are served as 1.1.
  std::uint8_t major = versionRequested & 0xFF;
  // The major version is in the low byte and the minor in the high one: 0x0101 is 1.1 and passes,
  // 0x0002 is 2.0 and passes, 0x0001 is 1.0 and is refused.
  std::uint8_t minor = versionRequested >> 8;
  if (major < 1 || (major == 1 && minor < 1)) return wsa::kVERNOTSUPPORTED;
  // Startups are counted, so the layer stays usable until each one has been matched by a cleanup.
  ++startups_;
  return 0;
}

int Sockets::WSACleanup() {
  if (!CheckStarted()) return wsa::kSOCKET_ERROR;
  --startups_;
  return 0;
}

// Sets a flag that WaitFor looks at between slices, so the wait ends within about 50 ms. With no
// wait running there is nothing to cancel and the call fails.
int Sockets::WSACancelBlockingCall() {
  if (!inBlockingCall_) return Fail(wsa::kEINVAL);
  cancelRequested_ = true;
  return 0;
}

// A registration outweighs whatever FIONBIO recorded; a socket with neither is blocking.
bool Sockets::IsBlocking(int fd) const {
  if (registrations_.count(fd) != 0) return false;
  auto it = nonBlocking_.find(fd);
  return it == nonBlocking_.end() || !it->second;
}

// Ready also covers errors and hang-ups, which poll reports unasked, so the caller still has to
// make its call to learn the outcome.
Sockets::WaitResult Sockets::WaitFor(int fd, short events, int limitMs) {
  // Wait in short slices, so that a cancel or the limit ends the wait soon.
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
  inBlockingCall_ = true;
  cancelRequested_ = false;
  WaitResult result = WaitResult::TimedOut;
  for (;;) {
    pollfd watch{fd, events, 0};
    // With a limit of 120 ms the slices end near 50, 100 and 150 ms, so a wait can overrun its
    // limit by up to one slice.
    int ready = ::poll(&watch, 1, 50);
    if (ready > 0) {
      result = WaitResult::Ready;
      break;
    }
    // A signal that interrupts poll merely ends the slice early.
    if (ready < 0 && errno != EINTR) {
      result = WaitResult::Failed;
      break;
    }
    if (cancelRequested_) {
      result = WaitResult::Cancelled;
      break;
    }
    // Tested after the poll, so even a limit of zero looks at the socket once.
    if (Clock::now() >= deadline) break;
  }
  // The lines from here to the return leave errno alone, because connect reads it after a Failed
  // result.
  inBlockingCall_ = false;
  cancelRequested_ = false;
  return result;
}

std::int32_t Sockets::socket(int family, int type, int protocol) {
  if (!CheckStarted()) return wsa::kINVALID_SOCKET;
  if (family != wsa::kAF_INET) return Fail(wsa::kEAFNOSUPPORT);
  if (type != wsa::kSOCK_STREAM) return Fail(wsa::kEINVAL);
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, protocol);
  if (fd < 0) return FailFromErrno();
  // The system reuses descriptor numbers, and a new socket must start out blocking whatever an
  // earlier holder of the number had set.
  nonBlocking_.erase(fd);
  owned_.insert(fd);
  return fd;
}

int Sockets::bind(std::int32_t socket, const SocketAddress& address, int length) {
  if (!CheckStarted() || !CheckOwned(socket)) return wsa::kSOCKET_ERROR;
  // The record is 2 + 2 + 4 + 8 = 16 bytes, so a length of 15 fails with 10014.
  if (length < static_cast<int>(sizeof(SocketAddress))) return Fail(wsa::kEFAULT);
  sockaddr_in posix = ToPosix(address);
  if (::bind(socket, reinterpret_cast<sockaddr*>(&posix), sizeof(posix)) != 0) return FailFromErrno();
  return 0;
}

int Sockets::connect(std::int32_t socket, const SocketAddress& address, int length) {
  if (!CheckStarted() || !CheckOwned(socket)) return wsa::kSOCKET_ERROR;
  if (length < static_cast<int>(sizeof(SocketAddress))) return Fail(wsa::kEFAULT);
  sockaddr_in posix = ToPosix(address);
  bool blocking = IsBlocking(socket);
  if (!blocking) {
    if (::connect(socket, reinterpret_cast<sockaddr*>(&posix), sizeof(posix)) != 0) return FailFromErrno();
    return 0;
  }
  // A blocking connect that may not hang: start it without blocking and wait
  // for the outcome within the limit.
  SetNonBlocking(socket, true);
  int result = ::connect(socket, reinterpret_cast<sockaddr*>(&posix), sizeof(posix));
  // Kept at once, since the calls that follow may overwrite errno.
  int error = result == 0 ? 0 : errno;
  if (result != 0 && error == EINPROGRESS) {
    switch (WaitFor(socket, POLLOUT, connectLimitMs_)) {
      case WaitResult::Ready: {
        // A failed attempt makes the socket ready too. SO_ERROR tells them apart, replacing
        // EINPROGRESS in `error` with 0 or with the reason for the failure.
        socklen_t size = sizeof(error);
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
        // Settles the socket as connected, so that a later connect is told so.
        if (error == 0 && ::connect(socket, reinterpret_cast<sockaddr*>(&posix), sizeof(posix)) != 0 &&
            errno != EISCONN) {
          error = errno;
        }
        break;
      }
      // The wait's outcomes are put as errno values so that one translation below serves them all:
      // a timeout ends as 10060, a cancel as 10004.
      case WaitResult::TimedOut: error = ETIMEDOUT; break;
      case WaitResult::Cancelled: error = EINTR; break;
      case WaitResult::Failed: error = errno; break;
    }
  }
  // Runs after success and failure alike, so the descriptor leaves in the mode the blocking path
  // found it in.
  SetNonBlocking(socket, false);
  if (error != 0) return Fail(ErrnoToWsa(error));
  return 0;
}

int Sockets::closesocket(std::int16_t socket) {
  if (!CheckStarted() || !CheckOwned(socket)) return wsa::kSOCKET_ERROR;
  // The notifiers go before the socket they watch.
  registrations_.erase(socket);
  nonBlocking_.erase(socket);
  // Forgotten before the close, so the handle is invalid afterwards even if the close reports an
  // error.
  owned_.erase(socket);
  if (auto stream = streams_.find(socket); stream != streams_.end()) {
    // Destroying the stream closes its descriptor; going on to ::close would close the number a
    // second time.
    streams_.erase(stream);
    return 0;
  }
  if (::close(socket) != 0) return FailFromErrno();
  return 0;
}

// Ownership passes in with the argument, so a stream refused because no startup is in force is
// destroyed on return.
std::int32_t Sockets::Adopt(std::unique_ptr<ByteStream> stream) {
  if (!CheckStarted() || !stream) return wsa::kINVALID_SOCKET;
  const int fd = stream->Descriptor();
  nonBlocking_.erase(fd);
  owned_.insert(fd);
  streams_[fd] = std::move(stream);
  return fd;
}

bool Sockets::Encrypted(std::int32_t socket) const {
  ByteStream* stream = StreamOf(socket);
  return stream != nullptr && stream->Encrypted();
}

// Null means a plain socket, which sends the callers down the direct path. The pointer is valid
// until the handle is closed.
ByteStream* Sockets::StreamOf(int fd) const {
  auto it = streams_.find(fd);
  return it == streams_.end() ? nullptr : it->second.get();
}

int Sockets::StreamRecv(int fd, ByteStream& stream, char* buffer, int length) {
  // Data the stream already holds may not show on the socket, so waiting then could run to the
  // limit with bytes ready to read.
  if (IsBlocking(fd) && stream.Waiting() == 0) {
    short events = POLLIN;
    // The stream has output of its own to send, and the peer's next data may depend on it, so it
    // is flushed and room to write ends the wait as well.
    if (stream.Interest().writable) {
      stream.Flush();
      events |= POLLOUT;
    }
    WaitResult waited = WaitFor(fd, events, receiveLimitMs_);
    if (waited == WaitResult::TimedOut) return Fail(wsa::kETIMEDOUT);
    if (waited == WaitResult::Cancelled) return Fail(wsa::kEINTR);
  }
  StreamResult result = stream.Read(buffer, static_cast<std::size_t>(length));
  // Armed whatever the read gave, because a registered reader that gets 10035 depends on the next
  // notice.
  Arm(fd);
  if (stream.Interest().writable) ArmWrite(fd);
  switch (result.status) {
    case StreamResult::Status::Done:
      NoticeHeldData(fd, stream);
      return static_cast<int>(result.count);
    case StreamResult::Status::Closed: return 0;
    case StreamResult::Status::WouldBlock: return Fail(wsa::kEWOULDBLOCK);
    case StreamResult::Status::Failed: break;
  }
  lastFailure_ = result.failure;
  return Fail(wsa::kECONNRESET);
}

int Sockets::StreamSend(int fd, ByteStream& stream, const char* buffer, int length) {
  StreamResult result = stream.Write(std::string_view(buffer, static_cast<std::size_t>(length)));
  // Even a send that succeeded can leave bytes held in the stream; the write notice flushes them.
  if (stream.Interest().writable) ArmWrite(fd);
  switch (result.status) {
    case StreamResult::Status::Done: return static_cast<int>(result.count);
    case StreamResult::Status::WouldBlock:
      ArmWrite(fd);
      return Fail(wsa::kEWOULDBLOCK);
    case StreamResult::Status::Closed:
      // A closed stream is an error for a send, while a receive reports it as 0 bytes.
      lastFailure_ = "the connection is closed";
      return Fail(wsa::kESHUTDOWN);
    case StreamResult::Status::Failed: break;
  }
  lastFailure_ = result.failure;
  return Fail(wsa::kECONNRESET);
}

// If a read takes 200 of 500 decrypted bytes, the other 300 may cause no further socket event, so
// the notice is queued by hand. Queuing keeps the sink from running inside recv.
void Sockets::NoticeHeldData(int fd, ByteStream& stream) {
  if (!stream.Encrypted() || stream.Waiting() == 0) return;
  auto it = registrations_.find(fd);
  if (it == registrations_.end() || !it->second->notifier) return;
  Registration* target = it->second.get();
  // The notifier is the context: a registration that goes first takes the
  // notice with it.
  QMetaObject::invokeMethod(
      target->notifier.get(),
      [target] {
        // Told already, or read since: the next receive arms it again.
        if (!target->notifier->isEnabled()) return;
        // Switching the notifier off, as a real event does, makes a second queued notice stop at
        // the check above.
        target->notifier->setEnabled(false);
        if (target->sink) target->sink(target->message, wsa::kFD_READ);
      },
      Qt::QueuedConnection);
}

int Sockets::recv(std::int32_t socket, char* buffer, int length, int flags) {
  if (!CheckStarted() || !CheckOwned(socket)) return wsa::kSOCKET_ERROR;
  if (length < 0) return Fail(wsa::kEFAULT);
  if (ByteStream* stream = StreamOf(socket)) return StreamRecv(socket, *stream, buffer, length);
  if (IsBlocking(socket)) {
    WaitResult waited = WaitFor(socket, POLLIN, receiveLimitMs_);
    if (waited == WaitResult::TimedOut) return Fail(wsa::kETIMEDOUT);
    if (waited == WaitResult::Cancelled) return Fail(wsa::kEINTR);
  }
  // MSG_DONTWAIT keeps the call from hanging, whatever the descriptor's own mode; any waiting has
  // been done above.
  ssize_t received = ::recv(socket, buffer, static_cast<std::size_t>(length), flags | MSG_DONTWAIT);
  // Saved before arming the notifier, which may change errno.
  int error = errno;
  Arm(socket);
  if (received < 0) {
    lastFailure_ = SocketFailure(error);
    return Fail(ErrnoToWsa(error));
  }
  return static_cast<int>(received);
}

int Sockets::send(std::int16_t socket, const char* buffer, int length, int /*flags*/) {
  // The don't-route flag is accepted and not applied: honouring it here would
  // refuse every server that is not on the local network.
  if (!CheckStarted() || !CheckOwned(socket)) return wsa::kSOCKET_ERROR;
  if (length < 0) return Fail(wsa::kEFAULT);
  // Counts calls that pass the checks, including those that then fail.
  ++sendCalls_;
  if (ByteStream* stream = StreamOf(socket)) return StreamSend(socket, *stream, buffer, length);
  if (IsBlocking(socket)) {
    WaitResult waited = WaitFor(socket, POLLOUT, sendLimitMs_);
    if (waited == WaitResult::TimedOut) return Fail(wsa::kETIMEDOUT);
    if (waited == WaitResult::Cancelled) return Fail(wsa::kEINTR);
  }
  // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a signal that would end the
  // process. The count returned can be less than `length`, and the caller must send the rest.
  ssize_t sent = ::send(socket, buffer, static_cast<std::size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent < 0) {
    int error = errno;
    // Only a full buffer asks for a write notice; other errors would not be cured by waiting for
    // room.
    if (error == EWOULDBLOCK || error == EAGAIN) ArmWrite(socket);
    lastFailure_ = SocketFailure(error);
    return Fail(ErrnoToWsa(error));
  }
  return static_cast<int>(sent);
}

int Sockets::ioctlsocket(std::int16_t socket, long command, unsigned long* argument) {
  if (!CheckStarted() || !CheckOwned(socket)) return wsa::kSOCKET_ERROR;
  if (argument == nullptr) return Fail(wsa::kEFAULT);
  if (command == wsa::kFIONREAD) {
    // For a stream the count is what it holds ready to read, not the raw bytes on the socket.
    if (ByteStream* stream = StreamOf(socket)) {
      *argument = static_cast<unsigned long>(stream->Waiting());
      return 0;
    }
    int waiting = 0;
    if (::ioctl(socket, FIONREAD, &waiting) != 0) return FailFromErrno();
    *argument = static_cast<unsigned long>(waiting);
    return 0;
  }
  if (command == wsa::kFIONBIO) {
    // A registered socket stays non-blocking.
    if (*argument == 0 && registrations_.count(socket) != 0) return Fail(wsa::kEINVAL);
    // Only the record changes, not the descriptor. For recv and send on a plain socket it decides
    // whether they wait before their non-waiting call.
    nonBlocking_[socket] = *argument != 0;
    return 0;
  }
  return Fail(wsa::kEINVAL);
}

int Sockets::WSAAsyncSelect(std::int16_t socket, std::function<void(int, long)> sink, int message,
                            long events) {
  if (!CheckStarted() || !CheckOwned(socket)) return wsa::kSOCKET_ERROR;
  // A new registration replaces the old one entirely, events included. With no events asked for,
  // the socket is simply unregistered and its FIONBIO mode counts again.
  registrations_.erase(socket);
  if (events == 0) return 0;
  auto registration = std::make_unique<Registration>();
  registration->sink = std::move(sink);
  registration->message = message;
  // These events share one read notifier and all reach the sink as kFD_READ; the recv that follows
  // tells data from a close.
  if ((events & (wsa::kFD_READ | wsa::kFD_OOB | wsa::kFD_ACCEPT | wsa::kFD_CLOSE)) != 0) {
    registration->notifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    Registration* target = registration.get();
    QObject::connect(target->notifier.get(), &QSocketNotifier::activated, [target] {
      // Once per receive: the next recv arms it again.
      target->notifier->setEnabled(false);
      if (target->sink) target->sink(target->message, wsa::kFD_READ);
    });
  }
  if ((events & wsa::kFD_WRITE) != 0) {
    // Enabled from the start: a socket that can take more says so once after
    // registration, and what waited before it goes out then.
    registration->writeNotifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
    Registration* target = registration.get();
    // The handler may keep this pointer because closesocket and the destructor drop the
    // registration before the stream.
    ByteStream* stream = StreamOf(socket);
    QObject::connect(target->writeNotifier.get(), &QSocketNotifier::activated, [target, stream] {
      // Once per full buffer: the next send refused for want of room arms it again.
      target->writeNotifier->setEnabled(false);
      // What an encrypted stream holds back goes out first, and it waits
      // for the socket again while some is left.
      if (stream != nullptr) {
        stream->Flush();
        if (stream->Interest().writable) target->writeNotifier->setEnabled(true);
      }
      if (target->sink) target->sink(target->message, wsa::kFD_WRITE);
    });
  }
  // Moving the pointer leaves the record where it is, so the handlers' `target` stays valid.
  registrations_[socket] = std::move(registration);
  return 0;
}

// Does nothing for a socket that is unregistered or registered for writing alone.
void Sockets::Arm(int fd) {
  auto it = registrations_.find(fd);
  if (it != registrations_.end() && it->second->notifier) it->second->notifier->setEnabled(true);
}

void Sockets::ArmWrite(int fd) {
  auto it = registrations_.find(fd);
  if (it != registrations_.end() && it->second->writeNotifier) it->second->writeNotifier->setEnabled(true);
}

bool Sockets::IsRegistered(std::int32_t socket) const { return registrations_.count(socket) != 0; }

void Sockets::SetLimitsForTest(int connectMs, int receiveMs, int sendMs) {
  connectLimitMs_ = connectMs;
  receiveLimitMs_ = receiveMs;
  sendLimitMs_ = sendMs;
}

int Sockets::gethostname(char* name, int length) {
  if (!CheckStarted()) return wsa::kSOCKET_ERROR;
  if (name == nullptr || length <= 0) return Fail(wsa::kEFAULT);
  if (::gethostname(name, static_cast<std::size_t>(length)) != 0) return Fail(wsa::kEFAULT);
  // A name cut to fit the buffer need not come back terminated, so the last byte is set here.
  name[length - 1] = '\0';
  return 0;
}

// Blocks until the resolver answers; the limits for connect, receive and send do not apply.
std::optional<HostEntry> Sockets::gethostbyname(const std::string& name) {
  if (!CheckStarted()) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps each address from being listed once per type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* found = nullptr;
  if (name.empty() || ::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    lastError_ = wsa::kHOST_NOT_FOUND;
    return std::nullopt;
  }
  HostEntry entry;
  entry.name = found->ai_canonname != nullptr ? found->ai_canonname : name;
  entry.addressType = wsa::kAF_INET;
  entry.addressLength = 4;
  for (addrinfo* each = found; each != nullptr; each = each->ai_next) {
    if (each->ai_family == AF_INET) {
      entry.addresses.push_back(reinterpret_cast<sockaddr_in*>(each->ai_addr)->sin_addr.s_addr);
    }
  }
  ::freeaddrinfo(found);
  if (entry.addresses.empty()) {
    lastError_ = wsa::kHOST_NOT_FOUND;
    return std::nullopt;
  }
  return entry;
}

std::uint32_t Sockets::inet_addr(const std::string& text) {
  // Only the full dotted form a.b.c.d; anything else has no address.
  in_addr address{};
  if (::inet_pton(AF_INET, text.c_str(), &address) != 1) return wsa::kINADDR_NONE;
  return address.s_addr;
}

std::optional<std::string> Sockets::inet_ntoa(std::uint32_t address) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr value{};
  value.s_addr = address;
  if (::inet_ntop(AF_INET, &value, text, sizeof(text)) == nullptr) return std::nullopt;
  return std::string(text);
}

// On a little-endian machine 4000, or 0x0FA0, becomes 0xA00F; on a big-endian one the value is
// unchanged.
std::uint16_t Sockets::htons(std::uint16_t value) { return ::htons(value); }

}  // namespace kelda
