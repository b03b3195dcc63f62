// A password sent to the game leaves no copy of itself anywhere in the
// program's memory, freed memory included: every writable mapping of the
// process is searched once it has gone out.
//
// The test keeps no copy either: the password is kept masked and unmasked
// only where it is handed over, and the game's side is a plain socket read
// into a buffer the test wipes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "session/Session.h"
#include "command/CommandLine.h"
#include "support/CoreProgram.h"
#include "support/Ini.h"
#include "support/LoopbackServer.h"

namespace kelda {
namespace {

constexpr unsigned char kMask = 0x5A;

std::string Masked(const char* password) {
  std::string masked;
  for (const char* c = password; *c != '\0'; ++c) masked += static_cast<char>(*c ^ kMask);
  return masked;
}

std::string Unmasked(const std::string& masked) {
  std::string text;
  text.reserve(masked.size());
  for (char c : masked) text += static_cast<char>(c ^ kMask);
  return text;
}

// Freed memory keeps most of a text: the allocator writes its own links over
// the first bytes, a cleared string a NUL over its first. So a copy is any
// run of this many characters of the password.
constexpr std::size_t kCopyLength = 16;

// The copies of the masked text, unmasked, found in the process's writable
// memory. Mappings larger than 1 GiB (a sanitizer's shadow) are passed over.
int CopiesInMemory(const std::string& masked) {
  std::vector<std::pair<unsigned long, unsigned long>> regions;
  if (FILE* maps = std::fopen("/proc/self/maps", "r")) {
    unsigned long start = 0;
    unsigned long end = 0;
    char permissions[5] = {};
    char rest[512];
    while (std::fscanf(maps, "%lx-%lx %4s%511[^\n]", &start, &end, permissions, rest) >= 3) {
      if (permissions[0] == 'r' && permissions[1] == 'w' && end - start <= (1ul << 30)) {
        regions.emplace_back(start, end);
      }
    }
    std::fclose(maps);
  }
  const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  std::vector<char> chunk(1 << 20);
  // The chunk itself is left out of the search, the rest of its mapping not.
  const auto own = reinterpret_cast<unsigned long>(chunk.data());
  std::vector<std::pair<unsigned long, unsigned long>> searched;
  for (auto [start, end] : regions) {
    if (own + chunk.size() <= start || own >= end) {
      searched.emplace_back(start, end);
      continue;
    }
    if (start < own) searched.emplace_back(start, own);
    if (own + chunk.size() < end) searched.emplace_back(own + chunk.size(), end);
  }
  // Where each byte stands in the password, so that one pass finds a run
  // starting anywhere in it.
  std::vector<std::vector<std::size_t>> placesOf(256);
  for (std::size_t at = 0; at < masked.size(); ++at) {
    placesOf[static_cast<unsigned char>(masked[at] ^ kMask)].push_back(at);
  }
  int copies = 0;
  for (auto [start, end] : searched) {
    // Chunks overlap by the text's length, so that a copy across two is found.
    for (unsigned long at = start; at < end; at += chunk.size() - masked.size()) {
      const ssize_t read = ::pread(memory, chunk.data(), std::min<unsigned long>(chunk.size(), end - at),
                                   static_cast<off_t>(at));
      if (read <= 0) break;
      const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.data());
      const std::size_t length = static_cast<std::size_t>(read);
      for (std::size_t here = 0; here + kCopyLength <= length; ++here) {
        for (std::size_t place : placesOf[bytes[here]]) {
          std::size_t run = 0;
          while (place + run < masked.size() && here + run < length &&
                 static_cast<char>(bytes[here + run] ^ kMask) == masked[place + run]) {
            ++run;
          }
          if (run >= kCopyLength) {
            ++copies;
            here += run - 1;
            break;
          }
        }
      }
      if (length < chunk.size()) break;
    }
  }
  ::close(memory);
  ::explicit_bzero(chunk.data(), chunk.size());
  return copies;
}

// A game on 127.0.0.1 that the test reads itself.
class PlainGame {
 public:
  PlainGame() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~PlainGame() {
    if (player_ >= 0) ::close(player_);
    ::close(listener_);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // The player connects from the event loop, which runs meanwhile.
  bool Accept() {
    return test::PumpUntil([&] {
      player_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      return player_ >= 0;
    });
  }
  void Send(const char* text) { [[maybe_unused]] ssize_t sent = ::send(player_, text, std::strlen(text), 0); }
  // Whether the next bytes from the player are the masked text and CR LF;
  // what was read is wiped.
  bool Receives(const std::string& masked) {
    char read[256] = {};
    std::size_t have = 0;
    test::PumpUntil(
        [&] {
          const ssize_t got = ::recv(player_, read + have, sizeof(read) - have, 0);
          if (got > 0) have += static_cast<std::size_t>(got);
          return have >= masked.size() + 2;
        },
        5000);
    bool same = have == masked.size() + 2 && read[have - 2] == '\r' && read[have - 1] == '\n';
    for (std::size_t i = 0; same && i < masked.size(); ++i) same = static_cast<char>(read[i] ^ kMask) == masked[i];
    ::explicit_bzero(read, sizeof(read));
    return same;
  }

 private:
  int listener_ = -1;
  int player_ = -1;
  int port_ = 0;
};

TEST(PasswordMemory, ASentPasswordLeavesNoCopyBehind) {
  // Forty characters, as the player's was.
  const std::string masked = Masked("Correct-Horse-Battery-Staple-4711-Kelda!");
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "typed while the game hides the echo" : "answered in the password box");
    ASSERT_EQ(CopiesInMemory(masked), 0) << "the test holds none itself";
    PlainGame game;
    // Connected from the event loop, as the game here does not greet.
    test::CoreProgram program(test::IniWith("Connection", "ServerBox", "1", test::DefaultIni()));
    Session& session = program.Start(game.Address());
    ASSERT_TRUE(game.Accept());
    ASSERT_TRUE(test::PumpUntil([&] { return session.state.connection.connected; }));
    if (typed) {
      session.state.connection.typingSecret = true;
      program.view.commandLine = Unmasked(masked);
      SubmitCommandLine(session);
    } else {
      program.desktop.inputAnswers.push_back(Unmasked(masked));
      game.Send("Password:\r\n");
      ASSERT_TRUE(test::PumpUntil([&] { return !program.desktop.inputs.empty(); }));
    }
    ASSERT_TRUE(game.Receives(masked));
    EXPECT_EQ(CopiesInMemory(masked), 0);
  }
}

}  // namespace
}  // namespace kelda
