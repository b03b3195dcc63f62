// The player's Lua scripts in the session, without windows: what #lua and
// the script files reach (sends, commands, echoes, variables, gauges,
// timers), the received lines their triggers see and what the lines then
// become, the typed commands their aliases take, the session's events, and
// their errors in the terminal. No game is connected, so a send is said not
// to have gone out, with its text.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command/CommandLine.h"
#include "command/Dispatch.h"
#include "flow/Incoming.h"
#include "flow/Scripts.h"
#include "net/TelnetEngine.h"
#include "session/Session.h"
#include "settings/Settings.h"
#include "support/CoreProgram.h"
#include "support/Ini.h"
#include "support/Lines.h"
#include "terminal/TerminalColours.h"

namespace kelda {
namespace {

using Lines = std::vector<std::string>;
using test::CoreProgram;
using test::DefaultIni;
using test::IniWith;

std::string ScriptsOn() { return IniWith("Scripts", "Enabled", "1", DefaultIni()); }

struct Program {
  explicit Program(const std::string& ini = ScriptsOn(), const std::function<void(CoreProgram&)>& before = {})
      : program(ini) {
    if (before) before(program);
    program.Start();
    said = test::Messages(session()).size();
  }
  Session& session() { return *program.session; }
  // #lua and the code, as a command of the dispatcher.
  void Lua(const std::string& code) {
    std::string command = "#lua " + code;
    ProcessCommand(session(), command);
  }
  // What the player types on the command line, Enter and all.
  void Type(const std::string& line) {
    program.view.commandLine = line;
    SubmitCommandLine(session());
  }
  // The program's own lines since the last look.
  Lines Said() {
    const Lines all = test::Messages(session());
    Lines fresh(all.begin() + static_cast<long>(said), all.end());
    said = all.size();
    return fresh;
  }
  // The kind the last line was stored with, and its text.
  std::string LastKind() const {
    const DisplayState& display = program.session->state.display;
    return display.screenKind[static_cast<std::size_t>(display.screenLast)];
  }
  std::string LastText() const {
    const DisplayState& display = program.session->state.display;
    return display.screenText[static_cast<std::size_t>(display.screenLast)];
  }
  // The colour the classic terminal gives the last line over its kind's.
  std::optional<Colour> LastColour() const {
    const DisplayState& display = program.session->state.display;
    return display.screenHighlight[static_cast<std::size_t>(display.screenLast)];
  }

