#include "platform/TlsStream.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "platform/TextRules.h"

namespace kelda {

namespace {

// One TLS record at most: what the socket is asked for at a time.
constexpr std::size_t kRecordBytes = 16 * 1024;
// How many times one read takes from the socket while what it took holds no
// data (key updates, session tickets, empty records): once, some 600 records
// and a few milliseconds at most. The rest waits for the next read, which the
// socket's read notice brings once the window has had its turn, as
// compressed input goes on in steps.
constexpr int kPullsWithoutData = 1;

// Where a stream finds itself from inside OpenSSL's certificate check.
int StreamIndex() {
  // The static registers one index on first use, shared by the constructor and NoteProblem. A
  // fresh index on each call would be a different slot, and the stored pointer would not be found.
  static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// inet_pton does not parse an IPv6 zone, so the text is cut at '%' first: "fe80::1%eth0" is tested
// as "fe80::1" and counts as an address. Without a '%' the whole text is tested.
bool IsAddressLiteral(const std::string& host) {
  std::string address = host.substr(0, host.find('%'));
  in6_addr ipv6{};
  in_addr ipv4{};
  return ::inet_pton(AF_INET6, address.c_str(), &ipv6) == 1 || ::inet_pton(AF_INET, address.c_str(), &ipv4) == 1;
}

// OpenSSL's reason for the last failure, in its own words.
std::string OpenSslWords(unsigned long error) {
  const char* reason = ERR_reason_error_string(error);
  return reason != nullptr ? reason : "no reason given";
}

// A game that wants a certificate of the player's own says so by ending the
// handshake with one of these alerts, once it has asked for one.
bool RefusesWithoutClientCertificate(unsigned long error) {
  if (ERR_GET_LIB(error) != ERR_LIB_SSL) return false;
  switch (ERR_GET_REASON(error)) {
    case SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE:
    case SSL_R_TLSV13_ALERT_CERTIFICATE_REQUIRED:
    case SSL_R_SSLV3_ALERT_BAD_CERTIFICATE:
    case SSL_R_TLSV1_ALERT_ACCESS_DENIED: return true;
    default: return false;
  }
}

constexpr const char* kWantsClientCertificate =
    "it accepts only players who show a certificate of their own, a client certificate, which this program "
    "does not offer";

std::string HandshakeFailure(unsigned long error, bool askedForClientCertificate) {
  if (askedForClientCertificate && RefusesWithoutClientCertificate(error)) return kWantsClientCertificate;
  if (ERR_GET_LIB(error) == ERR_LIB_SSL) {
    switch (ERR_GET_REASON(error)) {
      case SSL_R_WRONG_VERSION_NUMBER:
      case SSL_R_PACKET_LENGTH_TOO_LONG:
      case SSL_R_RECORD_LENGTH_MISMATCH:
      case SSL_R_UNEXPECTED_MESSAGE:
      case SSL_R_HTTP_REQUEST:
        return "it did not answer as an encrypted server (it may not offer encrypted connections on this port)";
      case SSL_R_UNSUPPORTED_PROTOCOL:
      case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
      case SSL_R_NO_PROTOCOLS_AVAILABLE:
        return "it offers only an older encryption than TLS 1.2, which is no longer safe";
      case SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE:
      case SSL_R_NO_SHARED_CIPHER:
      case SSL_R_NO_CIPHERS_AVAILABLE:
        return "it and this program have no kind of encryption in common";
      case SSL_R_UNEXPECTED_EOF_WHILE_READING:
        return "it closed the connection while the encryption was being set up";
      default: break;
    }
  }
  return "the encryption could not be set up (" + OpenSslWords(error) + ")";
}

// What a certificate names, its bytes as they are.
struct CertificateNames {
  // The alternative names: host names and addresses.
  std::vector<std::string> alternatives;
  // The common names of its subject, which count for a host name only when
  // there are no alternative host names, and never for an address.
  std::vector<std::string> common;
};

std::string AddressText(const ASN1_OCTET_STRING* bytes) {
  const int length = ASN1_STRING_length(bytes);
  char text[INET6_ADDRSTRLEN] = {};
  if ((length == 4 || length == 16) &&
      ::inet_ntop(length == 16 ? AF_INET6 : AF_INET, ASN1_STRING_get0_data(bytes), text, sizeof(text)) != nullptr) {
    return text;
  }
  // No address is of another length: shown as its bytes.
  return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(bytes)), static_cast<std::size_t>(length));
}

CertificateNames NamesOf(X509* certificate) {
  CertificateNames names;
  auto* alternatives =
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
  for (int i = 0; i < sk_GENERAL_NAME_num(alternatives); ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(alternatives, i);
    if (name->type == GEN_DNS) {
      const ASN1_IA5STRING* text = name->d.dNSName;
      names.alternatives.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                                      static_cast<std::size_t>(ASN1_STRING_length(text)));
    } else if (name->type == GEN_IPADD) {
      names.alternatives.push_back(AddressText(name->d.iPAddress));
    }
  }
  GENERAL_NAMES_free(alternatives);
  // Read whole, with its length: a NUL inside must not cut it short.
  const X509_NAME* subject = X509_get_subject_name(certificate);
  for (int at = -1; (at = X509_NAME_get_index_by_NID(subject, NID_commonName, at)) >= 0;) {
    unsigned char* text = nullptr;
    const int length = ASN1_STRING_to_UTF8(&text, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at)));
    if (length >= 0) names.common.emplace_back(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
    OPENSSL_free(text);
  }
  return names;
}

