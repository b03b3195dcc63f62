// The real receive path end to end, as a player meets a burst of text: a game
// on loopback writes LINES lines (made-up text, a third coloured, prompts and
// creatures among them) as fast as the socket takes them; the client runs
// with its main window shown and its event loop going, 255 triggers loaded
// and logging on. Every byte goes in at the socket, through the telnet
// filter, the line assembler, the per-line stages and the log, and the rows
// are painted on the window. A round ends when its last line has been stored
// and painted. Each round prints its time, the lines per second, the CPU per
// line and the paint events it took; the last line is "lines_per_second: N",
// the median of the rounds.
//
// With --mccp the game offers compression (MCCP2) and, once the client has
// agreed, writes every burst through one deflate stream, as compressing
// games do; the client then negotiates ([Telnet] Negotiate=1). With --tls
// the game is encrypted (the connection made by the server box's connect,
// with a certificate made at run time); --dial is the plain game connected
// in that same way, to compare with.

#include "BurstMeasure.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "BenchSetup.h"
#include "session/Session.h"
#include "net/Dialer.h"
#include "support/TestCertificates.h"
#include "support/TlsGame.h"
#include "flow/Startup.h"
#include "command/Dispatch.h"
#include "platform/TextRules.h"
#include "terminal/FullColourTerminal.h"
#include "terminal/SurfaceRuns.h"
#include "ui/TerminalWindow.h"
#include "ui/TerminalSurface.h"

namespace kelda::bench {

namespace {

// A game that accepts one player, greets it, and writes whatever it is given
// as fast as the socket takes it. It answers "ping" with "pong" after what it
// is already writing, as a game answers a command typed during a burst, and
// notes when the answer has left it.
const std::string kGreeting = "Welcome to the burst\r\n";
const std::string kOfferCompression = "\xff\xfb\x56";
const std::string kCompressionAgreed = "\xff\xfd\x56";
const std::string kCompressionStarts = "\xff\xfa\x56\xff\xf0";

class BurstGame {
 public:
  explicit BurstGame(bool offerCompression)
      : greeting_((offerCompression ? kOfferCompression : "") + kGreeting), queued_(greeting_.size()) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("no loopback port for the game");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~BurstGame() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
    if (compressing_) deflateEnd(&deflate_);
  }
  int Port() const { return port_; }
  void Send(std::string bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (compressing_) bytes = Compressed(bytes);
    pending_ += bytes;
    queued_ += bytes.size();
  }
  bool Compressing() {
    std::lock_guard<std::mutex> lock(mutex_);
    return compressing_;
  }
  // When the last answer to "ping" was written to the socket.
  std::chrono::steady_clock::time_point AnsweredAt() {
    std::lock_guard<std::mutex> lock(mutex_);
    return answeredAt_;
  }

 private:
  void Run() {
    int client = -1;
    std::string writing;
    std::string commands;
    std::size_t written = 0;
    std::size_t sent = greeting_.size();
    while (!stop_) {
      if (client < 0) {
        pollfd watch{listener_, POLLIN, 0};
        if (::poll(&watch, 1, 20) > 0) {
          client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
          writing = greeting_;
        }
        continue;
      }
      if (written == writing.size()) {
        std::lock_guard<std::mutex> lock(mutex_);
        writing.swap(pending_);
        pending_.clear();
        written = 0;
      }
      pollfd watch{client, static_cast<short>(POLLIN | (written < writing.size() ? POLLOUT : 0)), 0};
      ::poll(&watch, 1, 2);
      if (watch.revents & POLLIN) {
        char buffer[4096];
        ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
        if (n == 0) break;
        if (n > 0) commands.append(buffer, static_cast<std::size_t>(n));
        if (std::size_t agreed = commands.find(kCompressionAgreed); agreed != std::string::npos) {
          commands.erase(agreed, kCompressionAgreed.size());
          StartCompressing();
        }
        for (std::size_t end; (end = commands.find("\r\n")) != std::string::npos; commands.erase(0, end + 2)) {
          if (commands.compare(0, end, "ping") != 0) continue;
          Send("pong\r\n");
          std::lock_guard<std::mutex> lock(mutex_);
          answerEnd_ = queued_;
        }
      }
      if ((watch.revents & POLLOUT) && written < writing.size()) {
        ssize_t n = ::send(client, writing.data() + written, writing.size() - written, MSG_NOSIGNAL);
        if (n > 0) {
          written += static_cast<std::size_t>(n);
          sent += static_cast<std::size_t>(n);
          std::lock_guard<std::mutex> lock(mutex_);
          if (answerEnd_ != 0 && sent >= answerEnd_) {
            answeredAt_ = std::chrono::steady_clock::now();
            answerEnd_ = 0;
          }
        }
      }
    }
    if (client >= 0) ::close(client);
  }

