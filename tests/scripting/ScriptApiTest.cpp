// The `kelda` table through a recording session: what each function asks of
// the session, what the host hands to the scripts, and what it refuses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripting/ScriptHost.h"
#include "scripting/FakeScriptServices.h"

namespace kelda {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using test::FakeScriptServices;

// Drives a ScriptHost from both sides. A test runs a chunk, whose kelda calls land in the records
// of the fake session; it then looks up the id of the hook that was made and fires it on the host,
// as a session would when a line, a command or a timer comes due. The fake matches no text and
// keeps no time, so the tests supply lines, captures and firings by hand. Lua globals last from
// one Run to the next within a test, which is how a later chunk reaches a handle or a counter set
// by an earlier one.
class ScriptApiTest : public ::testing::Test {
 protected:
  // The ASSERT leaves only this helper, so the calling test goes on after a chunk that failed.
  // Expected messages rely on the chunk name api.lua.
  void Run(std::string_view source) {
    ASSERT_TRUE(host.Run("api.lua", source)) << ::testing::PrintToString(services.ErrorTexts());
  }
  // What the script shows of an expression, through kelda.echo.
  std::string Shown(std::string_view expression) {
    // Earlier echoes are lost here, so a test must check those before it calls Shown.
    services.echoes.clear();
    Run("kelda.echo(tostring(" + std::string(expression) + "))");
    // Empty text means that the chunk failed before its echo; a nil value shows as "nil".
    return services.echoes.empty() ? "" : services.echoes.back().text;
  }
  // Captures go by index as in Lua: 0 is the whole match, 1 the first group. Where two triggers
  // share a pattern, the one with the lower id is fired.
  LineVerdict Fire(std::string_view pattern, std::string_view line, std::vector<std::string_view> captures) {
    const HookId id = services.TriggerFor(pattern);
    EXPECT_NE(id, 0) << pattern;
    return host.FireTrigger(id, line, captures);
  }

  // Declared before host, so that it is built first and destroyed last.
  FakeScriptServices services;
  ScriptHost host{services};
};

TEST_F(ScriptApiTest, ATriggerGetsItsLineAndCapturesAsText) {
  Run(R"(kelda.trigger([[/^You find (\d+) coins/]], function(line, c)
           kelda.send("say lua " .. c[1])
           kelda.echo(line.text .. "|" .. c[0] .. "|" .. type(c[1]))
         end))");
  EXPECT_THAT(services.triggers, ElementsAre(::testing::Pair(::testing::_, R"(/^You find (\d+) coins/)")));

  // The whole match lacks the full stop of the line, so the echo shows that line.text and c[0] are
  // not the same value.
  Fire(R"(/^You find (\d+) coins/)", "You find 7 coins.", {"You find 7 coins", "7"});
  EXPECT_THAT(services.sent, ElementsAre("say lua 7"));
  EXPECT_THAT(services.EchoTexts(), ElementsAre("You find 7 coins.|You find 7 coins|string"));
}

TEST_F(ScriptApiTest, GameTextStaysText) {
  // Code in a line, and bytes that are not UTF-8, come to the script as
  // they were sent and run nothing.
  Run(R"(kelda.trigger("x", function(line, c) kelda.echo(line.text); kelda.echo(c[1]) end))");
  const std::string line = "kelda.send('boo') \xff\xfe";
  // The length keeps the NUL and what follows; without it the string would end after "a". The "]]"
  // would close a Lua long string if the text were ever pasted into source.
  const std::string capture("a\0b]]", 5);
  Fire("x", line, {"x", capture});
  EXPECT_THAT(services.sent, IsEmpty());
  EXPECT_THAT(services.EchoTexts(), ElementsAre(line, capture));
}

