// The player's scripts in the real program, its windows open, against a
// game on loopback with the shipped kelda.ini: a trigger that answers a
// line, a GMCP handler that moves a gauge, and an endless loop that is
// stopped while the window goes on answering.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "session/Session.h"
#include "support/CoreProgram.h"
#include "support/Network.h"
#include "terminal/Find.h"
#include "terminal/Terminal.h"

namespace kelda {
namespace {

// The terminal holds a line with `text` in it.
bool Shows(const Session& session, std::string_view text) {
  const SearchedLines lines = session.terminal->Lines();
  for (std::uint64_t line = lines.first; line < lines.end; ++line) {
    if (lines.text(line).find(text) != std::string_view::npos) return true;
  }
  return false;
}

TEST(ScriptsInTheProgram, ALineAGmcpMessageAndAnEndlessLoop) {
  // IAC WILL GMCP: the game offers its data.
  test::ConnectedProgram game("\xff\xfb\xc9Welcome\r\n", test::ShippedIni());
  Session& session = *game.session;

  game.Type(R"(#lua kelda.trigger("/^You find (\d+) coins/", function(line, c) kelda.send("say lua " .. c[1]) end))");
  game.server.Send("You find 7 coins.\r\n");
  EXPECT_TRUE(game.WaitForServer("say lua 7\r\n"));

  // The CR gauge reads no field of Char.Vitals in the shipped file: only the
  // script moves it.
  game.Type(R"(#lua kelda.on("gmcp.Char.Vitals", function(v) kelda.gauge("CR", v.carry, 50) end))");
  ASSERT_TRUE(game.WaitForServer("\xff\xfd\xc9"));
  game.server.Send("\xff\xfa\xc9" R"(Char.Vitals {"hp": 50, "maxhp": 100, "carry": 40})" "\xff\xf0");
  EXPECT_TRUE(test::PumpUntil([&] { return session.state.health.Of(Gauge::Carry).value == 40; }));

  const auto typed = std::chrono::steady_clock::now();
  game.Type("#lua while true do end");
  game.Type("#echo still answering");
  const auto answered = std::chrono::steady_clock::now() - typed;
  EXPECT_LT(answered, std::chrono::milliseconds(500));
  EXPECT_TRUE(Shows(session, "still answering"));
  EXPECT_TRUE(Shows(session, "#lua:1: stopped after"));
}

}  // namespace
}  // namespace kelda