  void StartCompressing() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (compressing_) return;
    pending_ += kCompressionStarts;
    queued_ += kCompressionStarts.size();
    deflateInit(&deflate_, Z_DEFAULT_COMPRESSION);
    compressing_ = true;
  }
  // Each piece is flushed whole, so the client can read it at once.
  std::string Compressed(const std::string& bytes) {
    std::string out(deflateBound(&deflate_, static_cast<uLong>(bytes.size())) + 64, '\0');
    deflate_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    deflate_.avail_in = static_cast<uInt>(bytes.size());
    deflate_.next_out = reinterpret_cast<Bytef*>(out.data());
    deflate_.avail_out = static_cast<uInt>(out.size());
    deflate(&deflate_, Z_SYNC_FLUSH);
    out.resize(out.size() - deflate_.avail_out);
    return out;
  }

  const std::string greeting_;
  z_stream deflate_{};
  bool compressing_ = false;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string pending_;
  std::size_t queued_;          // bytes queued since the greeting began
  std::size_t answerEnd_ = 0;   // where in that stream the awaited answer ends
  std::chrono::steady_clock::time_point answeredAt_;
};

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

const FullColourTerminal* FullColour(const Session& session) {
  return dynamic_cast<const FullColourTerminal*>(session.terminal.get());
}

std::uint64_t StoredLines(const Session& session) {
  if (const FullColourTerminal* full = FullColour(session)) return full->Lines().end;
  return static_cast<std::uint64_t>(session.state.display.screenLast);
}

// Line `line` of those StoredLines counts (from 0).
std::string_view StoredLine(const Session& session, std::uint64_t line) {
  if (const FullColourTerminal* full = FullColour(session)) {
    SearchedLines lines = full->Lines();
    return line >= lines.first && line < lines.end ? lines.text(line) : std::string_view();
  }
  return session.state.display.screenText[line + 1];
}

// Lets the program run until the lines `marker` and "pong" have been stored
// and the window shows everything drawn; false when that takes longer than
// `limitMs`. Notes when "pong" was stored.
bool RunUntilShown(Session& session, const TerminalSurface& surface, const std::string& marker, int limitMs,
                   std::chrono::steady_clock::time_point& pongShown) {
  const SurfaceRuns& drawn = *session.surface;
  QEventLoop loop;
  bool shown = false;
  bool markerSeen = false;
  bool pongSeen = false;
  // The lines stored since the last look: the classic terminal's slots,
  // which start their round again after 4900, or the full-colour ring.
  std::uint64_t seen = StoredLines(session);
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    const std::uint64_t stored = StoredLines(session);
    if (stored < seen) seen = 0;
    for (std::uint64_t line = seen; line < stored; ++line) {
      std::string_view text = StoredLine(session, line);
      if (text == marker) markerSeen = true;
      if (text == "pong" && !pongSeen) {
        pongSeen = true;
        pongShown = std::chrono::steady_clock::now();
      }
    }
    seen = stored;
    if (markerSeen && pongSeen && surface.PaintedGeneration() == drawn.Generation()) {
      shown = true;
      loop.quit();
    }
  });
  check.start(1);
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  loop.exec();
  return shown;
}

}  // namespace

