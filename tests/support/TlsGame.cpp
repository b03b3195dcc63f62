/*
 * Runs a small TLS server on a loopback port in its own thread, serving one player at a time. Run
 * accepts connections and hands each to Serve, which does the handshake, sends the greeting and
 * then loops over key updates, queued bytes, a requested close and reading. The test's thread does
 * not touch the connection: it leaves requests in members, with mutex_ guarding the certificate,
 * greeting and byte buffers, and writes a byte to the wake_ pipe so that poll returns early. A new
 * certificate or greeting counts from the next player on.
 */
#include "support/TlsGame.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>

namespace kelda::test {

namespace {

SSL_CTX* ServerContext(const TestCertificate& certificate) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  BIO* pem = BIO_new_mem_buf(certificate.certificatePem.data(), static_cast<int>(certificate.certificatePem.size()));
  X509* x509 = PEM_read_bio_X509(pem, nullptr, nullptr, nullptr);
  BIO_free(pem);
  pem = BIO_new_mem_buf(certificate.keyPem.data(), static_cast<int>(certificate.keyPem.size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(pem, nullptr, nullptr, nullptr);
  BIO_free(pem);
  // The second call also fails when the key does not belong to the certificate set just before it.
  if (x509 == nullptr || key == nullptr || SSL_CTX_use_certificate(context, x509) != 1 ||
      SSL_CTX_use_PrivateKey(context, key) != 1) {
    throw std::runtime_error("the test game's certificate cannot be used");
  }
  // The context holds its own references, so ours are released here.
  X509_free(x509);
  EVP_PKEY_free(key);
  return context;
}

}  // namespace

TlsGame::TlsGame(TestCertificate certificate) : certificate_(std::move(certificate)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  // A small window for what the player sends, as on a real network.
  int window = 64 * 1024;
  ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &window, sizeof(window));
  // The port stays zero, so the system picks a free one; getsockname then reads back which, and
  // port_ keeps it in host byte order.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 4) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error("the test game cannot listen");
  }
  port_ = ntohs(address.sin_port);
  // Started last, since Run uses the listener and the pipe straight away.
  thread_ = std::thread([this] { Run(); });
}

TlsGame::~TlsGame() {
  // The flag is set before the wake-up byte, so the woken thread sees it. The descriptors are
  // closed only after the join, when the thread no longer uses them.
  stop_ = true;
  char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &byte, 1);
  thread_.join();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void TlsGame::SetCertificate(TestCertificate certificate) {
  std::lock_guard<std::mutex> lock(mutex_);
  certificate_ = std::move(certificate);
}

void TlsGame::SetGreeting(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  greeting_ = bytes;
}

void TlsGame::Send(const std::string& bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Appended, not replaced: several calls before the thread looks are sent as one run of bytes.
    // With no player connected they wait for the next one.
    pending_ += bytes;
  }
  char byte = 1;
  // The result can be ignored: the pipe does not block, and if it is full the thread has a wake-up
  // waiting anyway.
  [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &byte, 1);
}

void TlsGame::SendKeyUpdates(int count) {
  // Added up, so requests made close together are not lost.
  keyUpdatesWanted_ += count;
  char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &byte, 1);
}

void TlsGame::ClosePlayer(bool sayingSo) {
  // 1 ends with a TLS close notice, 2 drops the connection without one; 0 means nothing is asked.
  closeRequested_ = sayingSo ? 1 : 2;
  char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &byte, 1);
}

std::string TlsGame::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

