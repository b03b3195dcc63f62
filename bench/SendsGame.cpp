// sends-game: the game of bench/sends-burst. It listens on 127.0.0.1, takes
// one player, and on each "go PID" read from its standard input writes the
// first LINES lines of a corpus as fast as the socket takes them, then waits
// until the player has been quiet for a moment. It counts the commands the
// player sent back meanwhile (what its triggers sent) and, when PID is not
// 0, the CPU the player's process spent, from every thread's scheduler
// figures. Each round prints one line:
//
//   round N: lines L, commands C, seconds S, cpu_ms M
//
//   sends-game --corpus FILE [--lines LINES] [--port-file FILE]
//
// "ready" is printed once the player has connected and been quiet for a
// second (its start-up and telnet answers done); "quit" or the end of the
// input ends the game.

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Nanoseconds on the CPU of every thread of `pid`, so far.
double CpuMs(long pid) {
  if (pid <= 0) return 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* folder = ::opendir(tasks.c_str());
  if (folder == nullptr) return 0;
  double total = 0;
  while (dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
    double onCpu = 0;
    if (schedstat >> onCpu) total += onCpu;
  }
  ::closedir(folder);
  return total / 1e6;
}

std::string FirstLines(const std::string& text, long lines) {
  std::size_t at = 0;
  for (long i = 0; i < lines && at < text.size(); ++i) {
    std::size_t end = text.find('\n', at);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return text.substr(0, at);
}

class Game {
 public:
  explicit Game(int listener) : listener_(listener) {}

  // Waits for the player, then for a second without a byte from it.
  bool Accept() {
    pollfd watch{listener_, POLLIN, 0};
    if (::poll(&watch, 1, 30000) <= 0) return false;
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client_ < 0) return false;
    Write("Welcome to the sends game\r\n");
    return ReadUntilQuiet(1000, 30000);
  }

  // Writes every byte, reading what the player sends meanwhile.
  bool Write(const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
      pollfd watch{client_, POLLIN | POLLOUT, 0};
      if (::poll(&watch, 1, 10000) <= 0) return false;
      if ((watch.revents & POLLIN) && !Read()) return false;
      if (watch.revents & POLLOUT) {
        ssize_t sent = ::send(client_, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (sent < 0 && errno != EAGAIN) return false;
        if (sent > 0) written += static_cast<std::size_t>(sent);
      }
    }
    return true;
  }

  // Reads until nothing has come for `quietMs`, or `limitMs` have passed.
  bool ReadUntilQuiet(int quietMs, int limitMs) {
    const auto limit = Clock::now() + std::chrono::milliseconds(limitMs);
    while (Clock::now() < limit) {
      pollfd watch{client_, POLLIN, 0};
      int ready = ::poll(&watch, 1, quietMs);
      if (ready == 0) return true;
      if (ready < 0 || !Read()) return false;
    }
    return true;
  }

  long commands = 0;
  Clock::time_point lastCommand;

 private:
  bool Read() {
    char buffer[65536];
    ssize_t got = ::recv(client_, buffer, sizeof buffer, 0);
    if (got == 0) return false;
    if (got < 0) return errno == EAGAIN;
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] == '\n') {
        ++commands;
        lastCommand = Clock::now();
      }
    }
    return true;
  }

  int listener_;
  int client_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  std::string corpusFile;
  std::string portFile;
  long lines = 5000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--corpus") corpusFile = argv[i + 1];
    else if (option == "--port-file") portFile = argv[i + 1];
    else if (option == "--lines") lines = std::atol(argv[i + 1]);
  }
  std::ifstream in(corpusFile, std::ios::binary);
  if (corpusFile.empty() || !in || lines < 1) {
    std::fprintf(stderr, "usage: sends-game --corpus FILE [--lines LINES] [--port-file FILE]\n");
    return 1;
  }
  const std::string burst = FirstLines(std::string(std::istreambuf_iterator<char>(in), {}), lines);

  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::fprintf(stderr, "sends-game: no loopback port\n");
    return 1;
  }
  const int port = ntohs(address.sin_port);
  if (!portFile.empty()) std::ofstream(portFile) << port << "\n";
  std::printf("port %d\n", port);
  std::fflush(stdout);

  Game game(listener);
  if (!game.Accept()) {
    std::fprintf(stderr, "sends-game: no player came\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);

  char request[256];
  for (int round = 1; std::fgets(request, sizeof request, stdin) != nullptr; ++round) {
    if (std::strncmp(request, "quit", 4) == 0) break;
    if (std::strncmp(request, "go", 2) != 0) continue;
    const long pid = std::atol(request + 2);
    const long commandsBefore = game.commands;
    const double cpuBefore = CpuMs(pid);
    const auto start = Clock::now();
    game.lastCommand = start;
    if (!game.Write(burst) || !game.ReadUntilQuiet(700, 60000)) {
      std::fprintf(stderr, "sends-game: the player went away\n");
      return 1;
    }
    const double cpu = CpuMs(pid) - cpuBefore;
    const double seconds = std::chrono::duration<double>(game.lastCommand - start).count();
    std::printf("round %d: lines %ld, commands %ld, seconds %.3f, cpu_ms %.3f\n", round, lines,
                game.commands - commandsBefore, seconds, cpu);
    std::fflush(stdout);
  }
  ::close(listener);
  return 0;
}
