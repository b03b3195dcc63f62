#pragma once
// An encrypted game for tests, on 127.0.0.1 and an ephemeral port, in a
// thread of its own: it takes one player at a time, sets up TLS with the
// certificate it is given, greets, records what the player sends and sends
// what the test asks. Every wait is bounded.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "support/TestCertificates.h"

namespace kelda::test {

class TlsGame {
 public:
  explicit TlsGame(TestCertificate certificate);
  ~TlsGame();
  TlsGame(const TlsGame&) = delete;
  TlsGame& operator=(const TlsGame&) = delete;

  int Port() const { return port_; }
  // The certificate shown to the next player who connects.
  void SetCertificate(TestCertificate certificate);
  // The next players must show a certificate of their own, as some games
  // ask; and they may be offered TLS 1.2 at most.
  void RequireClientCertificate() { requireClientCertificate_ = true; }
  void OfferTls12AtMost() { tls12AtMost_ = true; }
  // Sent as soon as the encryption is set up.
  void SetGreeting(const std::string& bytes);
  // Sent to the player now (or once one has connected).
  void Send(const std::string& bytes);
  // Records without data (TLS 1.3 key updates), sent before what Send
  // gives after them; counted as they are written.
  void SendKeyUpdates(int count);
  int KeyUpdatesSent() const { return keyUpdatesSent_; }
  // Stops reading, so that what the player sends fills the socket's buffers.
  void StopReading() { reading_ = false; }
  void ResumeReading() { reading_ = true; }
  // Closes the player's connection, telling it first (TLS close_notify), or
  // dropping it without a word as a crashed game does.
  void ClosePlayer(bool sayingSo);

  int Handshakes() const { return handshakes_; }
  // Connections the player ended after the handshake.
  int Ended() const { return ended_; }
  std::string Received() const;

 private:
  void Run();
  void Serve(int client);

  int listener_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> reading_{true};
  std::atomic<bool> requireClientCertificate_{false};
  std::atomic<bool> tls12AtMost_{false};
  std::atomic<int> closeRequested_{0};  // 1 saying so, 2 without a word
  std::atomic<int> handshakes_{0};
  std::atomic<int> ended_{0};
  std::atomic<int> keyUpdatesWanted_{0};
  std::atomic<int> keyUpdatesSent_{0};
  mutable std::mutex mutex_;
  TestCertificate certificate_;
  std::string greeting_;
  std::string pending_;
  std::string received_;
};

}  // namespace kelda::test