TEST_F(ScriptApiTest, ALineIsGaggedAndHighlightedOnlyWhileItsTriggerRuns) {
  // Each trigger stands on its own line of the chunk, which is why the error of "bad" names
  // api.lua:4. "both" stores its line in a global for the checks at the end.
  Run(R"(kelda.trigger("spam", function(line) line:gag() end)
         kelda.trigger("tell", function(line) line:highlight("#00ff80") end)
         kelda.trigger("both", function(line) line:highlight("red"); line:gag(); kept = line end)
         kelda.trigger("bad", function(line) line:highlight("mauve") end))");

  EXPECT_TRUE(Fire("spam", "noisy spam", {"spam"}).gag);
  const LineVerdict tell = Fire("tell", "Bob tells you", {"tell"});
  EXPECT_FALSE(tell.gag);
  EXPECT_EQ(tell.highlight, Colour{0x00FF80});
  const LineVerdict both = Fire("both", "both", {"both"});
  EXPECT_TRUE(both.gag);
  EXPECT_EQ(both.highlight, Colour{0xFF0000});
  EXPECT_THAT(services.errors, IsEmpty());

  const LineVerdict bad = Fire("bad", "bad", {"bad"});
  EXPECT_FALSE(bad.highlight);
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_THAT(services.errors[0].text, HasSubstr("api.lua:4: line:highlight: no colour is named \"mauve\""));

  // A line kept past its call is there to read, but no longer to change.
  EXPECT_EQ(Shown("kept.text"), "both");
  // Calls the host directly, because the Run helper demands success.
  EXPECT_FALSE(host.Run("late.lua", "kept:gag()"));
  EXPECT_THAT(services.errors.back().text, HasSubstr("late.lua:1: line:gag(): the line is shown already"));
}

TEST_F(ScriptApiTest, HandlesRemoveDisableAndEnableWhatTheyMade) {
  // Each hook adds its own power of ten, so the total tells who ran: 211 is two timer firings, one
  // alias and one trigger.
  Run(R"(hits = 0
         t = kelda.trigger("hit", function() hits = hits + 1 end)
         a = kelda.alias("^go$", function() hits = hits + 10 end)
         r = kelda.timer(2.5, function() hits = hits + 100 end, true))");
  const HookId trigger = services.TriggerFor("hit");
  const HookId alias = services.AliasFor("^go$");
  ASSERT_EQ(services.timers.size(), 1u);
  const HookId timer = services.timers.begin()->first;
  EXPECT_EQ(services.timers[timer].interval, std::chrono::milliseconds(2500));
  EXPECT_TRUE(services.timers[timer].repeat);

  Run("t:disable(); a:disable(); r:disable()");
  EXPECT_EQ(services.disabled, (std::set<HookId>{trigger, alias}));
  EXPECT_FALSE(services.timers[timer].running);
  // The fake does not hold back a hook that is switched off, so it is the host that must ignore
  // these calls.
  host.FireTrigger(trigger, "hit", {});
  EXPECT_FALSE(host.FireAlias(alias, "go", {}));
  host.FireTimer(timer);
  EXPECT_EQ(Shown("hits"), "0");

  Run("t:enable(); a:enable(); r:enable()");
  EXPECT_THAT(services.disabled, IsEmpty());
  EXPECT_TRUE(services.timers[timer].running);
  host.FireTrigger(trigger, "hit", {});
  EXPECT_TRUE(host.FireAlias(alias, "go", {}));
  host.FireTimer(timer);
  host.FireTimer(timer);
  EXPECT_EQ(Shown("hits"), "211");

  // The second t:remove() must pass without an error, since Run expects the chunk to succeed.
  Run("t:remove(); a:remove(); r:remove(); t:remove()");
  EXPECT_THAT(services.triggers, IsEmpty());
  EXPECT_THAT(services.aliases, IsEmpty());
  EXPECT_FALSE(services.timers[timer].running);
  host.FireTrigger(trigger, "hit", {});
  EXPECT_FALSE(host.FireAlias(alias, "go", {}));
  host.FireTimer(timer);
  EXPECT_EQ(Shown("hits"), "211");
  // A handle still prints its id after its hook is gone.
  EXPECT_EQ(Shown("t"), "kelda hook " + std::to_string(trigger));
}

