/*
 * Checks how the verdict on a server's certificate follows from the outcome of its check and from
 * the fingerprint pinned for that server, if there is one. The tests build a server address and a
 * check result by hand, pass both to DecideTrust with pins held in a MemoryPins, and compare the
 * verdict, the message or both. AcceptCertificate writes a pin between two decisions, so the order
 * of calls within a test matters.
 */
#include <gtest/gtest.h>

#include "net/CertificateTrust.h"
#include "support/MemoryPins.h"

namespace kelda {
namespace {

using test::MemoryPins;

// The address is taken out without a test, so `written` must be one that ReadServerAddress can
// read.
ServerAddress Server(const char* written) { return *ReadServerAddress(written).address; }

CertificateCheck Check(bool passed, const std::string& fingerprint) {
  CertificateCheck check;
  check.passed = passed;
  check.fingerprint = fingerprint;
  // A failing check starts with this one problem, which the expected messages below quote word for
  // word.
  if (!passed) check.problems = {"is self-signed, so no authority this computer trusts vouches for it"};
  return check;
}

TEST(CertificateTrust, APassingCertificateIsTrustedAndAFailingOneOnlyOnceAccepted) {
  const ServerAddress server = Server("tls://Mud.Example.org:4000");
  struct Case {
    const char* name;
    bool passed;
    std::optional<std::string> accepted;
    TrustVerdict verdict;
  };
  const Case cases[] = {
      {"passes", true, std::nullopt, TrustVerdict::Trusted},
      // The pin speaks only for certificates that fail the check.
      {"passes, another one accepted before", true, "BB:BB", TrustVerdict::Trusted},
      {"fails, nothing accepted", false, std::nullopt, TrustVerdict::AskPlayer},
      {"fails, this one accepted", false, "AA:AA", TrustVerdict::Trusted},
      {"fails, another one accepted", false, "BB:BB", TrustVerdict::Refused},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    MemoryPins pins;
    // The pin goes in under the lower-case key while the server is written Mud.Example.org, so the
    // case with AA:AA accepted also needs a lookup that ignores case.
    if (each.accepted) pins.Remember("mud.example.org:4000", *each.accepted);
    TrustDecision decision = DecideTrust(server, Check(each.passed, "AA:AA"), pins);
    EXPECT_EQ(decision.verdict, each.verdict);
    // Asking and refusing both come with a text for the player; a trusted certificate leaves the
    // message empty.
    EXPECT_EQ(decision.message.empty(), each.verdict == TrustVerdict::Trusted);
  }
}

TEST(CertificateTrust, ThePlayerIsAskedInWordsAndWarnedOfAChange) {
  const ServerAddress server = Server("tls://mud.example.org:4000");
  MemoryPins pins;
  CertificateCheck first = Check(false, "AA:AA");
  // With a second problem the message has to join two of them, which it does with a semicolon.
  first.problems.push_back("is for other.example.org, not for mud.example.org");
  EXPECT_EQ(DecideTrust(server, first, pins).message,
            "The certificate of mud.example.org:4000 does not pass the check: it is self-signed, so no authority "
            "this computer trusts vouches for it; it is for other.example.org, not for mud.example.org. Its SHA-256 "
            "fingerprint is AA:AA. Someone may be intercepting the connection, or the game may use a certificate "
            "of its own. Connect anyway, and trust this certificate for mud.example.org:4000 from now on?");

  AcceptCertificate(server, first, pins);
  EXPECT_EQ(pins.pins, (std::map<std::string, std::string>{{"mud.example.org:4000", "AA:AA"}}));
  EXPECT_EQ(DecideTrust(server, first, pins).verdict, TrustVerdict::Trusted);
  // AA:AA is pinned by now, so a failing CC:CC gets the warning with both fingerprints and no
  // offer to connect anyway.
  EXPECT_EQ(DecideTrust(server, Check(false, "CC:CC"), pins).message,
            "WARNING: the certificate of mud.example.org:4000 has changed since you accepted it, and the new one "
            "does not pass the check: it is self-signed, so no authority this computer trusts vouches for it. "
            "Someone may be intercepting the connection, so it is closed. Accepted: SHA-256 AA:AA. Shown now: "
            "SHA-256 CC:CC.");
}

TEST(CertificateTrust, APinIsKeptForTheHostInAnyCaseAndItsPort) {
  EXPECT_EQ(PinKey(Server("tls://MUD.Example.org:4000")), "mud.example.org:4000");
  // The brackets of an IPv6 address are dropped from the key and its letters lowered, so the port
  // is what follows the last colon.
  EXPECT_EQ(PinKey(Server("tls://[2001:DB8::7]:4000")), "2001:db8::7:4000");
  MemoryPins pins;
  AcceptCertificate(Server("tls://MUD.example.org:4000"), Check(false, "AA:AA"), pins);
  EXPECT_EQ(DecideTrust(Server("tls://mud.example.org:4000"), Check(false, "AA:AA"), pins).verdict,
            TrustVerdict::Trusted);
  // Another port is another server.
  EXPECT_EQ(DecideTrust(Server("tls://mud.example.org:4001"), Check(false, "AA:AA"), pins).verdict,
            TrustVerdict::AskPlayer);
}

}  // namespace
}  // namespace kelda