// A name as the player can read it, whatever the server put in it: the
// characters of host names and addresses as they are, any other byte (a
// NUL, a line end, markup, a blank) as \xNN, and at most kLongestName
// characters, so that a name can neither pass for another nor forge the
// rest of the question.
constexpr std::size_t kLongestName = 64;

bool HostNameCharacter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_' || c == '*' || c == ':';
}

std::string Shown(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (unsigned char c : name) {
    const char escaped[] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
    const std::string_view piece = HostNameCharacter(c) ? std::string_view(reinterpret_cast<const char*>(&c), 1)
                                                        : std::string_view(escaped, sizeof(escaped));
    // Cut between characters, never inside an escape.
    if (shown.size() + piece.size() > kLongestName) return shown + "...";
    shown += piece;
  }
  return shown;
}

bool HasHiddenCharacter(const std::vector<std::string>& names) {
  return std::any_of(names.begin(), names.end(), [](const std::string& name) {
    return !std::all_of(name.begin(), name.end(), [](unsigned char c) { return HostNameCharacter(c); });
  });
}

// "a", "a and b", "a, b and c"; a long list ends in "and others".
std::string NameList(const std::vector<std::string>& names) {
  constexpr std::size_t kShown = 3;
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < std::min(names.size(), kShown); ++i) shown.push_back(Shown(names[i]));
  if (names.size() > kShown) shown.emplace_back("others");
  std::string list;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) list += i + 1 == shown.size() ? " and " : ", ";
    list += shown[i];
  }
  return list;
}

// Why the certificate is not for the host, in the terms of the rules the
// check applies: an address counts only among the alternative names, and a
// common name only when there are no alternative host names.
std::string NotForHost(X509* certificate, const std::string& host) {
  const CertificateNames names = NamesOf(certificate);
  const bool commonNamesHost = std::any_of(names.common.begin(), names.common.end(),
                                           [&](const std::string& name) { return EqualsNoCase(name, host); });
  if (commonNamesHost) {
    const std::string named = names.alternatives.empty()
                                  ? "names " + host
                                  : "is for " + NameList(names.alternatives) + "; it names " + host;
    return named + " only as its common name, " +
           (IsAddressLiteral(host) ? "which does not count for an address: the address must be one of its "
                                     "alternative names"
                                   : "which does not count beside those");
  }
  const std::vector<std::string>& listed = names.alternatives.empty() ? names.common : names.alternatives;
  if (listed.empty()) return "does not name " + host;
  std::string text = "is for " + NameList(listed) + ", not for " + host;
  if (HasHiddenCharacter(listed)) text += " (a \\xNN is a character that no host name holds)";
  return text;
}

std::string CertificateProblem(int error, X509* certificate, const std::string& host) {
  switch (error) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
      return "is self-signed, so no authority this computer trusts vouches for it";
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      return "was issued by an authority this computer does not trust";
    case X509_V_ERR_CERT_HAS_EXPIRED: return "has expired";
    case X509_V_ERR_CERT_NOT_YET_VALID: return "is not valid yet";
    case X509_V_ERR_CERT_REVOKED: return "has been revoked";
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return certificate != nullptr ? NotForHost(certificate, host) : "does not name " + host;
    default: return "failed a check (" + std::string(X509_verify_cert_error_string(error)) + ")";
  }
}