  CoreProgram program;
  std::size_t said = 0;
};

std::string NotSent(const std::string& text) { return "Not sent, there is no connection: " + text; }

TEST(Scripts, TriggersSeeTheLineAndDecideWhatItBecomes) {
  struct Case {
    const char* script;
    const char* line;
    Lines said;        // the program's own lines the trigger left
    const char* kind;  // the line as stored; nullptr when it was hidden
  } cases[] = {
      {R"(kelda.trigger("/^You find (\d+) coins/", function(line, c) kelda.send("say lua " .. c[1]) end))",
       "You find 7 coins.", {NotSent("say lua 7")}, "RECV"},
      {R"(kelda.trigger("/^You find (\d+) coins/", function(line, c) kelda.send("say lua " .. c[1]) end))",
       "Someone says: You find 7 coins.", {}, "RECV"},
      // Phrases match in any letter case, as the trigger table's do.
      {R"(kelda.trigger("ORC ATTACKS", function(line) kelda.echo("seen: " .. line.text) end))",
       "The orc attacks you!", {"seen: The orc attacks you!"}, "RECV"},
      {R"(kelda.trigger("/spam/", function(line) line:gag() end))", "more spam here", {}, nullptr},
      {R"(kelda.trigger("/treasure/", function(line) line:highlight("yellow") end))", "A treasure!", {}, "RECVH"},
      {R"(local t = kelda.trigger("orc", function() kelda.echo("no") end) t:disable())", "An orc.", {}, "RECV"},
      // /.../c matches case and all.
      {R"(kelda.trigger("/Orc/c", function() kelda.echo("no") end))", "An orc.", {}, "RECV"},
      // The text an expression begins with is looked for first: "b?" may be absent.
      {R"(kelda.trigger("/^Ab?c (\w+)/", function(l, c) kelda.echo(c[1]) end))", "Ac here", {"here"}, "RECV"},
  };
  for (const Case& c : cases) {
    Program p;
    p.Lua(c.script);
    ASSERT_EQ(p.Said(), Lines{}) << c.script;
    const int before = p.session().state.display.screenLast;
    ProcessIncoming(p.session(), {c.line});
    EXPECT_EQ(p.Said(), c.said) << c.script;
    if (c.kind == nullptr) {
      EXPECT_EQ(p.session().state.display.screenLast, before) << c.script;
    } else {
      EXPECT_EQ(p.LastKind(), c.kind) << c.script;
    }
  }
}

// A script's colours are drawn: the line it highlights, the line it echoes,
// read by the program's one reader of colour names.
TEST(Scripts, HighlightsAndEchoesAreDrawnInTheirColours) {
  struct Case {
    const char* script;
    const char* line;  // a game line to receive, or nullptr
    const char* kind;
    std::optional<Colour> colour;
  } cases[] = {
      {R"(kelda.trigger("treasure", function(line) line:highlight("bright cyan") end))", "A treasure!", "RECVH",
       ReadColourName("bright cyan")},
      {R"(kelda.echo("gold", "#ff8800"))", nullptr, "KELDAECHO", Colour{0xFF8800}},
      {R"(kelda.echo("plain"))", nullptr, "KELDAECHO", std::nullopt},
  };
  for (const Case& c : cases) {
    Program p(IniWith("Display", "MessageColours", "1", ScriptsOn()));
    p.Lua(c.script);
    if (c.line != nullptr) ProcessIncoming(p.session(), {c.line});
    EXPECT_EQ(p.LastKind(), c.kind) << c.script;
    EXPECT_EQ(p.LastColour(), c.colour) << c.script;
  }
  Program p;
  p.Lua(R"(kelda.echo("x", "sparkly"))");
  const Lines said = p.Said();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("no colour is named \"sparkly\""), std::string::npos) << said[0];
}

// The triggers a line fires are settled before any runs: one that removes
// a later trigger and adds another hands neither this line's captures.
TEST(Scripts, ATriggerThatChangesTheTriggersChangesNothingForItsLine) {
  Program p;
  p.Lua(R"(kelda.trigger("/^(\w+) waves/", function()
             second:remove()
             kelda.trigger("/^(\w+) waves/", function(l, c) kelda.echo("third " .. c[1]) end)
           end)
           second = kelda.trigger("/^(\w+) waves/", function(l, c) kelda.echo("second " .. c[1]) end))");
  ProcessIncoming(p.session(), {"Ann waves"});
  EXPECT_EQ(p.Said(), Lines{});
  ProcessIncoming(p.session(), {"Bob waves"});
  EXPECT_EQ(p.Said(), Lines{"third Bob"});
}

// With ActionsAfterLine=1 what a script trigger shows, sends and runs
// stands below its line, as the table's actions do.
TEST(Scripts, WhatATriggerDoesFollowsTheRulesOfTheTablesActions) {
  for (const char* after : {"0", "1"}) {
    Program p(IniWith("Display", "ActionsAfterLine", after, ScriptsOn()));
    p.Lua(R"(kelda.trigger("orc", function() kelda.echo("seen") kelda.send("bow") kelda.command("#echo done") end))");
    const int first = p.session().state.display.screenLast + 1;
    ProcessIncoming(p.session(), {"An orc."});
    const DisplayState& display = p.session().state.display;
    // The game's line, and the program's own marked as such.
    Lines shown;
    for (int slot = first; slot <= display.screenLast; ++slot) {
      const std::size_t at = static_cast<std::size_t>(slot);
      shown.push_back(display.screenKind[at] == kRecv ? display.screenText[at] : "");
    }
    EXPECT_EQ(p.Said(), (Lines{"seen", NotSent("bow"), "done"})) << after;
    Lines expected(3, "");
    if (std::string(after) == "1") {
      expected.insert(expected.begin(), "An orc.");
    } else {
      expected.push_back("An orc.");
    }
    EXPECT_EQ(shown, expected) << after;
  }
}

TEST(Scripts, TriggersFollowTheTriggersSwitch) {
  Program p;
  p.Lua(R"(kelda.trigger("orc", function() kelda.echo("seen") end))");
  p.session().state.triggers.triggersEnabled = false;
  ProcessIncoming(p.session(), {"An orc."});
  EXPECT_EQ(p.Said(), Lines{});
  p.session().state.triggers.triggersEnabled = true;
  ProcessIncoming(p.session(), {"An orc."});
  EXPECT_EQ(p.Said(), Lines{"seen"});
}

// Typed as the player types it: the code is one command, taken as written:
// not cut at ";", escapes and word references left alone, so that the
// game's words reach a script only as strings.
TEST(Scripts, TypedCodeIsTakenAsWritten) {
  Program p;
  ProcessIncoming(p.session(), {"hello \") os.exit() (\""});
  p.Said();
  p.Type(R"(#lua kelda.echo("a;b"); kelda.echo("@1 \\d"))");
  EXPECT_EQ(p.Said(), (Lines{"a;b", "@1 \\d"}));
  p.Type("#LUA");
  EXPECT_EQ(p.Said(), Lines{"Usage: #LUA code runs Lua code; #LUA reload runs the script files again"});
}

// A #lua in a trigger's action runs its code as the player wrote it: the
// line's captures and words are never put into it.
TEST(Scripts, TheGamesTextNeverBecomesCodeInATriggersAction) {
  Program p(IniWith("Triggers", "Regex", "1", ScriptsOn()), [](CoreProgram& program) {
    program.Write("trigger.txt", "/^(.*) tells you/,\"#lua kelda.echo('%1 @0')\"\r\n");
  });
  ProcessIncoming(p.session(), {"') kelda.echo('pwned tells you"});
  EXPECT_EQ(p.Said(), Lines{"%1 @0"});
}

TEST(Scripts, AliasesTakeTypedCommandsBeforeTheProgramReadsThem) {
  Program p;
  p.Lua(R"(kelda.alias("/^go (\w+)$/", function(command, c) kelda.send("walk " .. c[1]) end)
           kelda.alias("/^both$/", function() kelda.command("#echo one;#echo two") end))");
  p.Type("go north;look");
  EXPECT_EQ(p.Said(), (Lines{NotSent("walk north"), NotSent("look")}));
  // kelda.command goes through the dispatcher as a typed line.
  p.Type("both");
  EXPECT_EQ(p.Said(), (Lines{"one", "two"}));
  // A trigger's action is not typed: the program reads it as ever.
  p.session().state.connection.typingSecret = false;
  RunTriggerAction(p.session(), "go south");
  EXPECT_EQ(p.Said(), Lines{NotSent("go south")});
}

TEST(Scripts, APasswordNeverReachesAnAlias) {
  Program p(IniWith("Commands", "HideConnectPassword", "1", ScriptsOn()));
  p.Lua(R"(kelda.alias("/.*/", function(command) kelda.echo("saw " .. command) end))");
  EXPECT_TRUE(p.session().scripts->TypedCommand("look"));
  EXPECT_EQ(p.Said(), Lines{"saw look"});
  // A login command holds its password.
  EXPECT_FALSE(p.session().scripts->TypedCommand("connect Nell hunter2"));
  p.session().state.connection.typingSecret = true;
  EXPECT_FALSE(p.session().scripts->TypedCommand("hunter2"));
  p.Type("hunter2");
  EXPECT_EQ(p.Said(), Lines{});
}

TEST(Scripts, VariablesAreThoseOfKeldaIni) {
  Program p;
  std::string command = "#var gold 12";
  ProcessCommand(p.session(), command);
  p.Lua(R"(kelda.echo(kelda.var.gold .. " " .. tostring(kelda.var.none)) kelda.var.gold = "13 coins")");
  EXPECT_EQ(p.Said(), Lines{"12 nil"});
  EXPECT_EQ(ReadSetting(p.session().settings, "Variables", "gold"), "13 coins");
  p.Lua(R"(kelda.var["a=b"] = "x")");
  const Lines said = p.Said();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("#lua:1:"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("not empty, no blanks at its ends, no =, [, ], or line end"), std::string::npos) << said[0];
}

TEST(Scripts, GaugesShowWhatAScriptReads) {
  Program p;
  p.Lua(R"(kelda.gauge("hp", 25, 100) kelda.gauge("MP", 80))");
  const HealthState& health = p.session().state.health;
  EXPECT_EQ(health.Of(Gauge::Hits).value, 25);
  EXPECT_EQ(health.healthLeftMax, 100);
  EXPECT_EQ(health.Of(Gauge::Hits).colour, kGaugeOrange);
  EXPECT_EQ(health.Of(Gauge::Mana).value, 80);
  p.Said();
  p.Lua(R"(kelda.gauge("XP", 1))");
  const Lines said = p.Said();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("no gauge named \"XP\""), std::string::npos) << said[0];
}

TEST(Scripts, TimersRunFromTheEventLoop) {
  Program p;
  p.Lua(R"(n = 0
           kelda.timer(0.01, function() kelda.echo("once") end)
           ticker = kelda.timer(0.1, function() n = n + 1 if n == 2 then kelda.echo("twice") ticker:remove() end end, true))");
  EXPECT_EQ(p.session().scripts->TimerCount(), 2u);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  Lines said;
  while (said.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    for (const std::string& line : p.Said()) said.push_back(line);
  }
  EXPECT_EQ(said, (Lines{"once", "twice"}));
  EXPECT_EQ(p.session().scripts->TimerCount(), 0u);
}

TEST(Scripts, EventsReachTheirHandlers) {
  Program p;
  p.Lua(R"(kelda.on("prompt", function(text) kelda.echo("prompt " .. text) end)
           kelda.on("connect", function() kelda.echo("connected") end)
           kelda.on("disconnect", function() kelda.echo("gone") end)
           kelda.on("gmcp.Char.Vitals", function(v) kelda.gauge("HP", v.hp, v.maxhp) end))");
  // The gauges read the line: it is the game's prompt.
  ProcessIncoming(p.session(), {"HP: 45 MP: 90 CR: 10"});
  EXPECT_EQ(p.Said(), Lines{"prompt HP: 45 MP: 90 CR: 10"});

  const TelnetEvent vitals{TelnetEvent::Kind::Gmcp, 0, 0, R"(Char.Vitals {"hp": 30, "maxhp": 60})", {}};
  p.session().scripts->HearGmcp({vitals});
  EXPECT_EQ(p.session().state.health.Of(Gauge::Hits).value, 30);
  EXPECT_EQ(p.session().state.health.healthLeftMax, 60);
  p.Lua(R"(kelda.echo(kelda.gmcp.Char.Vitals.maxhp))");
  EXPECT_EQ(p.Said(), Lines{"60"});

  // The end of a connection is told from the event loop, once.
  p.session().state.connection.connected = true;
  p.session().events.connectionMade();
  EXPECT_EQ(p.Said(), Lines{"connected"});
  p.session().state.connection.connected = false;
  p.session().ConnectionChanged();
  p.session().ConnectionChanged();
  EXPECT_EQ(p.Said(), Lines{});
  QCoreApplication::processEvents();
  EXPECT_EQ(p.Said(), Lines{"gone"});
}

TEST(Scripts, AnErrorNamesItsScriptAndLineAndTheOtherHooksGoOn) {
  Program p;
  p.Lua(R"(kelda.trigger("orc", function() error("broken") end)
           kelda.trigger("orc", function() kelda.echo("still here") end))");
  ProcessIncoming(p.session(), {"An orc."});
  const Lines said = p.Said();
  ASSERT_EQ(said.size(), 2u);
  EXPECT_NE(said[0].find("#lua:1:"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("broken"), std::string::npos) << said[0];
  EXPECT_EQ(said[1], "still here");

  p.Lua("while true do end");
  const Lines stopped = p.Said();
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_NE(stopped[0].find("#lua:1"), std::string::npos) << stopped[0];
}

TEST(Scripts, FilesRunAtStartAndAgainOnAFreshStateAtReload) {
  Program p(ScriptsOn(), [](CoreProgram& program) {
    std::filesystem::create_directory(program.Path("scripts"));
    program.Write("scripts/a.lua", "count = (count or 0) + 1 kelda.echo('a ' .. count)");
    program.Write("scripts/b.lua", "kelda.echo('b')\nlocal x = nil + 1");
    program.Write("scripts/notes.txt", "not a script");
  });
  const Lines started = test::Messages(p.session());
  ASSERT_GE(started.size(), 3u);
  const Lines last(started.end() - 3, started.end());
  EXPECT_EQ(last[0], "a 1");
  EXPECT_EQ(last[1], "b");
  EXPECT_NE(last[2].find("scripts/b.lua:2:"), std::string::npos) << last[2];

  p.Lua(R"(kelda.trigger("orc", function() kelda.echo("old trigger") end))");
  p.Lua("reload");
  EXPECT_EQ(p.Said()[0], "a 1");  // a fresh state: count began again
  ProcessIncoming(p.session(), {"An orc."});
  EXPECT_EQ(p.Said(), Lines{});
  EXPECT_EQ(p.session().scripts->TriggerCount(), 0u);
}

std::string ShippedFile(const std::string& name) {
  std::ifstream in(std::string(KELDA_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t begin = text.find(from);
  if (begin == std::string::npos) return {};
  const std::size_t end = text.find(to, begin + from.size());
  return end == std::string::npos ? std::string() : text.substr(begin + from.size(), end - begin - from.size());
}

// The example script of the help page and of the README, one and the same,
// runs as written and does what its comments say.
TEST(Scripts, TheHelpPagesExampleRunsAsWritten) {
  std::string readme = Between(ShippedFile("README.md"), "A file, `scripts/hunting.lua`:\n\n", "\nWhat `kelda` holds:");
  std::string example;
  for (std::size_t at = 0; at < readme.size();) {
    std::size_t end = readme.find('\n', at);
    if (end == std::string::npos) end = readme.size();
    example += readme.substr(at, end - at).substr(std::min<std::size_t>(4, end - at)) + "\n";
    at = end + 1;
  }
  std::string page = Between(ShippedFile("docs/kelda.html"), "a gag and a highlight.</p>\n<pre>\n", "</pre>");
  for (const auto& [entity, character] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
    for (std::size_t at; (at = page.find(entity)) != std::string::npos;) page.replace(at, std::strlen(entity), character);
  }
  ASSERT_FALSE(example.empty());
  EXPECT_EQ(page, example);

  // What a trigger shows stands below its line, as shipped.
  Program p(IniWith("Display", "ActionsAfterLine", "1", ScriptsOn()), [&](CoreProgram& program) {
    std::filesystem::create_directory(program.Path("scripts"));
    program.Write("scripts/hunting.lua", example);
  });
  EXPECT_EQ(p.session().scripts->TimerCount(), 1u);
  const TelnetEvent vitals{TelnetEvent::Kind::Gmcp, 0, 0, R"(Char.Vitals {"hp": 30, "maxhp": 60})", {}};
  p.session().scripts->HearGmcp({vitals});
  EXPECT_EQ(p.session().state.health.Of(Gauge::Hits).value, 30);
  EXPECT_EQ(p.session().state.health.healthLeftMax, 60);

  ProcessIncoming(p.session(), {"The rat is dead!", "The bat is dead!"});
  EXPECT_EQ(p.Said(), (Lines{"The rat makes 1", "The bat makes 2"}));
  EXPECT_EQ(p.LastColour(), ReadColourName("yellow"));
  EXPECT_EQ(ReadSetting(p.session().settings, "Variables", "kills"), "2");

  const int before = p.session().state.display.screenLast;
  ProcessIncoming(p.session(), {"A rat squeaks at you."});
  EXPECT_EQ(p.session().state.display.screenLast, before);
  ProcessIncoming(p.session(), {"A gleaming sword lies here."});
  EXPECT_EQ(p.LastColour(), ReadColourName("bright yellow"));

  p.Type("gg");
  EXPECT_EQ(p.Said(), (Lines{NotSent("get all"), "got it"}));
}

TEST(Scripts, WithScriptsOffNothingRunsAndLuaSaysHowToTurnThemOn) {
  Program p(DefaultIni(), [](CoreProgram& program) {
    std::filesystem::create_directory(program.Path("scripts"));
    program.Write("scripts/a.lua", "kelda.echo('ran')");
  });
  EXPECT_FALSE(p.session().scripts->Enabled());
  p.Lua("kelda.echo('ran')");
  EXPECT_EQ(p.Said(), Lines{"Scripts are off: set Enabled=1 under [Scripts] in kelda.ini, then type #lua reload"});
  WriteSetting(p.session().settings, "Scripts", "Enabled", "1");
  p.Lua("reload");
  EXPECT_EQ(p.Said(), (Lines{"ran", "Scripts reloaded."}));
}

}  // namespace
}  // namespace kelda