void TlsGame::Run() {
  // OpenSSL writes to the socket itself here: a player already gone must
  // make the write fail, not end the test program.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  // The mask holds for this thread only, and a failed write raises the signal in the thread that
  // made it.
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  while (!stop_) {
    pollfd watch[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // The 100 ms limit makes the loop look at stop_ regularly even without a wake-up.
    if (::poll(watch, 2, 100) <= 0) continue;
    char drain[64];
    // Emptied completely, or the next poll would return at once for old bytes. The pipe does not
    // block, so the read fails when nothing is left.
    while (::read(wake_[0], drain, sizeof(drain)) > 0) {
    }
    if ((watch[0].revents & POLLIN) == 0) continue;
    // On Linux the accepted socket takes over the small receive buffer set on the listener.
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Runs on this thread until the player is done; others wait in the listen queue meanwhile.
    Serve(client);
    ::close(client);
  }
}

void TlsGame::Serve(int client) {
  // Blocking calls, each bounded: a player that stops answering cannot
  // hold the game's thread for long.
  timeval limit{5, 0};
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
  SSL_CTX* context = nullptr;
  std::string greeting;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Made afresh for each player, under the lock, so SetCertificate cannot swap the certificate
    // halfway through.
    context = ServerContext(certificate_);
    greeting = greeting_;
  }
  if (requireClientCertificate_) {
    // The handshake fails for a player that presents no certificate.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
  }
  if (tls12AtMost_) SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
  SSL* ssl = SSL_new(context);
  SSL_set_fd(ssl, client);
  // A close asked for before this player came does not carry over to them.
  closeRequested_ = 0;
  if (SSL_accept(ssl) != 1) {
    SSL_free(ssl);
    SSL_CTX_free(context);
    ERR_clear_error();
    return;
  }
  ++handshakes_;
  if (!greeting.empty()) SSL_write(ssl, greeting.data(), static_cast<int>(greeting.size()));

  char buffer[16384];
  bool open = true;
  while (open && !stop_) {
    // The exchange takes the count and resets it in one step, so a request arriving meanwhile is
    // kept for the next round. Each update is counted only once its handshake step succeeds.
    for (int updates = keyUpdatesWanted_.exchange(0); updates > 0; --updates) {
      if (SSL_key_update(ssl, SSL_KEY_UPDATE_NOT_REQUESTED) != 1 || SSL_do_handshake(ssl) != 1) break;
      ++keyUpdatesSent_;
    }
    std::string sending;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Only the swap happens under the lock; the writes below may block, and Send must not wait
      // for them.
      sending.swap(pending_);
    }
    for (std::size_t at = 0; at < sending.size();) {
      int written = SSL_write(ssl, sending.data() + at, static_cast<int>(sending.size() - at));
      if (written <= 0) break;
      at += static_cast<std::size_t>(written);
    }
    // Looked at after the queued bytes, so what was sent before ClosePlayer is written before the
    // connection ends.
    if (int close = closeRequested_.exchange(0); close != 0) {
      if (close == 1) SSL_shutdown(ssl);
      break;
    }
    // While reading_ is off the player's bytes stay in the socket buffer, so a player that keeps
    // sending is eventually held up.
    pollfd watch[2] = {{client, static_cast<short>(reading_ ? POLLIN : 0), 0}, {wake_[0], POLLIN, 0}};
    // Bytes OpenSSL has already decrypted no longer show on the socket, so poll is skipped when
    // some are pending; otherwise they would wait for new traffic.
    if (SSL_pending(ssl) == 0 && ::poll(watch, 2, 50) <= 0) continue;
    char drain[64];
    while (::read(wake_[0], drain, sizeof(drain)) > 0) {
    }
    if (!reading_ || (SSL_pending(ssl) == 0 && (watch[0].revents & (POLLIN | POLLHUP)) == 0)) continue;
    int read = SSL_read(ssl, buffer, sizeof(buffer));
    if (read > 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buffer, static_cast<std::size_t>(read));
    } else if (SSL_get_error(ssl, read) != SSL_ERROR_WANT_READ) {
      open = false;
      ++ended_;
    }
  }
  // SSL_set_fd leaves the descriptor open here; Run closes it after this returns.
  SSL_free(ssl);
  SSL_CTX_free(context);
  // The error queue belongs to the thread, so leftovers would confuse SSL_get_error for the next
  // player.
  ERR_clear_error();
}

}  // namespace kelda::test
