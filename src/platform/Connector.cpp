/*
 * Connects to the first address that accepts, trying them one after another on non-blocking
 * sockets under a single deadline. Start posts TryNext; a connect still in progress is watched by
 * a notifier, which posts Settle, and Settle either finishes or goes on to the next address.
 * Success, failure and timeout all end in Finish, which hands the result to the caller's function
 * once.
 */
#include "platform/Connector.h"

#include <sys/socket.h>

#include <QObject>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

#include "platform/TextRules.h"

namespace kelda {

namespace {

std::string ConnectFailure(int error, int timeoutMs) {
  switch (error) {
    case ECONNREFUSED: return "the connection was refused";
    case ETIMEDOUT: return TimedOutAfter(timeoutMs);
    case ENETUNREACH: return "its network cannot be reached from here";
    case EHOSTUNREACH: return "its host cannot be reached from here";
    case ECONNRESET: return "the connection was reset";
    case EACCES:
    case EPERM: return "this computer does not allow the connection";
    case EADDRNOTAVAIL: return "no address of this computer can reach it";
    case EAFNOSUPPORT: return "this computer cannot use that kind of address";
    default: {
      // The C library's own words, never its number.
      std::string words = std::strerror(error);
      if (!words.empty()) words[0] = LowerChar(words[0]);
      return "the connection failed (" + words + ")";
    }
  }
}

}  // namespace

// Whole seconds, rounded down: 10500 ms reads as 10 s.
std::string TimedOutAfter(int milliseconds) { return "timed out after " + Decimal(milliseconds / 1000) + " s"; }

Connector::Connector(int timeoutMs) : timeoutMs_(timeoutMs) {
  deadline_.setSingleShot(true);
  // Each step that may end the connect runs later from the event loop: the
  // caller's `done` may destroy the timer or the notifier that told.
  QObject::connect(&deadline_, &QTimer::timeout, later_.Context(), [this] { later_.Post([this] { TimeOut(); }); });
}

Connector::~Connector() = default;

void Connector::Start(std::vector<NetworkAddress> addresses, std::function<void(Connection)> done) {
  Cancel();
  addresses_ = std::move(addresses);
  next_ = 0;
  // Stands as the reason when the address list is empty. Otherwise the failure of the last address
  // tried replaces it.
  lastFailure_ = "no such host";
  done_ = std::move(done);
  // The timer runs once for the whole list: with 10000 ms and three addresses, all three share the
  // 10 s.
  deadline_.start(timeoutMs_);
  later_.Post([this] { TryNext(); });
}

void Connector::Cancel() {
  later_.DropAll();
  deadline_.stop();
  // The notifier goes before the socket it watches is closed, here and in TryNext.
  settled_.reset();
  attempt_.Reset();
  done_ = nullptr;
}

void Connector::TryNext() {
  settled_.reset();
  attempt_.Reset();
  while (next_ < addresses_.size()) {
    const NetworkAddress& address = addresses_[next_++];
    attempt_.Reset(::socket(address.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!attempt_) {
      lastFailure_ = ConnectFailure(errno, timeoutMs_);
      continue;
    }
    if (::connect(attempt_.Get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0) {
      Finish({std::move(attempt_), address, {}});
      return;
    }
    if (errno == EINPROGRESS) {
      // Writable once the connect has settled, either way.
      settled_ = std::make_unique<QSocketNotifier>(attempt_.Get(), QSocketNotifier::Write);
      QObject::connect(settled_.get(), &QSocketNotifier::activated, later_.Context(), [this] {
        // A settled socket stays writable, so the notifier would fire again before the posted
        // Settle runs.
        settled_->setEnabled(false);
        later_.Post([this] { Settle(); });
      });
      return;
    }
    // errno is read before Reset, because closing the socket may change it.
    lastFailure_ = ConnectFailure(errno, timeoutMs_);
    attempt_.Reset();
  }
  Fail(lastFailure_);
}

void Connector::Settle() {
  int error = 0;
  socklen_t size = sizeof(error);
  // Writable alone does not mean connected; SO_ERROR holds the outcome, with 0 for success.
  if (::getsockopt(attempt_.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
  if (error == 0) {
    settled_.reset();
    // TryNext has already moved next_ past the address being tried, hence the minus one.
    Finish({std::move(attempt_), addresses_[next_ - 1], {}});
    return;
  }
  lastFailure_ = ConnectFailure(error, timeoutMs_);
  TryNext();
}

void Connector::TimeOut() { Fail(TimedOutAfter(timeoutMs_)); }

void Connector::Fail(std::string failure) { Finish({UniqueFd(), NetworkAddress(), std::move(failure)}); }

void Connector::Finish(Connection connection) {
  // Taken out first because Cancel clears done_. The connected socket already belongs to the
  // argument, so Cancel does not close it. The call comes last, with all state reset, so the
  // caller may Start again from within it.
  std::function<void(Connection)> done = std::move(done_);
  Cancel();
  if (done) done(std::move(connection));
}

}  // namespace kelda