namespace {

// The same burst from an encrypted game, with a certificate made at run
// time; "ping" is answered after what the game is already writing.
struct EncryptedBurst {
  test::TestAuthority authority;
  test::TlsGame game{authority.Issue({"IP:127.0.0.1"})};
  std::size_t pings = 0;
  void AnswerPings() {
    std::string received = game.Received();
    std::size_t count = 0;
    for (std::size_t at = received.find("ping\r\n"); at != std::string::npos; at = received.find("ping\r\n", at + 1)) {
      ++count;
    }
    for (; pings < count; ++pings) game.Send("pong\r\n");
  }
};

// Takes "--tls" (an encrypted game) or "--dial" (a plain one, connected as
// the encrypted one is: the server box's connect, from the event loop).
std::string TakeConnectionFlag(int& argc, char** argv) {
  std::string flag;
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    std::string each = argv[i];
    if (i > 0 && (each == "--tls" || each == "--dial")) {
      flag = each;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return flag;
}

}  // namespace

int RunBurst(int argc, char** argv, bool fullColour) {
  bool compressed = false;
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (i > 1 && std::string(argv[i]) == "--mccp") {
      compressed = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  const std::string connection = TakeConnectionFlag(argc, argv);
  int lines = argc > 2 ? std::atoi(argv[2]) : 5000;
  int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  if (lines < 1 || rounds < 1 || (compressed && connection == "--tls")) {
    std::fprintf(stderr, "usage: pipeline-bench [--full] --burst [--mccp | --tls | --dial] [LINES [ROUNDS]]\n");
    return 1;
  }

  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);

  std::string settings = SettingsWith(fullColour);
  settings.replace(settings.find("Logging=0"), 9, "Logging=1");
  if (compressed) settings += "\n[Telnet]\nNegotiate=1\n";
  if (!connection.empty()) settings += "\n[Connection]\nServerBox=1\nStayOpen=1\n";
  ProgramFolder folder(settings);
  std::ofstream("trigger.txt", std::ios::binary) << MakeTriggers(255);
  BurstGame game(compressed);
  std::unique_ptr<EncryptedBurst> encrypted;
  if (connection == "--tls") encrypted = std::make_unique<EncryptedBurst>();
  BenchDesktop desktop;
  const std::string server = encrypted ? "tls://127.0.0.1:" + Decimal(encrypted->game.Port())
                                       : "127.0.0.1:" + Decimal(game.Port());
  auto session = std::make_unique<Session>(desktop, folder.Path(), server);
  if (encrypted) {
    std::string failure;
    session->dialer = std::make_unique<Dialer>(
        DialOptions{kConnectTimeoutMs, kHandshakeTimeoutMs, NameResolver::SystemLookup,
                    TlsContext::Create({encrypted->authority.Pem()}, &failure)});
  }
  auto windows = OpenWindows(desktop, *session);
  StartUp(*session);
  for (int waits = 0; waits < 1000 && !session->state.connection.connected; ++waits) {
    QEventLoop wait;
    QTimer::singleShot(10, &wait, &QEventLoop::quit);
    wait.exec();
  }
  QTimer answering;
  if (encrypted) {
    QObject::connect(&answering, &QTimer::timeout, [&encrypted] { encrypted->AnswerPings(); });
    answering.start(1);
  }
  if (!session->state.connection.connected) {
    std::fprintf(stderr, "pipeline-bench: the client did not connect\n");
    return 1;
  }
  if (compressed) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
      if (game.Compressing()) loop.quit();
    });
    check.start(1);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!game.Compressing()) {
      std::fprintf(stderr, "pipeline-bench: the client did not take up compression\n");
      return 1;
    }
  }

  std::string corpus = MakeCorpus(static_cast<std::size_t>(lines - 1));
  std::printf("%d lines a round (%zu bytes%s), 255 triggers, logging on, %s terminal, %s, window %dx%d\n", lines,
              corpus.size(), compressed ? ", compressed" : "", fullColour ? "full-colour" : "classic",
              encrypted ? "encrypted" : connection.empty() ? "plain" : "plain through the dialer",
              windows->terminalWindow->terminalSurface->width(), windows->terminalWindow->terminalSurface->height());
  std::printf("%-6s %10s %14s %14s %8s %14s\n", "round", "seconds", "lines/second", "cpu us/line", "paints",
              "answer ms");
  std::vector<double> rates;
  for (int round = 1; round <= rounds; ++round) {
    const std::string marker = "End of burst " + Decimal(round);
    const std::uint64_t paintsBefore = windows->terminalWindow->terminalSurface->PaintCount();
    const double cpuBefore = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (encrypted) {
      encrypted->game.Send(corpus + marker + "\r\n");
    } else {
      game.Send(corpus + marker + "\r\n");
    }
    // The player types a command while the burst arrives; the game answers
    // it after the rest of the burst, and the answer must show soon after.
    QTimer::singleShot(5, [&session] {
      std::string command = "ping";
      ProcessCommand(*session, command);
    });
    std::chrono::steady_clock::time_point pongShown;
    if (!RunUntilShown(*session, *windows->terminalWindow->terminalSurface, marker, 60000, pongShown)) {
      std::fprintf(stderr, "pipeline-bench: round %d did not reach the screen within a minute\n", round);
      return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    rates.push_back(lines / seconds);
    // The encrypted game does not note when its answer left it.
    char answer[32] = "-";
    if (!encrypted) {
      std::snprintf(answer, sizeof(answer), "%.1f",
                    std::chrono::duration<double, std::milli>(pongShown - game.AnsweredAt()).count());
    }
    std::printf("%-6d %10.3f %14.0f %14.2f %8llu %14s\n", round, seconds, lines / seconds, cpu * 1e6 / lines,
                static_cast<unsigned long long>(windows->terminalWindow->terminalSurface->PaintCount() - paintsBefore), answer);
  }
  windows.reset();
  session.reset();
  std::sort(rates.begin(), rates.end());
  std::printf("lines_per_second: %.0f\n", rates[rates.size() / 2]);
  return 0;
}

}  // namespace kelda::bench