// Two hex digits a byte, high half first, with colons between: 0x4F gives "4F". The 32 bytes of
// SHA-256 make 95 characters. Empty when the digest cannot be computed.
std::string Sha256Fingerprint(X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    if (i > 0) text += ':';
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xF];
  }
  return text;
}

}  // namespace

std::shared_ptr<TlsContext> TlsContext::Create(const TlsTrust& trust, std::string* failure) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (context == nullptr) {
    *failure = "encrypted connections cannot be made (" + OpenSslWords(ERR_get_error()) + ")";
    return nullptr;
  }
  std::shared_ptr<TlsContext> made(new TlsContext(context));
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  // No renegotiation: no game needs it, and without it a write never has to
  // wait for the game's answer. A game that closes without saying so ends
  // the connection as a plain one does.
  SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION | SSL_OP_IGNORE_UNEXPECTED_EOF);
  // The player has no certificate of their own to show; a game that asks
  // for one is noted, so that its refusal can be told for what it is.
  SSL_CTX_set_client_cert_cb(context, &TlsStream::NoteCertificateRequest);
  if (trust.authoritiesPem.empty()) {
    if (SSL_CTX_set_default_verify_paths(context) != 1) {
      *failure = "the system's certificate store cannot be read";
      return nullptr;
    }
    return made;
  }
  X509_STORE* store = SSL_CTX_get_cert_store(context);
  BIO* pem = BIO_new_mem_buf(trust.authoritiesPem.data(), static_cast<int>(trust.authoritiesPem.size()));
  int added = 0;
  while (X509* authority = PEM_read_bio_X509(pem, nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, authority) == 1) ++added;
    X509_free(authority);
  }
  BIO_free(pem);
  ERR_clear_error();
  if (added == 0) {
    *failure = "the certificates to trust cannot be read";
    return nullptr;
  }
  return made;
}

TlsContext::~TlsContext() { SSL_CTX_free(context_); }

TlsStream::TlsStream(UniqueFd socket, std::shared_ptr<TlsContext> context, const std::string& host)
    : socket_(std::move(socket)), context_(std::move(context)), host_(host) {
  ssl_ = SSL_new(context_->Get());
  incoming_ = BIO_new(BIO_s_mem());
  outgoing_ = BIO_new(BIO_s_mem());
  // Until the socket has ended, an empty buffer means "more later".
  BIO_set_mem_eof_return(incoming_, -1);
  // ssl_ owns both buffers from here on; they must not be freed separately.
  SSL_set_bio(ssl_, incoming_, outgoing_);
  SSL_set_connect_state(ssl_);
  // NoteProblem is static and finds its stream through this pointer, so the stream must keep its
  // address as long as ssl_ lives.
  SSL_set_ex_data(ssl_, StreamIndex(), this);
  if (IsAddressLiteral(host_)) {
    // An address is matched against the certificate's address entries, without its zone. No server
    // name is sent for it, because that TLS extension carries host names only.
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), host_.substr(0, host_.find('%')).c_str());
  } else {
    SSL_set_tlsext_host_name(ssl_, host_.c_str());
    SSL_set1_host(ssl_, host_.c_str());
  }
  // Every problem is noted and the handshake goes on, so that all of them
  // can be told and the player can decide.
  SSL_set_verify(ssl_, SSL_VERIFY_PEER, &TlsStream::NoteProblem);
}

// The closing notice needs a finished handshake and no recorded end. socket_ is still open during
// Flush, because members are destroyed after this body; what the socket does not take then is
// dropped.
TlsStream::~TlsStream() {
  // Tells the game the connection ends, if the socket takes it at once.
  if (SSL_is_init_finished(ssl_) && !ended_) {
    SSL_shutdown(ssl_);
    Flush();
  }
  SSL_free(ssl_);  // frees both buffers with it
  ERR_clear_error();
}

// OpenSSL calls this during the certificate check, with `passed` 0 for a problem. Returning 1 lets
// the check go on, so one handshake can add several codes, even the same one twice, to
// verifyErrors_.
int TlsStream::NoteProblem(int passed, X509_STORE_CTX* store) {
  if (passed == 0) {
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* stream = static_cast<TlsStream*>(SSL_get_ex_data(ssl, StreamIndex()));
    stream->verifyErrors_.push_back(X509_STORE_CTX_get_error(store));
  }
  return 1;
}

int TlsStream::NoteCertificateRequest(SSL* ssl, X509** /*certificate*/, EVP_PKEY** /*key*/) {
  static_cast<TlsStream*>(SSL_get_ex_data(ssl, StreamIndex()))->askedForClientCertificate_ = true;
  return 0;
}

