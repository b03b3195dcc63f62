/*
 * Carries one dial at a time through look-up, connect and, for a TLS server, the handshake, each
 * step's callback starting the next. Success and failure alike end in Finish, which clears the
 * dial's state before it reports. During the handshake two socket notifiers and a deadline timer
 * drive Encrypt, which runs again until the TLS stream is done or fails.
 */
#include "net/Dialer.h"

#include <QObject>
#include <QSocketNotifier>

#include "platform/PlainStream.h"

namespace kelda {

std::string CouldNotConnect(const ServerAddress& server, const std::string& why) {
  return "Could not connect to " + server.HostPort() + ": " + why + ".";
}

Dialer::Dialer(DialOptions options)
    : options_(std::move(options)),
      resolver_(options_.lookup),
      connector_(options_.connectTimeoutMs) {
  handshakeDeadline_.setSingleShot(true);
  QObject::connect(&handshakeDeadline_, &QTimer::timeout, later_.Context(),
                   [this] { later_.Post([this] { HandshakeTimedOut(); }); });
}

Dialer::~Dialer() = default;

void Dialer::Start(const ServerAddress& server, std::function<void(DialResult)> done,
                   std::function<void(DialStage)> stage) {
  Cancel();
  server_ = server;
  done_ = std::move(done);
  stage_ = std::move(stage);
  Tell(DialStage::LookingUp);
  resolver_.Start(server.host, server.port, [this](Resolution resolution) { Resolved(std::move(resolution)); });
}

void Dialer::Cancel() {
  // An Encrypt still posted would find tls_ and the notifiers gone, so waiting steps are dropped
  // before anything is torn down.
  later_.DropAll();
  resolver_.Cancel();
  connector_.Cancel();
  handshakeDeadline_.stop();
  // The notifiers go before the socket they watch.
  readable_.reset();
  writable_.reset();
  tls_.reset();
  done_ = nullptr;
}

void Dialer::Tell(DialStage stage) {
  if (stage_) stage_(stage);
}

void Dialer::Resolved(Resolution resolution) {
  if (resolution.addresses.empty()) return Fail(resolution.failure);
  Tell(DialStage::Connecting);
  connector_.Start(std::move(resolution.addresses), [this](Connection connection) { Connected(std::move(connection)); });
}

void Dialer::Connected(Connection connection) {
  if (!connection.socket) return Fail(connection.failure);
  if (!server_.tls) return Finish({std::make_unique<PlainStream>(std::move(connection.socket)), std::nullopt, {}});
  if (!options_.tls) {
    std::string failure;
    // Kept in options_, so later encrypted dials use the same context; after a failure it stays
    // empty and the next dial tries again.
    options_.tls = TlsContext::Create({}, &failure);
    if (!options_.tls) return Fail(failure);
  }
  Tell(DialStage::Encrypting);
  tls_ = std::make_unique<TlsStream>(std::move(connection.socket), options_.tls, server_.host);
  const int socket = tls_->Descriptor();
  readable_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
  writable_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
  for (QSocketNotifier* notifier : {readable_.get(), writable_.get()}) {
    // From the event loop, not from inside the notice: the next step may
    // drop the notifier that is telling.
    QObject::connect(notifier, &QSocketNotifier::activated, later_.Context(), [this] {
      // Both stay off until Encrypt has run: a socket that remains ready would otherwise post the
      // same step over and over.
      readable_->setEnabled(false);
      writable_->setEnabled(false);
      later_.Post([this] { Encrypt(); });
    });
  }
  // Started before the first step, because that step may already finish the dial, and Finish must
  // find the timer running to stop it.
  handshakeDeadline_.start(options_.handshakeTimeoutMs);
  Encrypt();
}

void Dialer::Encrypt() {
  StreamResult step = tls_->Handshake();
  switch (step.status) {
    case StreamResult::Status::Done: {
      std::optional<CertificateCheck> check = tls_->Certificate();
      readable_.reset();
      writable_.reset();
      return Finish({std::move(tls_), std::move(check), {}});
    }
    case StreamResult::Status::WouldBlock:
      readable_->setEnabled(true);
      // A connected socket nearly always has room to write, so this notice is on only while the
      // handshake has something to send.
      writable_->setEnabled(tls_->Interest().writable);
      return;
    case StreamResult::Status::Closed:
    case StreamResult::Status::Failed: return Fail(step.failure);
  }
}

void Dialer::HandshakeTimedOut() {
  Fail(TimedOutAfter(options_.handshakeTimeoutMs) + " while setting up the encryption");
}

void Dialer::Fail(const std::string& why) { Finish({nullptr, std::nullopt, CouldNotConnect(server_, why)}); }

void Dialer::Finish(DialResult result) {
  // Taken out first because Cancel empties done_. The call comes last and touches no member
  // afterwards, since the callback may destroy the dialer or start a new dial.
  std::function<void(DialResult)> done = std::move(done_);
  Cancel();
  if (done) done(std::move(result));
}

}  // namespace kelda
