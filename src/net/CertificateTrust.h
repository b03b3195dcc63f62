#pragma once
// Whether to trust an encrypted connection's certificate. One that passes
// the check (a trusted authority vouches for it, and it is for the server)
// is trusted. One that does not is trusted only when the player has
// accepted that very certificate before for that server ("trust on first
// use"): the first time the player is asked, and a certificate that differs
// from the one accepted is refused with a warning, as someone may be
// intercepting the connection.

#include <optional>
#include <string>

#include "net/ServerAddress.h"
#include "platform/TlsStream.h"

namespace kelda {

// The fingerprints of the certificates the player has accepted, one for
// each server.
class CertificatePins {
 public:
  virtual ~CertificatePins() = default;
  virtual std::optional<std::string> Find(const std::string& server) const = 0;
  virtual void Remember(const std::string& server, const std::string& fingerprint) = 0;
};

// The server a pin is kept for: "mud.example.org:4000", the host in lower
// case, since host names are the same in any case. An IPv6 address stands
// without its brackets ("::1:4000"), so that the key can be a settings key
// (which may hold no bracket); the port after the last ':' is still read
// one way only, as a port never begins with 0.
std::string PinKey(const ServerAddress& server);

enum class TrustVerdict {
  Trusted,
  // The check failed and nothing was accepted for the server: ask.
  AskPlayer,
  // The check failed and the certificate differs from the one accepted.
  Refused,
};

struct TrustDecision {
  TrustVerdict verdict = TrustVerdict::Trusted;
  // The question to ask, or the warning to show; empty when trusted.
  std::string message;
};

TrustDecision DecideTrust(const ServerAddress& server, const CertificateCheck& check, const CertificatePins& pins);
// The player has agreed: this certificate is trusted for the server from now on.
void AcceptCertificate(const ServerAddress& server, const CertificateCheck& check, CertificatePins& pins);

}  // namespace kelda
