/*
 * Turns a certificate check and the player's stored pins into a verdict with its message, and
 * stores a new pin once the player agrees; looking up and storing both go through PinKey, so they
 * meet on the same key.
 */
#include "net/CertificateTrust.h"

#include "platform/TextRules.h"

namespace kelda {

namespace {

// "it is self-signed, ...; it is for other.test, not for mud.test"
std::string Problems(const CertificateCheck& check) {
  std::string text;
  for (const std::string& problem : check.problems) text += (text.empty() ? "it " : "; it ") + problem;
  return text;
}

}  // namespace

// Changing this format would orphan the pins already stored, and the player would be asked again.
std::string PinKey(const ServerAddress& server) { return ToLower(server.host) + ":" + Decimal(server.port); }

TrustDecision DecideTrust(const ServerAddress& server, const CertificateCheck& check, const CertificatePins& pins) {
  // The pass comes before the pin lookup, so a renewed certificate that passes is trusted even
  // where another was pinned. The empty braces give the default verdict, Trusted.
  if (check.passed) return {};
  std::optional<std::string> accepted = pins.Find(PinKey(server));
  // Compared as exact text: a difference in letter case alone would count as a changed
  // certificate.
  if (accepted && *accepted == check.fingerprint) return {};
  const std::string name = server.HostPort();
  if (accepted) {
    return {TrustVerdict::Refused,
            "WARNING: the certificate of " + name + " has changed since you accepted it, and the new one does not "
            "pass the check: " + Problems(check) + ". Someone may be intercepting the connection, so it is closed. "
            "Accepted: SHA-256 " + *accepted + ". Shown now: SHA-256 " + check.fingerprint + "."};
  }
  // Nothing is stored here; without a later AcceptCertificate the next connection asks again.
  return {TrustVerdict::AskPlayer,
          "The certificate of " + name + " does not pass the check: " + Problems(check) +
              ". Its SHA-256 fingerprint is " + check.fingerprint +
              ". Someone may be intercepting the connection, or the game may use a certificate of its own. "
              "Connect anyway, and trust this certificate for " + name + " from now on?"};
}

void AcceptCertificate(const ServerAddress& server, const CertificateCheck& check, CertificatePins& pins) {
  pins.Remember(PinKey(server), check.fingerprint);
}

}  // namespace kelda
