/*
 * Builds X.509 certificates and P-256 keys in memory with OpenSSL and hands them out as PEM text
 * with a SHA-256 fingerprint. Make does the work for authorities, issued certificates and
 * self-signed ones alike; what differs is the authority flag and whether an issuer is passed.
 * TestAuthority keeps only the PEM texts, so Issue parses them back into OpenSSL objects each
 * time. Steps checked through Require throw std::runtime_error when they fail.
 */
#include "support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <random>
#include <stdexcept>

namespace kelda::test {

namespace {

// One deleter for three OpenSSL types: the overload is picked by the pointer, so a unique_ptr of
// each can use it.
struct Free {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  void operator()(X509* certificate) const { X509_free(certificate); }
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Certificate = std::unique_ptr<X509, Free>;

void Require(bool done, const char* what) {
  if (!done) throw std::runtime_error(std::string("test certificate: ") + what);
}

// The alternative names, built by hand so that any bytes can go in.
void AddAlternativeNames(X509* certificate, const CertificateNames& names) {
  // Ownership moves upward: set0_value hands the text to its entry, the push hands the entry to
  // the list, and GENERAL_NAMES_free at the end releases them all together.
  GENERAL_NAMES* all = sk_GENERAL_NAME_new_null();
  for (const std::string& name : names) {
    GENERAL_NAME* entry = GENERAL_NAME_new();
    if (name.rfind("DNS:", 0) == 0) {
      ASN1_IA5STRING* text = ASN1_IA5STRING_new();
      // The length is passed explicitly, so a NUL inside the name does not cut it short: for
      // "DNS:" followed by a, NUL, b, three bytes go in.
      ASN1_STRING_set(text, name.data() + 4, static_cast<int>(name.size() - 4));
      GENERAL_NAME_set0_value(entry, GEN_DNS, text);
    } else if (name.rfind("IP:", 0) == 0) {
      ASN1_OCTET_STRING* address = a2i_IPADDRESS(name.c_str() + 3);
      if (address == nullptr) {
        address = ASN1_OCTET_STRING_new();
        ASN1_OCTET_STRING_set(address, reinterpret_cast<const unsigned char*>(name.data() + 3),
                              static_cast<int>(name.size() - 3));
      }
      GENERAL_NAME_set0_value(entry, GEN_IPADD, address);
    } else {
      Require(false, "a name is DNS: or IP:");
    }
    sk_GENERAL_NAME_push(all, entry);
  }
  // The 0 marks the extension as not critical. The list is encoded into the certificate here, so
  // it can be freed afterwards.
  Require(X509_add1_ext_i2d(certificate, NID_subject_alt_name, all, 0, X509V3_ADD_DEFAULT) == 1, "names");
  GENERAL_NAMES_free(all);
}

// Takes the value in the syntax of OpenSSL's configuration files, such as "critical,CA:TRUE".
void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The context tells OpenSSL which certificates the value refers to; "hash" needs it to find the
  // subject's public key.
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  Require(extension != nullptr, "extension");
  // Adds a copy at the end (-1), so the extension made here is still ours to free.
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

std::string Pem(X509* certificate) {
  std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), certificate);
  char* data = nullptr;
  long length = BIO_get_mem_data(bio.get(), &data);
  // The data belongs to the BIO, so it is copied out before the BIO is freed on return.
  return std::string(data, static_cast<std::size_t>(length));
}

std::string Pem(EVP_PKEY* key) {
  std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
  // No cipher and no password: the key is written unencrypted, so ReadKey can load it without
  // asking.
  PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

Key ReadKey(const std::string& pem) {
  std::unique_ptr<BIO, Free> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  // Null when the text holds no readable key.
  return Key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

Certificate ReadCertificate(const std::string& pem) {
  std::unique_ptr<BIO, Free> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return Certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

// Two hex digits per byte with colons between: 32 bytes of SHA-256 give 64 + 31 = 95 characters. A
// byte 0x4F becomes "4F", high half first.
std::string Fingerprint(X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  X509_digest(certificate, EVP_sha256(), digest, &length);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    if (i > 0) text += ':';
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xF];
  }
  return text;
}

// A certificate for `subject` with a fresh key, signed by `issuerKey` (its
// own key when there is no issuer).
TestCertificate Make(const std::string& subject, const CertificateNames& names, bool authority, X509* issuer,
                     EVP_PKEY* issuerKey) {
  Key key(EVP_EC_gen("P-256"));
  Require(key != nullptr, "key");
  Certificate certificate(X509_new());
  // Each certificate its own serial number, as an authority gives them.
  std::random_device random;
  // The field counts from zero, so 2 means version 3, the version that allows extensions.
  X509_set_version(certificate.get(), 2);
  // The mask keeps 31 bits, so the number is not negative even where long has 32.
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), static_cast<long>(random() & 0x7FFFFFFF));
  // Valid from an hour ago until 24 hours from now; the early start leaves room for clocks that
  // differ a little.
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
  // Set before the extensions, because the subject key identifier is a hash of this key.
  X509_set_pubkey(certificate.get(), key.get());
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(subject.data()),
                             static_cast<int>(subject.size()), -1, 0);
  // With no issuer the certificate names itself, so its subject must already be filled in at this
  // point.
  X509* signer = issuer != nullptr ? issuer : certificate.get();
  X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
  AddExtension(certificate.get(), signer, NID_basic_constraints, authority ? "critical,CA:TRUE" : "CA:FALSE");
  AddExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
  if (authority) AddExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  if (!names.empty()) AddAlternativeNames(certificate.get(), names);
  // Signed last: the signature covers all the fields and extensions above, and a later change
  // would invalidate it.
  Require(X509_sign(certificate.get(), issuerKey != nullptr ? issuerKey : key.get(), EVP_sha256()) > 0, "sign");
  return {Pem(certificate.get()), Pem(key.get()), Fingerprint(certificate.get())};
}

}  // namespace

TestAuthority::TestAuthority(const std::string& name) { self_ = Make(name, {}, true, nullptr, nullptr); }

TestCertificate TestAuthority::Issue(const CertificateNames& names, const std::string& commonName) const {
  Certificate issuer = ReadCertificate(self_.certificatePem);
  Key issuerKey = ReadKey(self_.keyPem);
  return Make(commonName, names, false, issuer.get(), issuerKey.get());
}

TestCertificate SelfSigned(const CertificateNames& names, const std::string& commonName) {
  return Make(commonName, names, false, nullptr, nullptr);
}

}  // namespace kelda::test
