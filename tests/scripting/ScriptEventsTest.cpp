// The session's events as scripts get them: connect, disconnect, prompts,
// and GMCP as Lua tables in kelda.gmcp and in its handlers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "scripting/FakeScriptServices.h"
#include "scripting/ScriptHost.h"

namespace kelda {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using test::FakeScriptServices;

// The text is wrapped in an array and taken out again because a JSON document is read here with an
// array at its top: "7" is parsed as [7] and comes back as the value 7. Text that does not parse
// gives an empty array, whose element 0 is Undefined.
QJsonValue Json(const char* text) {
  return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

class ScriptEventsTest : public ::testing::Test {
 protected:
  // A failed ASSERT returns from this helper only, not from the test that called it. The errors
  // are printed with the failure, since a bare false would not say what was wrong in the script.
  void Run(std::string_view source) {
    ASSERT_TRUE(host.Run("events.lua", source)) << ::testing::PrintToString(services.ErrorTexts());
  }

  // Declared before the host, which is built on it and must be destroyed first.
  FakeScriptServices services;
  ScriptHost host{services};
};

// The handlers of one event run in the order they were set, and the name of an event is matched
// without regard to case, as "Disconnect" shows. A connect handler gets no arguments at all:
// select("#", ...) counts 0, where a passed nil would count 1.
TEST_F(ScriptEventsTest, EachEventReachesItsHandlersInOrder) {
  Run(R"(kelda.on("connect", function(...) kelda.echo("connect " .. select("#", ...)) end)
         kelda.on("Disconnect", function() kelda.echo("disconnect") end)
         kelda.on("prompt", function(text) kelda.echo("prompt 1 " .. text) end)
         kelda.on("prompt", function(text) kelda.echo("prompt 2 " .. text) end))");
  host.Connected();
  host.Prompt("<100hp 20mp> ");
  host.Disconnected();
  EXPECT_THAT(services.EchoTexts(),
              ElementsAre("connect 0", "prompt 1 <100hp 20mp> ", "prompt 2 <100hp 20mp> ", "disconnect"));

  // A name that is no event fails when the handler is set, so a misspelt one is reported at its
  // line and does not just wait for an event that cannot come.
  EXPECT_FALSE(host.Run("bad.lua", "kelda.on('login', print)"));
  EXPECT_THAT(services.errors.back().text, HasSubstr("bad.lua:1: kelda.on: no event is named \"login\""));
}

TEST_F(ScriptEventsTest, AVitalsHandlerMovesAGauge) {
  Run(R"(kelda.on("gmcp.Char.Vitals", function(vitals, package)
           kelda.gauge("HP", vitals.hp, vitals.maxhp)
           kelda.echo(package)
         end))");
  // The handler was set for Char.Vitals and the message says char.vitals: the two are matched
  // without regard to case, and the handler gets the name as the message spells it.
  host.ReceiveGmcp("char.vitals", Json(R"({"hp": 250, "maxhp": 1000})"));
  EXPECT_EQ(services.gauges["HP"].value, 250);
  EXPECT_EQ(services.gauges["HP"].maximum, 1000);
  EXPECT_THAT(services.EchoTexts(), ElementsAre("char.vitals"));
}

// Each expression is evaluated in Lua and echoed as text, so the checks see the values with the
// types a script would find.
TEST_F(ScriptEventsTest, GmcpDataBecomesLuaValues) {
  // The nulls matter most here. A nil cannot be stored in a Lua table, so null becomes kelda.null:
  // flags keeps its length of 4 with the null in third place, and a script can tell "none" from a
  // key that was not sent. Whole numbers become integers, so n + s shows as "3" and not "3.0",
  // while 1e300 is beyond any Lua integer and stays a float.
  host.ReceiveGmcp("Room.Info", Json(R"({"num": 42, "ratio": 0.5, "big": 1e300, "name": "Caf\u00e9",
                                         "exits": {"n": 1, "s": 2}, "flags": [true, false, null, "x"],
                                         "none": null, "empty": [], "deep": {"a": {"b": {"c": -3}}}})"));
  const struct {
    const char* expression;
    const char* shown;
  } cases[] = {
      {"math.type(kelda.gmcp.Room.Info.num) .. ' ' .. kelda.gmcp.Room.Info.num", "integer 42"},
      {"math.type(kelda.gmcp.Room.Info.ratio) .. ' ' .. kelda.gmcp.Room.Info.ratio", "float 0.5"},
      {"math.type(kelda.gmcp.Room.Info.big)", "float"},
      {"kelda.gmcp.Room.Info.name", "Caf\xc3\xa9"},
      {"kelda.gmcp.Room.Info.exits.n + kelda.gmcp.Room.Info.exits.s", "3"},
      {"#kelda.gmcp.Room.Info.flags", "4"},
      {"tostring(kelda.gmcp.Room.Info.flags[1]) .. tostring(kelda.gmcp.Room.Info.flags[2])", "truefalse"},
      {"kelda.gmcp.Room.Info.flags[3] == kelda.null", "true"},
      {"kelda.gmcp.Room.Info.none == kelda.null", "true"},
      {"type(kelda.gmcp.Room.Info.empty) .. #kelda.gmcp.Room.Info.empty", "table0"},
      {"kelda.gmcp.Room.Info.deep.a.b.c", "-3"},
  };
  for (const auto& c : cases) {
    // Only the echo of this case may be left for ElementsAre to compare.
    services.echoes.clear();
    ASSERT_TRUE(host.Run("read.lua", std::string("kelda.echo(tostring(") + c.expression + "))")) << c.expression;
    EXPECT_THAT(services.EchoTexts(), ElementsAre(c.shown)) << c.expression;
  }
}

TEST_F(ScriptEventsTest, KeldaGmcpKeepsTheLastMessageOfEachPackage) {
  Run(R"(kelda.on("gmcp.core.ping", function(data) kelda.echo("ping " .. tostring(data)) end))");
  host.ReceiveGmcp("Char.Vitals", Json(R"({"hp": 1})"));
  host.ReceiveGmcp("Char.Vitals", Json(R"({"hp": 2})"));
  host.ReceiveGmcp("Char.Status", Json(R"({"level": 9})"));
  // Undefined stands for a message without data. The handler passes it through tostring before
  // joining it, so the call leaves no error for the check at the end to find.
  host.ReceiveGmcp("Core.Ping", QJsonValue(QJsonValue::Undefined));
  // A package that is later a parent, and a name with empty parts.
  host.ReceiveGmcp("Room", Json("7"));
  // Room holds the number 7 by now, which can have no fields. It has to give way to a table before
  // Info can be kept under it.
  host.ReceiveGmcp("Room.Info", Json(R"({"num": 3})"));
  // The empty parts between the dots are dropped, so this one is found at kelda.gmcp.Odd.Name.
  host.ReceiveGmcp("..Odd..Name.", Json(R"("odd")"));
  // The ping handler has echoed by now; only the two lines read back below are compared.
  services.echoes.clear();
  Run(R"(kelda.echo(kelda.gmcp.Char.Vitals.hp .. " " .. kelda.gmcp.Char.Status.level)
         kelda.echo(kelda.gmcp.Room.Info.num .. " " .. kelda.gmcp.Odd.Name))");
  EXPECT_THAT(services.EchoTexts(), ElementsAre("2 9", "3 odd"));
  EXPECT_THAT(services.errors, IsEmpty());
}

// Of the 400 packages sent, 256 are kept and the other 144 are not. Late.News comes after the
// limit is reached, so kelda.gmcp.Late is nil although its handler runs for both messages.
TEST_F(ScriptEventsTest, AGameCannotFillTheScriptsWithPackages) {
  Run(R"(kelda.on("gmcp.late.news", function(data) kelda.echo("handled " .. data) end))");
  for (int i = 0; i < 400; ++i) {
    host.ReceiveGmcp("Junk.P" + std::to_string(i), Json(R"("x")"));
  }
  host.ReceiveGmcp("Late.News", Json(R"("still")"));
  Run(R"(local n = 0 for _ in pairs(kelda.gmcp.Junk) do n = n + 1 end
         kelda.echo(n .. " " .. tostring(kelda.gmcp.Late)))");
  // The handlers still get every message; only the keeping stops.
  host.ReceiveGmcp("Late.News", Json(R"("again")"));
  EXPECT_THAT(services.EchoTexts(), ElementsAre("handled still", "256 nil", "handled again"));
}

// An error neither stops the handlers after it nor takes the failing one away: two prompts give
// two errors and two lines from the second handler.
TEST_F(ScriptEventsTest, AFailingHandlerLeavesTheOthersRunning) {
  Run(R"(kelda.on("prompt", function() error("first fails") end)
         kelda.on("prompt", function(text) kelda.echo("second " .. text) end))");
  host.Prompt(">");
  host.Prompt(">>");
  EXPECT_THAT(services.EchoTexts(), ElementsAre("second >", "second >>"));
  ASSERT_EQ(services.errors.size(), 2u);
  EXPECT_EQ(services.errors[0].text, "events.lua:1: first fails (in the handler of prompt set at events.lua:1)");
}

}  // namespace
}  // namespace kelda
