// Reload: a fresh state, the session told to forget every hook of the old
// one, and the scripts run again in order.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scripting/FakeScriptServices.h"
#include "scripting/ScriptHost.h"

namespace kelda {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::FakeScriptServices;

// The count shows whether a state is fresh: it is 1 after one run of one.lua and would be 2 if the
// old globals lived on. The broken script stands in the middle to show that those after it still
// run, and two.lua reads the count of one.lua, so the scripts share one state.
const std::vector<ScriptSource> kScripts = {
    {"one.lua", R"(count = (count or 0) + 1
                   kelda.trigger("hit", function() kelda.echo("one " .. count) end)
                   kelda.alias("^a$", function() end)
                   kelda.timer(5, function() end, true))"},
    {"broken.lua", "this is not Lua"},
    {"two.lua", R"(kelda.on("prompt", function() kelda.echo("two " .. count) end))"},
};

TEST(ScriptReloadTest, AReloadStartsAFreshStateAndRunsTheScriptsAgain) {
  FakeScriptServices services;
  ScriptHost host(services);
  host.Reload(kScripts);
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0].text, "broken.lua:1: syntax error near 'is'");
  const HookId oldTrigger = services.TriggerFor("hit");
  const HookId oldTimer = services.timers.begin()->first;
  // Neither this global nor this trigger comes from kScripts, so the reload has nothing to make
  // them again with.
  ASSERT_TRUE(host.Run("#lua", "leftover = 1; kelda.trigger('extra', print)"));

  services.errors.clear();
  host.Reload(kScripts);
  EXPECT_EQ(services.errors.size(), 1u);
  // The old state's hooks are gone from the session, and its globals with it.
  EXPECT_EQ(services.triggers.size(), 1u);
  EXPECT_EQ(services.aliases.size(), 1u);
  EXPECT_NE(services.TriggerFor("hit"), oldTrigger);
  EXPECT_EQ(services.TriggerFor("extra"), 0);
  // Triggers and aliases are looked for by being gone, a timer by its running flag.
  EXPECT_FALSE(services.timers[oldTimer].running);
  // The id of a forgotten trigger may still be fired. It must do nothing: the echoes below hold a
  // single "one 1", from the new trigger.
  host.FireTrigger(oldTrigger, "hit", {});
  host.FireTrigger(services.TriggerFor("hit"), "hit", {});
  host.Prompt(">");
  ASSERT_TRUE(host.Run("#lua", "kelda.echo(tostring(leftover))"));
  EXPECT_THAT(services.EchoTexts(), ElementsAre("one 1", "two 1", "nil"));
}

// The reload is asked for while a function of the old state is running. Taking that state down at
// once would pull it from under the call, so the call ends first, in the old state, and only then
// are the scripts run again.
TEST(ScriptReloadTest, AReloadAskedForByAScriptWaitsForItsCallToReturn) {
  FakeScriptServices services;
  ScriptHost host(services);
  services.onCommand = [&](std::string_view command) {
    if (command == "#lua reload") host.Reload(kScripts);
  };
  ASSERT_TRUE(host.Run("ask.lua", R"(kelda.trigger("reload", function(line)
                                       kelda.command("#lua reload")
                                       kelda.echo("still the old state")
                                       line:gag()
                                     end))"));
  // The script gags the line after it has asked for the reload, and that answer still reaches the
  // caller.
  EXPECT_TRUE(host.FireTrigger(services.TriggerFor("reload"), "reload", {}).gag);
  EXPECT_THAT(services.EchoTexts(), ElementsAre("still the old state"));
  // TriggerFor gives 0 when no trigger has the pattern. By the time FireTrigger returns, the old
  // trigger is gone and those of kScripts are set.
  EXPECT_EQ(services.TriggerFor("reload"), 0);
  EXPECT_NE(services.TriggerFor("hit"), 0);
}

TEST(ScriptReloadTest, AResetLeavesNothingOfTheScripts) {
  FakeScriptServices services;
  ScriptHost host(services);
  host.Reload(kScripts);
  host.ReceiveGmcp("Char.Vitals", QJsonValue(1));
  host.Reset();
  EXPECT_THAT(services.triggers, IsEmpty());
  EXPECT_THAT(services.aliases, IsEmpty());
  EXPECT_FALSE(services.timers.begin()->second.running);
  services.echoes.clear();
  // The globals and the kept GMCP messages are gone, but kelda.gmcp itself must still be a table:
  // reading Char from a nil would raise an error and fail the run.
  ASSERT_TRUE(host.Run("#lua", "kelda.echo(tostring(count) .. ' ' .. tostring(kelda.gmcp.Char))"));
  EXPECT_THAT(services.EchoTexts(), ElementsAre("nil nil"));
}

}  // namespace
}  // namespace kelda