TlsStream::Pulled TlsStream::PullFromSocket() {
  char buffer[kRecordBytes];
  ssize_t received = ::recv(socket_.Get(), buffer, sizeof(buffer), MSG_DONTWAIT);
  if (received > 0) {
    BIO_write(incoming_, buffer, static_cast<int>(received));
    return Pulled::Some;
  }
  if (received == 0) {
    socketEnded_ = true;
    // An empty buffer now means the end instead of "try again", so OpenSSL meets the end after
    // using up the bytes still in it.
    BIO_set_mem_eof_return(incoming_, 0);
    return Pulled::End;
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Pulled::Nothing;
  socketError_ = errno;
  return Pulled::Broken;
}

// Empties outgoing_ into held_, then sends from the front of held_. When the socket is full the
// unsent tail stays, and later output is appended behind it, so the encrypted bytes keep their
// order.
StreamResult TlsStream::Flush() {
  char buffer[kRecordBytes];
  int taken = 0;
  while ((taken = BIO_read(outgoing_, buffer, sizeof(buffer))) > 0) held_.append(buffer, static_cast<std::size_t>(taken));
  while (!held_.empty()) {
    ssize_t sent = ::send(socket_.Get(), held_.data(), held_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent > 0) {
      held_.erase(0, static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return StreamResult::Later();
    return StreamResult::Broken(SocketFailure(sent < 0 ? errno : EPIPE));
  }
  return StreamResult::Did(0);
}

StreamResult TlsStream::Handshake() {
  for (;;) {
    ERR_clear_error();
    int result = SSL_do_handshake(ssl_);
    int error = result == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl_, result);
    unsigned long reason = ERR_peek_error();
    StreamResult flushed = Flush();
    if (flushed.status == StreamResult::Status::Failed) return flushed;
    if (error == SSL_ERROR_NONE) {
      CheckCertificate();
      return StreamResult::Did(0);
    }
    if (error != SSL_ERROR_WANT_READ) {
      if (reason == 0) return StreamResult::Broken("it closed the connection while the encryption was being set up");
      return StreamResult::Broken(HandshakeFailure(reason, askedForClientCertificate_));
    }
    switch (PullFromSocket()) {
      case Pulled::Some: continue;
      case Pulled::Nothing: return StreamResult::Later();
      case Pulled::End: return StreamResult::Broken("it closed the connection while the encryption was being set up");
      case Pulled::Broken: return StreamResult::Broken(SocketFailure(socketError_));
    }
  }
}

void TlsStream::CheckCertificate() {
  X509* certificate = SSL_get0_peer_certificate(ssl_);
  check_ = CertificateCheck();
  if (certificate == nullptr) {
    check_.problems.emplace_back("was not sent");
    return;
  }
  check_.fingerprint = Sha256Fingerprint(certificate);
  // Catches a bad result for which the callback noted nothing; without this the check would count
  // as passed.
  if (verifyErrors_.empty() && SSL_get_verify_result(ssl_) != X509_V_OK) {
    verifyErrors_.push_back(static_cast<int>(SSL_get_verify_result(ssl_)));
  }
  for (int error : verifyErrors_) {
    std::string problem = CertificateProblem(error, certificate, host_);
    // Several codes share one text, such as an unknown issuer and an unverifiable leaf, so a
    // repeated clause is listed once.
    if (std::find(check_.problems.begin(), check_.problems.end(), problem) == check_.problems.end()) {
      check_.problems.push_back(std::move(problem));
    }
  }
  check_.passed = check_.problems.empty();
}

StreamResult TlsStream::Decrypt(char* buffer, std::size_t length) {
  for (int pulls = 0;; ++pulls) {
    ERR_clear_error();
    int read = SSL_read(ssl_, buffer, static_cast<int>(std::min(length, kRecordBytes)));
    int error = read > 0 ? SSL_ERROR_NONE : SSL_get_error(ssl_, read);
    // Reading may have given OpenSSL something to say back; the socket
    // takes it now or when it is writable. Data read is handed on first: a
    // broken socket is told by the next call.
    StreamResult flushed = Flush();
    if (error == SSL_ERROR_NONE) return StreamResult::Did(static_cast<std::size_t>(read));
    if (flushed.status == StreamResult::Status::Failed) return flushed;
    if (error == SSL_ERROR_ZERO_RETURN) return StreamResult::Ended();
    if (error == SSL_ERROR_WANT_READ && socketEnded_) return StreamResult::Ended();
    if (error != SSL_ERROR_WANT_READ) {
      // With TLS 1.3 a game that wants a client certificate refuses only
      // once the handshake is over, at the first read.
      const unsigned long reason = ERR_peek_error();
      if (askedForClientCertificate_ && RefusesWithoutClientCertificate(reason)) {
        return StreamResult::Broken(kWantsClientCertificate);
      }
      return StreamResult::Broken("the encrypted connection broke (" + OpenSslWords(reason) + ")");
    }
    // OpenSSL has taken every whole record it was given: the socket, which
    // still holds the rest, says so again.
    if (pulls == kPullsWithoutData) return StreamResult::Later();
    switch (PullFromSocket()) {
      case Pulled::Some:
      case Pulled::End: continue;  // OpenSSL reads the end itself
      case Pulled::Nothing: return StreamResult::Later();
      case Pulled::Broken: return StreamResult::Broken(SocketFailure(socketError_));
    }
  }
}

// Bytes that Waiting decrypted ahead go out first, and an end it found is told after them. With
// 100 bytes held and a length of 40, three calls give 40, 40 and 20.
StreamResult TlsStream::Read(char* buffer, std::size_t length) {
  if (decryptedAt_ < decrypted_.size()) {
    std::size_t count = std::min(length, decrypted_.size() - decryptedAt_);
    std::copy_n(decrypted_.data() + decryptedAt_, count, buffer);
    decryptedAt_ += count;
    return StreamResult::Did(count);
  }
  if (ended_) return *ended_;
  StreamResult result = Decrypt(buffer, length);
  if (result.status == StreamResult::Status::Closed || result.status == StreamResult::Status::Failed) {
    ended_ = std::make_unique<StreamResult>(result);
  }
  return result;
}

// Finding the count may itself read from the socket and decrypt. An end or failure met here is
// stored in ended_ for the next Read, not returned. If a Read took 10 bytes of a 100-byte record,
// the other 90 wait inside OpenSSL; this call moves them to decrypted_ and returns 90.
std::size_t TlsStream::Waiting() {
  if (decryptedAt_ == decrypted_.size() && !ended_) {
    // What the socket holds may be part of a record, or no data at all
    // (a session ticket): only decrypting tells.
    decrypted_.resize(kRecordBytes);
    decryptedAt_ = 0;
    StreamResult result = Decrypt(decrypted_.data(), decrypted_.size());
    decrypted_.resize(result.status == StreamResult::Status::Done ? result.count : 0);
    if (result.status == StreamResult::Status::Closed || result.status == StreamResult::Status::Failed) {
      ended_ = std::make_unique<StreamResult>(result);
    }
  }
  return decrypted_.size() - decryptedAt_ + static_cast<std::size_t>(SSL_pending(ssl_));
}

// Returns how many bytes it took, at most 16384 a call: of 40000 the caller must offer the
// remaining 23616 again. Taken means encrypted, not sent. An orderly end seen by a read does not
// stop writing; a recorded failure does.
StreamResult TlsStream::Write(std::string_view bytes) {
  if (ended_ && ended_->status == StreamResult::Status::Failed) return *ended_;
  StreamResult flushed = Flush();
  if (flushed.status == StreamResult::Status::Failed) return flushed;
  if (bytes.empty()) return StreamResult::Did(0);
  // Checked before SSL_write, because encrypted bytes cannot be given back. One more record may
  // still carry held_ past the limit.
  if (held_.size() >= kHeldBackLimit) return StreamResult::Later();
  ERR_clear_error();
  writeWaitsForReadable_ = false;
  int written = SSL_write(ssl_, bytes.data(), static_cast<int>(std::min(bytes.size(), kRecordBytes)));
  if (written <= 0) {
    int error = SSL_get_error(ssl_, written);
    if (error == SSL_ERROR_WANT_READ) {
      writeWaitsForReadable_ = true;
      return StreamResult::Later();
    }
    return StreamResult::Broken("the encrypted connection broke (" + OpenSslWords(ERR_peek_error()) + ")");
  }
  flushed = Flush();
  if (flushed.status == StreamResult::Status::Failed) return flushed;
  return StreamResult::Did(static_cast<std::size_t>(written));
}

// Output waits in held_ or still in outgoing_, where OpenSSL may have put bytes that no Flush has
// collected yet.
SocketInterest TlsStream::Interest() const {
  return {writeWaitsForReadable_, !held_.empty() || BIO_ctrl_pending(outgoing_) > 0};
}

}  // namespace kelda
