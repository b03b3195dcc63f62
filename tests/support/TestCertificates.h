#pragma once
// Certificates made at run time for the encrypted-connection tests: an
// authority of the test's own, certificates it issues, and self-signed ones.
// Nothing is read from or written to the disk.

#include <string>
#include <vector>

namespace kelda::test {

struct TestCertificate {
  std::string certificatePem;
  std::string keyPem;
  // SHA-256, "AB:CD:...", as the client shows it.
  std::string fingerprint;
};

// The names a certificate is for: "DNS:mud.test", "IP:127.0.0.1". What
// follows "DNS:" goes in byte for byte (a NUL, a line end, markup), as a
// crafted certificate holds it; so does what follows "IP:" when it is no
// address.
using CertificateNames = std::vector<std::string>;

// The common name of a test game's certificate unless one is given.
inline constexpr const char* kTestGameName = "Kelda test game";

class TestAuthority {
 public:
  explicit TestAuthority(const std::string& name = "Kelda Test Authority");
  // The authority's own certificate, to pass as the trusted store.
  const std::string& Pem() const { return self_.certificatePem; }
  TestCertificate Issue(const CertificateNames& names, const std::string& commonName = kTestGameName) const;

 private:
  TestCertificate self_;
};

TestCertificate SelfSigned(const CertificateNames& names, const std::string& commonName = kTestGameName);

}  // namespace kelda::test
