#pragma once
// An encrypted game connection (TLS, through OpenSSL) over a connected
// non-blocking socket, standing where the plain stream stands.
//
// OpenSSL works on two memory buffers here, not on the socket: the stream
// moves the socket's bytes into it and its output onto the socket itself.
// So no OpenSSL call ever waits for the socket, a read never has to wait for
// the socket to take the answer the protocol sends back (that answer is held
// and goes out when the socket can take it: Interest asks for writable),
// and Write takes bytes exactly as a send does.
//
// The server's certificate is checked against the trusted authorities (the
// system's certificate store unless others are given) and the host name the
// player gave. The handshake goes on whatever the check finds, so that the
// player can be told why it failed and asked; nothing is read or written
// before the caller has decided to trust it.

#include <memory>
#include <string>
#include <vector>

#include "platform/ByteStream.h"
#include "platform/UniqueFd.h"

struct ssl_ctx_st;
struct ssl_st;
struct bio_st;
struct x509_store_ctx_st;
struct x509_st;
struct evp_pkey_st;

namespace kelda {

// The authorities whose certificates are trusted.
struct TlsTrust {
  // PEM text of the authorities to trust in place of the system's store;
  // empty for the system's store.
  std::string authoritiesPem;
};

// What OpenSSL needs once for every encrypted connection: the trusted
// authorities and the protocol rules (TLS 1.2 or later, no renegotiation).
class TlsContext {
 public:
  // Nothing, with the reason in words in `failure`, when the authorities
  // cannot be read.
  static std::shared_ptr<TlsContext> Create(const TlsTrust& trust, std::string* failure);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  ssl_ctx_st* Get() const { return context_; }

 private:
  explicit TlsContext(ssl_ctx_st* context) : context_(context) {}
  ssl_ctx_st* context_;
};

struct CertificateCheck {
  // Issued by a trusted authority, valid now, and for the host.
  bool passed = false;
  // Why it did not pass, each a clause after "its certificate ...":
  // "is self-signed, so no authority this computer trusts vouches for it".
  std::vector<std::string> problems;
  // The SHA-256 fingerprint of the server's certificate, "AB:CD:...".
  std::string fingerprint;
};

class TlsStream : public ByteStream {
 public:
  // `host` is the name (or address) the player gave: the certificate must
  // be for it, and a name is sent so that a server of several names shows
  // the right certificate.
  TlsStream(UniqueFd socket, std::shared_ptr<TlsContext> context, const std::string& host);
  ~TlsStream() override;
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;

  // Goes on with the handshake as far as it can: Done once the connection is
  // encrypted (Certificate then tells what the check found); WouldBlock until
  // the socket is readable (or writable, when Interest asks); Failed with the
  // reason in words.
  StreamResult Handshake();
  const CertificateCheck& Certificate() const { return check_; }

  int Descriptor() const override { return socket_.Get(); }
  bool Encrypted() const override { return true; }
  StreamResult Read(char* buffer, std::size_t length) override;
  StreamResult Write(std::string_view bytes) override;
  StreamResult Flush() override;
  std::size_t Waiting() override;
  SocketInterest Interest() const override;

  // How much encrypted output may wait for the socket before Write takes no
  // more, as a full send buffer does.
  static constexpr std::size_t kHeldBackLimit = 64 * 1024;

 private:
  // The context sets up the certificate-request callback below.
  friend class TlsContext;
  enum class Pulled { Some, Nothing, End, Broken };
  static int NoteProblem(int passed, x509_store_ctx_st* store);
  static int NoteCertificateRequest(ssl_st* ssl, x509_st** certificate, evp_pkey_st** key);
  Pulled PullFromSocket();
  StreamResult Decrypt(char* buffer, std::size_t length);
  void CheckCertificate();

  UniqueFd socket_;
  std::shared_ptr<TlsContext> context_;
  std::string host_;
  ssl_st* ssl_ = nullptr;
  bio_st* incoming_ = nullptr;  // encrypted bytes from the socket, for OpenSSL
  bio_st* outgoing_ = nullptr;  // encrypted bytes from OpenSSL, for the socket
  std::string held_;            // taken from `outgoing_`, not yet taken by the socket
  std::string decrypted_;       // read ahead by Waiting, not yet by Read
  std::size_t decryptedAt_ = 0;
  // How the connection ended, once a read ahead has found out.
  std::unique_ptr<StreamResult> ended_;
  int socketError_ = 0;
  bool socketEnded_ = false;
  bool writeWaitsForReadable_ = false;
  // The game asked for a certificate of the player's own; none is sent.
  bool askedForClientCertificate_ = false;
  std::vector<int> verifyErrors_;
  CertificateCheck check_;
};

}  // namespace kelda
