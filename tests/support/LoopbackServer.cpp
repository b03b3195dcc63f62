/*
 * Runs a one-client game server in a thread of its own, which alone accepts, reads, writes and
 * closes the client's socket. The test's calls only leave work behind, as text under the mutex or
 * as atomic flags, and most of them write a byte to a pipe so that the server's poll returns at
 * once. PumpUntil and PumpFor are the test's side of the waiting: they keep Qt's events running
 * meanwhile.
 */
#include "support/LoopbackServer.h"

#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <stdexcept>

namespace kelda::test {

LoopbackServer::LoopbackServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  // A game's window for what the client sends stays small, as on a real
  // network, so that a test can fill it with a few hundred kilobytes.
  int window = 64 * 1024;
  ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &window, sizeof(window));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname below learns which port it was.
  address.sin_port = 0;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener_, 4) != 0) {
    throw std::runtime_error("loopback server cannot listen");
  }
  socklen_t length = sizeof(address);
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Non-blocking, so that Run can empty the pipe until read fails instead of hanging on it.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe");
  // Started last, because Run uses the listener and the pipe from its first round.
  thread_ = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer() {
  // The resumer writes to the pipe, so it must finish before the pipe is closed, even if that
  // means waiting out its delay. The stop flag is set before the byte, so the woken thread sees
  // it.
  if (resumer_.joinable()) resumer_.join();
  stop_ = true;
  char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &byte, 1);
  thread_.join();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

std::string LoopbackServer::Address() const { return "127.0.0.1:" + std::to_string(port_); }

void LoopbackServer::SetGreeting(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  greeting_ = bytes;
}

// Run calls the responder while holding the mutex, so it must return its answer and not call Send,
// Received or another method that locks: the mutex is not recursive.
void LoopbackServer::SetResponder(std::function<std::string(const std::string&)> responder) {
  std::lock_guard<std::mutex> lock(mutex_);
  responder_ = std::move(responder);
}

void LoopbackServer::Send(const std::string& bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ += bytes;
  }
  char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &byte, 1);
}

void LoopbackServer::StopReading() { reading_ = false; }

void LoopbackServer::ResumeReadingAfter(int delayMs) {
  // Assigning to a thread that is still joinable would end the program, so a second call first
  // waits for the earlier delay.
  if (resumer_.joinable()) resumer_.join();
  resumer_ = std::thread([this, delayMs] {
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    reading_ = true;
    char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &byte, 1);
  });
}

void LoopbackServer::CloseClient() {
  closeRequested_ = true;
  char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &byte, 1);
}

std::string LoopbackServer::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

void LoopbackServer::ClearReceived() {
  std::lock_guard<std::mutex> lock(mutex_);
  received_.clear();
}

void LoopbackServer::Run() {
  int client = -1;
  while (!stop_) {
    // The second slot watches the listener only while there is no client, so further connects wait
    // in the listen queue.
    pollfd watch[2] = {{wake_[0], POLLIN, 0}, {client >= 0 ? client : listener_, POLLIN, 0}};
    bool wantWrite = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      wantWrite = client >= 0 && !pending_.empty();
    }
    // Room to write is asked for only while bytes are pending; otherwise poll would return at once
    // in nearly every round. Leaving out POLLIN is what makes StopReading let the buffers fill.
    if (client >= 0) watch[1].events = static_cast<short>((reading_ ? POLLIN : 0) | (wantWrite ? POLLOUT : 0));
    ::poll(watch, 2, 50);
    if (watch[0].revents & POLLIN) {
      char drain[64];
      while (::read(wake_[0], drain, sizeof(drain)) > 0) {
      }
    }
    if (stop_) break;
    if (client >= 0 && closeRequested_) {
      // What was sent before the close goes out first, as a real server's would.
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!pending_.empty()) {
          ssize_t n = ::send(client, pending_.data(), pending_.size(), MSG_NOSIGNAL);
          if (n > 0) pending_.erase(0, static_cast<std::size_t>(n));
        }
      }
      ::close(client);
      client = -1;
      connected_ = false;
      closeRequested_ = false;
      continue;
    }
    if (client < 0) {
      if (watch[1].revents & POLLIN) {
        client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client >= 0) {
          std::lock_guard<std::mutex> lock(mutex_);
          received_.clear();
          lineBuffer_.clear();
          // Text passed to Send before the connection follows the greeting.
          pending_ = greeting_ + pending_;
          connected_ = true;
          ++connections_;
        }
      }
      continue;
    }
    if (reading_ && (watch[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buffer[4096];
      ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
      // Zero means the client closed its side and a negative result means an error; both end the
      // connection, and the next round listens again.
      if (n <= 0) {
        ::close(client);
        client = -1;
        connected_ = false;
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buffer, static_cast<std::size_t>(n));
      // Keeps an unfinished line between reads: "lo" followed by "ok\r\n" reaches the responder
      // once, as "look".
      lineBuffer_.append(buffer, static_cast<std::size_t>(n));
      std::size_t end;
      while ((end = lineBuffer_.find("\r\n")) != std::string::npos) {
        std::string line = lineBuffer_.substr(0, end);
        lineBuffer_.erase(0, end + 2);
        if (responder_) pending_ += responder_(line);
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pending_.empty()) {
      // The socket does not block, so a full one takes part of the text or none, and the rest
      // waits for a later round. MSG_NOSIGNAL turns a vanished client into an error instead of a
      // signal that would end the test program.
      ssize_t n = ::send(client, pending_.data(), pending_.size(), MSG_NOSIGNAL);
      if (n > 0) pending_.erase(0, static_cast<std::size_t>(n));
    }
  }
  if (client >= 0) ::close(client);
}

bool PumpUntil(const std::function<bool()>& done, int milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // The condition is tested before the deadline, so it is checked at least once even with a time
  // of 0.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents returns early when nothing is waiting; the pause keeps the loop from spinning.
    QThread::msleep(2);
  }
  return true;
}

void PumpFor(int milliseconds) {
  PumpUntil([] { return false; }, milliseconds);
}

}  // namespace kelda::test
