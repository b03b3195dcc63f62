#pragma once
// A small game server for tests, on 127.0.0.1 and an ephemeral port, running
// in its own thread so that the client can block on it. It records every
// byte the client sends and sends what the test asks, when the test asks.
// Every wait is bounded.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kelda::test {

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port() const { return port_; }
  // "127.0.0.1:PORT", the program's command-line form.
  std::string Address() const;

  // Bytes sent to the client as soon as it connects.
  void SetGreeting(const std::string& bytes);
  // Called in the server's thread for each CR LF-terminated line the client
  // sends (without its CR LF); what it returns is sent back at once.
  void SetResponder(std::function<std::string(const std::string& line)> responder);
  // Sends bytes to the connected client (or at connection, if none yet).
  void Send(const std::string& bytes);
  // Stops reading from the client, so that its sends fill the socket buffers.
  void StopReading();
  // Reads again, after `delayMs`, from the server's own thread of time: the
  // client may be waiting in a send meanwhile.
  void ResumeReadingAfter(int delayMs);
  // Closes the client's connection.
  void CloseClient();

  bool Connected() const { return connected_; }
  int Connections() const { return connections_; }
  // Everything the client has sent on this connection so far.
  std::string Received() const;
  void ClearReceived();

 private:
  void Run();

  int listener_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::thread resumer_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> connected_{false};
  std::atomic<int> connections_{0};
  std::atomic<bool> reading_{true};
  std::atomic<bool> closeRequested_{false};
  mutable std::mutex mutex_;
  std::string greeting_;
  std::string pending_;
  std::string received_;
  std::string lineBuffer_;
  std::function<std::string(const std::string&)> responder_;
};

// Lets Qt events run until `done` holds or `milliseconds` pass; returns done().
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000);
// Lets Qt events run for the given time.
void PumpFor(int milliseconds);

}  // namespace kelda::test