TEST_F(ScriptApiTest, AHookMayRemoveItselfWhileItRuns) {
  // The error comes after the removal, so its message needs the place where the trigger was set
  // although the trigger no longer exists.
  Run(R"(once = kelda.trigger("once", function(line)
           kelda.echo("fired " .. line.text); once:remove(); error("and fails")
         end))");
  const HookId id = services.TriggerFor("once");
  host.FireTrigger(id, "first", {});
  host.FireTrigger(id, "second", {});
  EXPECT_THAT(services.EchoTexts(), ElementsAre("fired first"));
  EXPECT_THAT(services.triggers, IsEmpty());
  EXPECT_THAT(services.ErrorTexts(), ElementsAre("api.lua:2: and fails (in the trigger set at api.lua:1)"));
}

TEST_F(ScriptApiTest, APatternThatDoesNotCompileIsRefusedWithTheReason) {
  // Called by pcall and not by a line of script, the refusal carries no file and line. The "(" is
  // the second character, hence column 2.
  Run(R"(ok, why = pcall(kelda.trigger, "/(oops/", function() end)
         kelda.echo(tostring(ok) .. " " .. why))");
  EXPECT_THAT(services.EchoTexts(), ElementsAre("false kelda.trigger: missing closing parenthesis at column 2"));
  EXPECT_THAT(services.triggers, IsEmpty());

  EXPECT_FALSE(host.Run("bad.lua", "\nkelda.alias('(', function() end)"));
  EXPECT_THAT(services.errors.back().text, HasSubstr("bad.lua:2: kelda.alias: missing closing parenthesis"));
}

TEST_F(ScriptApiTest, AnAliasGetsTheCommandButNeverASecret) {
  Run(R"(kelda.alias("^k (.*)$", function(command, c) kelda.send("kill " .. c[1]); kelda.echo(command) end))");
  const HookId alias = services.AliasFor("^k (.*)$");
  EXPECT_TRUE(host.FireAlias(alias, "k orc", std::vector<std::string_view>{"k orc", "orc"}));
  EXPECT_THAT(services.sent, ElementsAre("kill orc"));
  EXPECT_THAT(services.EchoTexts(), ElementsAre("k orc"));

  // Typing while the game hides the echo (a password) never reaches a
  // script: the command goes on as typed.
  services.secretTyping = true;
  // False tells the caller that no alias took the command.
  EXPECT_FALSE(host.FireAlias(alias, "k hunter2", std::vector<std::string_view>{"k hunter2", "hunter2"}));
  EXPECT_THAT(services.sent, ElementsAre("kill orc"));
}

TEST_F(ScriptApiTest, AOneShotTimerIsForgottenOnceItFired) {
  Run(R"(kelda.timer(0, function() kelda.send("now") end))");
  ASSERT_EQ(services.timers.size(), 1u);
  const HookId id = services.timers.begin()->first;
  EXPECT_EQ(services.timers[id].interval, std::chrono::milliseconds(0));
  EXPECT_FALSE(services.timers[id].repeat);
  host.FireTimer(id);
  host.FireTimer(id);
  EXPECT_THAT(services.sent, ElementsAre("now"));
  // The fake clears running only in StopTimer, so the host must have asked the session to stop the
  // timer.
  EXPECT_FALSE(services.timers[id].running);
}

TEST_F(ScriptApiTest, TimersOutsideTheirRangeAreRefused) {
  // 604800 seconds are seven days. 0/0 is NaN, for which both "below 0" and "above 604800" are
  // false, so a range check built from those two alone would let it through.
  const struct {
    const char* call;
    const char* reason;
  } cases[] = {
      {"kelda.timer(-1, f)", "a timer waits from 0 to 604800 seconds"},
      {"kelda.timer(0/0, f)", "a timer waits from 0 to 604800 seconds"},
      {"kelda.timer(1e9, f)", "a timer waits from 0 to 604800 seconds"},
      {"kelda.timer(0.05, f, true)", "a repeating timer waits at least 0.1 seconds"},
      {"kelda.timer(1)", "bad argument #2 to 'timer' (function expected, got no value)"},
  };
  for (const auto& c : cases) {
    // Each case counts its own single error.
    services.errors.clear();
    EXPECT_FALSE(host.Run("timer.lua", std::string("f = function() end; ") + c.call)) << c.call;
    ASSERT_EQ(services.errors.size(), 1u) << c.call;
    EXPECT_THAT(services.errors[0].text, HasSubstr(c.reason)) << c.call;
  }
  EXPECT_THAT(services.timers, IsEmpty());
}

TEST_F(ScriptApiTest, VariablesAreReadAndWrittenThroughTheSession) {
  services.variables["target"] = "orc";
  // Variables come back as text: count is stored as "3", Lua's arithmetic turns it into a number,
  // and 4 is stored as "4". Assigning nil erases the variable.
  Run(R"(kelda.echo(kelda.var.target)
         kelda.echo(tostring(kelda.var.missing))
         kelda.var.count = 3
         kelda.var.count = kelda.var.count + 1
         kelda.var["with space"] = "a b"
         kelda.var.target = nil)");
  EXPECT_THAT(services.EchoTexts(), ElementsAre("orc", "nil"));
  EXPECT_EQ(services.variables, (std::map<std::string, std::string>{{"count", "4"}, {"with space", "a b"}}));

  EXPECT_FALSE(host.Run("var.lua", "kelda.var['a=b'] = 1"));
  EXPECT_THAT(services.errors.back().text, HasSubstr("var.lua:1: kelda.var: a variable's name holds no \"=\""));
  // This refusal comes from the host, as SetVariable takes only text or nothing; the one for "="
  // is the session's own reason.
  EXPECT_FALSE(host.Run("var.lua", "kelda.var.t = {}"));
  EXPECT_THAT(services.errors.back().text, HasSubstr("kelda.var.t: a variable holds text or a number, not a table"));
}

TEST_F(ScriptApiTest, GaugesEchoesAndPrintGoToTheSession) {
  Run(R"(kelda.gauge("HP", 40, 120)
         kelda.gauge("MP", 7.5)
         kelda.echo("plain")
         kelda.echo("warm", "yellow")
         print("a", 1, nil, true))");
  EXPECT_EQ(services.gauges["HP"].value, 40);
  EXPECT_EQ(services.gauges["HP"].maximum, 120);
  EXPECT_EQ(services.gauges["MP"].value, 7.5);
  EXPECT_FALSE(services.gauges["MP"].maximum);
  // print joins its values with tabs into one echo without a colour, and a nil among them is kept.
  EXPECT_THAT(services.echoes, ElementsAre(FakeScriptServices::Echoed{"plain", std::nullopt},
                                           FakeScriptServices::Echoed{"warm", Colour{0xFFFF00}},
                                           FakeScriptServices::Echoed{"a\t1\tnil\ttrue", std::nullopt}));

  EXPECT_FALSE(host.Run("gauge.lua", "kelda.gauge('XP', 1)"));
  EXPECT_THAT(services.errors.back().text, HasSubstr("gauge.lua:1: kelda.gauge: there is no gauge \"XP\""));
  EXPECT_FALSE(host.Run("echo.lua", "kelda.echo('x', 'mauve')"));
  EXPECT_THAT(services.errors.back().text, HasSubstr("echo.lua:1: kelda.echo: no colour is named \"mauve\""));
}

TEST_F(ScriptApiTest, SendGoesOutAsTypedAndCommandThroughTheDispatcher) {
  Run(R"(kelda.send("say a;b #x"); kelda.command("north;#echo hi"))");
  // The semicolon and "#" pass through both calls unsplit; the host leaves their meaning to the
  // session.
  EXPECT_THAT(services.sent, ElementsAre("say a;b #x"));
  EXPECT_THAT(services.commands, ElementsAre("north;#echo hi"));
}

TEST_F(ScriptApiTest, ScriptsCannotMakeHooksWithoutEnd) {
  FakeScriptServices few;
  // A host of its own with a low limit; the limits not named keep their defaults.
  ScriptHost small(few, ScriptLimits{.hooks = 3});
  EXPECT_FALSE(small.Run("many.lua", "for i = 1, 10 do kelda.timer(1, function() end) end"));
  // The fourth call raises an error that ends the loop, while the three timers made before it
  // stay.
  EXPECT_EQ(few.timers.size(), 3u);
  ASSERT_EQ(few.errors.size(), 1u);
  EXPECT_THAT(few.errors[0].text, HasSubstr("many.lua:1: kelda.timer: scripts have 3 triggers, aliases, timers"));
}

}  // namespace
}  // namespace kelda
