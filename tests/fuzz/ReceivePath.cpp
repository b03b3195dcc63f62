// The whole receive path, fed through a real loopback socket: a game writes
// the stream in pieces, each piece received before the next is written, so
// that receives end wherever the input says; what the log then holds is each
// line of the whole stream once, as the telnet filter and the line assembler
// make it of the stream in one piece (a GA or EOR handing on a prompt), and
// no line is longer than the assembler allows. The connection stays up.
// The log of old, whose records are the text as the game sent it, holds that
// text once and in order, blanks and line ends aside (each record has its
// ends trimmed and a CR LF added).
//
// Input: a count of pieces (0x80 added: the log of old), a length byte for
// each, then the stream; the last piece takes what is left, and a line end
// follows it.

#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <linux/sockios.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "session/Session.h"
#include "net/ReceiveTimers.h"
#include "net/Connect.h"
#include "net/LineAssembler.h"
#include "net/TelnetEngine.h"
#include "net/TelnetFilter.h"
#include "platform/TextRules.h"
#include "platform/Sockets.h"
#include "support/FuzzInput.h"
#include "support/FuzzProgram.h"

using kelda::fuzz::Require;

namespace {

// The game's end of the one connection, made on first use and kept.
int GameSocket(kelda::fuzz::FuzzProgram& program) {
  static int game = -1;
  if (game >= 0) return game;
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::abort();
  }
  kelda::Session& session = *program.session;
  // The game says nothing at first: the connect's first receive gives up soon.
  session.sockets->SetLimitsForTest(2000, 20, 2000);
  program.desktop.inputAnswers = {"127.0.0.1:" + kelda::Decimal(ntohs(address.sin_port))};
  kelda::ConnectCommand(session);
  // The connect runs from the event loop; the system completes it before
  // the game accepts.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!session.state.connection.connected && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  game = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  ::close(listener);
  if (game < 0 || !session.state.connection.connected) std::abort();
  return game;
}

// Writes the bytes and lets the program run until it has received them all,
// dropping whatever it sends back.
void Deliver(kelda::Session& session, int game, std::string_view bytes) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!bytes.empty()) {
    ssize_t sent = ::send(game, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) bytes.remove_prefix(static_cast<std::size_t>(sent));
    QCoreApplication::processEvents();
  }
  for (;;) {
    char drop[4096];
    while (::recv(game, drop, sizeof drop, 0) > 0) {
    }
    int unread = 0;
    int unacknowledged = 0;
    ::ioctl(session.state.connection.mudSocket, FIONREAD, &unread);
    ::ioctl(game, SIOCOUTQ, &unacknowledged);
    if (unread == 0 && unacknowledged == 0 && !session.receiveTimers->ReadNow.isActive()) return;
    if (std::chrono::steady_clock::now() > deadline) std::abort();
    QCoreApplication::processEvents();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelda::fuzz::FuzzProgram& program = kelda::fuzz::StartedProgram();
  kelda::Session& session = *program.session;
  const int game = GameSocket(program);

  kelda::fuzz::FuzzInput input(data, size);
  const std::uint8_t first = input.Byte();
  const bool logOfOld = (first & 0x80) != 0;
  std::vector<std::size_t> lengths(first % 32);
  for (std::size_t& length : lengths) length = input.Byte();
  const std::string stream = input.Rest() + "\r\n";

  // Each input starts as a new connection would.
  session.telnet = std::make_unique<kelda::TelnetEngine>();
  session.lineAssembler->Reset();
  session.receiveTimers->PromptWait.stop();
  session.receiveTimers->UnmarkedPromptWait.stop();
  // Each line with the time before it, or the log of old.
  session.state.rules.logTimestamps = !logOfOld;
  session.state.log.loggingEnabled = true;
  session.state.log.logFileName = "log.txt";
  std::ofstream("log.txt", std::ios::binary | std::ios::trunc).close();

  std::string_view rest = stream;
  for (std::size_t length : lengths) {
    Deliver(session, game, rest.substr(0, length));
    rest.remove_prefix(std::min(length, rest.size()));
  }
  Deliver(session, game, rest);
  Require(session.state.connection.connected, "the connection stays up", {{"stream", stream}});

  kelda::TelnetFilter filter;
  std::string replies;
  std::vector<std::size_t> promptEnds;
  const std::string text = filter.Filter(stream, replies, promptEnds);
  kelda::LineAssembler assembler;
  std::vector<std::string> lines;
  std::size_t done = 0;
  for (std::size_t end : promptEnds) {
    assembler.Feed(std::string_view(text).substr(done, end - done), lines);
    done = end;
    assembler.MarkPrompt(lines);
  }
  assembler.Feed(std::string_view(text).substr(done), lines);
  std::string expected;
  for (const std::string& line : lines) {
    Require(line.size() <= kelda::LineAssembler::kLongestLine, "no line is longer than the assembler allows",
            {{"line", line}});
    expected += "[07:08:09] " + line + "\r\n";
  }

  std::ifstream in("log.txt", std::ios::binary);
  const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (logOfOld) {
    auto withoutBlanksAndLineEnds = [](std::string text) {
      std::erase_if(text, [](char c) { return c == ' ' || c == '\r' || c == '\n'; });
      return text;
    };
    Require(withoutBlanksAndLineEnds(logged) == withoutBlanksAndLineEnds(text),
            "the log of old holds the stream's text once, in order", {{"stream", stream}, {"logged", logged}});
    Require(logged.empty() == text.empty() && (logged.empty() || logged.ends_with("\r\n")),
            "each record of the log of old ends in CR LF", {{"stream", stream}, {"logged", logged}});
    return 0;
  }
  Require(logged == expected, "the log holds each line of the whole stream once",
          {{"stream", stream}, {"logged", logged}, {"expected", expected}});
  return 0;
}
