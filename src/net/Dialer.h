#pragma once
// Opens the connection to a game server as the player wrote it: the name
// looked up, the connect made, and for "tls://" the encryption set up, each
// step without stopping the window and all of it cancellable. The result
// is an open stream, or why there is none in one sentence naming the server:
// "Could not connect to mud.example.org:4000: the connection was refused."

#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/ServerAddress.h"
#include "platform/ByteStream.h"
#include "platform/Connector.h"
#include "platform/LaterSteps.h"
#include "platform/NameResolver.h"
#include "platform/TlsStream.h"

class QSocketNotifier;

namespace kelda {

// How long the encryption may take to set up once connected.
inline constexpr int kHandshakeTimeoutMs = 10000;

struct DialOptions {
  int connectTimeoutMs = kConnectTimeoutMs;
  int handshakeTimeoutMs = kHandshakeTimeoutMs;
  NameResolver::Lookup lookup = NameResolver::SystemLookup;
  // The trusted authorities for encrypted connections; the system's store,
  // made at the first "tls://", when none is given.
  std::shared_ptr<TlsContext> tls;
};

enum class DialStage { LookingUp, Connecting, Encrypting };

struct DialResult {
  // Open and non-blocking; empty when there is none.
  std::unique_ptr<ByteStream> stream;
  // For an encrypted connection, what the certificate check found: decide
  // with DecideTrust before reading or writing anything.
  std::optional<CertificateCheck> certificate;
  // "Could not connect to mud.example.org:4000: no such host."; empty when open.
  std::string failure;
};

// "Could not connect to mud.example.org:4000: " + why + "."
std::string CouldNotConnect(const ServerAddress& server, const std::string& why);

class Dialer {
 public:
  explicit Dialer(DialOptions options = {});
  ~Dialer();
  Dialer(const Dialer&) = delete;
  Dialer& operator=(const Dialer&) = delete;

  // `done` is called from the event loop, never from inside Start, unless
  // the dial is cancelled or started afresh first; it may destroy the
  // dialer. `stage` is told as each step begins (from inside Start too), for
  // a caption.
  void Start(const ServerAddress& server, std::function<void(DialResult)> done,
             std::function<void(DialStage)> stage = {});
  void Cancel();
  bool Busy() const { return static_cast<bool>(done_); }

 private:
  void Tell(DialStage stage);
  void Resolved(Resolution resolution);
  void Connected(Connection connection);
  void Encrypt();
  void HandshakeTimedOut();
  void Fail(const std::string& why);
  void Finish(DialResult result);

  DialOptions options_;
  NameResolver resolver_;
  Connector connector_;
  LaterSteps later_;
  QTimer handshakeDeadline_;
  ServerAddress server_;
  std::unique_ptr<TlsStream> tls_;
  std::unique_ptr<QSocketNotifier> readable_;
  std::unique_ptr<QSocketNotifier> writable_;
  std::function<void(DialResult)> done_;
  std::function<void(DialStage)> stage_;
};

}  // namespace kelda
