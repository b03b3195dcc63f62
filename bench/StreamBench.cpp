// stream-bench: a burst of game text over the encrypted connection against
// the same burst over the plain one.
//
// A game on loopback writes LINES lines (5000 by default, about 230 KB) as
// fast as its socket takes them, and the client reads them as the receive
// path does: on each read notice, 1024-byte reads while the stream says
// data waits. A round ends when the last byte is in; the client checks that
// every byte came, in order. The connection (and the encryption) is set up
// once, before the rounds. Each round prints its time; the last lines give
// the medians in lines per second and the encrypted figure as a share of
// the plain one.
//
//   stream-bench [LINES [ROUNDS]]
//
// With --key-updates [COUNT] (200000 unless given), the encrypted game sends
// COUNT records without data (TLS 1.3 key updates) and then one line, and
// the client reads them in the same way: it prints the longest time one read
// notice held the event loop (`longest_read_notice_ms`, what a player feels
// as the window not answering) and how long the updates took in all.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/PlainStream.h"
#include "platform/TlsStream.h"
#include "support/LoopbackPorts.h"
#include "support/LoopbackServer.h"
#include "support/TestCertificates.h"
#include "support/TlsGame.h"

namespace {

using namespace kelda;
using Clock = std::chrono::steady_clock;

std::string Burst(int lines) {
  std::string burst;
  for (int line = 1; line <= lines; ++line) {
    burst += "The orc hits you, line " + std::to_string(line) + " of the burst.\r\n";
  }
  return burst;
}

UniqueFd ConnectedSocket(int port) {
  NetworkAddress address = test::LoopbackAddress(port);
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
    std::fprintf(stderr, "no loopback connection\n");
    std::exit(1);
  }
  ::fcntl(socket.Get(), F_SETFL, ::fcntl(socket.Get(), F_GETFL) | O_NONBLOCK);
  return socket;
}

// One round: the game writes the burst, the client reads it on read notices.
double Round(ByteStream& stream, const std::function<void(const std::string&)>& send, const std::string& burst) {
  std::string received;
  received.reserve(burst.size());
  QSocketNotifier notice(stream.Descriptor(), QSocketNotifier::Read);
  QObject::connect(&notice, &QSocketNotifier::activated, [&] {
    char buffer[1024];
    do {
      StreamResult result = stream.Read(buffer, sizeof(buffer));
      if (result.status != StreamResult::Status::Done) break;
      received.append(buffer, result.count);
    } while (stream.Waiting() > 0);
  });
  auto started = Clock::now();
  send(burst);
  auto deadline = started + std::chrono::seconds(30);
  while (received.size() < burst.size() && Clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }
  double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  if (received != burst) {
    std::fprintf(stderr, "the burst did not arrive whole: %zu bytes of %zu\n", received.size(), burst.size());
    std::exit(1);
  }
  return seconds;
}

// The game's key updates and the line after them, read on read notices;
// each notice timed.
int KeyUpdates(TlsStream& stream, test::TlsGame& game, int count) {
  const std::string after = "after the key updates\r\n";
  std::string received;
  double longest = 0;
  int notices = 0;
  QSocketNotifier notice(stream.Descriptor(), QSocketNotifier::Read);
  QObject::connect(&notice, &QSocketNotifier::activated, [&] {
    auto started = Clock::now();
    char buffer[1024];
    do {
      StreamResult result = stream.Read(buffer, sizeof(buffer));
      if (result.status != StreamResult::Status::Done) break;
      received.append(buffer, result.count);
    } while (stream.Waiting() > 0);
    longest = std::max(longest, std::chrono::duration<double>(Clock::now() - started).count());
    ++notices;
  });
  auto started = Clock::now();
  game.SendKeyUpdates(count);
  game.Send(after);
  auto deadline = started + std::chrono::seconds(120);
  while (received != after && Clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }
  double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  if (received != after || game.KeyUpdatesSent() != count) {
    std::fprintf(stderr, "the line after the key updates did not arrive (%d of %d sent)\n", game.KeyUpdatesSent(),
                 count);
    return 1;
  }
  std::printf("%d key updates in %.0f ms, %d read notices\n", count, seconds * 1000, notices);
  std::printf("longest_read_notice_ms: %.1f\n", longest * 1000);
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool keyUpdates = argc > 1 && std::string(argv[1]) == "--key-updates";
  if (keyUpdates) {
    --argc;
    ++argv;
  }
  const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  const std::string burst = Burst(lines);
  std::printf("%d lines, %zu bytes a burst, %d rounds\n", lines, burst.size(), rounds);

  test::LoopbackServer plainGame;
  PlainStream plain(ConnectedSocket(plainGame.Port()));
  test::PumpUntil([&] { return plainGame.Connected(); });

  test::TestAuthority authority;
  test::TlsGame tlsGame(authority.Issue({"DNS:mud.test"}));
  std::string failure;
  TlsStream encrypted(ConnectedSocket(tlsGame.Port()), TlsContext::Create({authority.Pem()}, &failure), "mud.test");
  for (auto deadline = Clock::now() + std::chrono::seconds(10);;) {
    StreamResult step = encrypted.Handshake();
    if (step.status == StreamResult::Status::Done) break;
    if (step.status == StreamResult::Status::Failed || Clock::now() > deadline) {
      std::fprintf(stderr, "no encrypted connection: %s\n", step.failure.c_str());
      return 1;
    }
    pollfd watch{encrypted.Descriptor(), POLLIN, 0};
    ::poll(&watch, 1, 100);
  }

  if (keyUpdates) return KeyUpdates(encrypted, tlsGame, argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000);

  std::vector<double> plainTimes;
  std::vector<double> tlsTimes;
  // Alternating, so that a busy moment of the machine falls on both.
  for (int round = 1; round <= rounds; ++round) {
    plainTimes.push_back(Round(plain, [&](const std::string& bytes) { plainGame.Send(bytes); }, burst));
    tlsTimes.push_back(Round(encrypted, [&](const std::string& bytes) { tlsGame.Send(bytes); }, burst));
    std::printf("round %d: plain %.1f ms, encrypted %.1f ms\n", round, plainTimes.back() * 1000,
                tlsTimes.back() * 1000);
  }
  double plainMedian = Median(plainTimes);
  double tlsMedian = Median(tlsTimes);
  std::printf("plain_lines_per_second: %.0f\n", lines / plainMedian);
  std::printf("tls_lines_per_second: %.0f\n", lines / tlsMedian);
  std::printf("tls_time_vs_plain: %.2f\n", tlsMedian / plainMedian);
  return 0;
}
