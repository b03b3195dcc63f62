// A script never holds the window: a call that runs too long is stopped, a
// script that asks for too much memory is refused, calls that call each
// other without end are cut off; and the host goes on afterwards.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "scripting/FakeScriptServices.h"
#include "scripting/ScriptHost.h"

namespace kelda {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using test::FakeScriptServices;
using Clock = std::chrono::steady_clock;

// Well past the bound, for a loaded machine and the sanitizers; a stop that
// did not work would not end at all.
constexpr auto kStoppedWithin = std::chrono::milliseconds(1000);

class ScriptBoundsTest : public ::testing::Test {
 protected:
  // Runs the chunk, which must be stopped for running too long.
  void ExpectStopped(std::string_view name, std::string_view source) {
    services.errors.clear();
    const auto start = Clock::now();
    EXPECT_FALSE(host.Run(name, source)) << source;
    EXPECT_LT(Clock::now() - start, kStoppedWithin) << source;
    ASSERT_EQ(services.errors.size(), 1u) << source;
    EXPECT_EQ(services.errors[0].kind, ScriptError::Kind::Time) << source;
  }
  void ExpectUsable() {
    services.echoes.clear();
    ASSERT_TRUE(host.Run("after.lua", "kelda.echo('still here')"));
    EXPECT_THAT(services.EchoTexts(), ElementsAre("still here"));
  }

  FakeScriptServices services;
  ScriptHost host{services};
};

TEST_F(ScriptBoundsTest, AnEndlessLoopIsStoppedWithItsScriptLineAndTime) {
  ExpectStopped("#lua", "while true do end");
  EXPECT_THAT(services.errors[0].text,
              MatchesRegex("#lua:1: stopped after 1[0-9][0-9] ms \\(a call into the scripts may run 100 ms\\)"));
  ExpectUsable();
}

TEST_F(ScriptBoundsTest, NoWayOfLoopingEscapesTheBound) {
  const char* loops[] = {
      // Catching the stop only stops again.
      "while true do pcall(function() while true do end end) end",
      "while true do pcall(pcall, pcall, function() while true do end end) end",
      "while true do xpcall(function() while true do end end, function() while true do end end) end",
      // Another thread of the script is bounded as well.
      "coroutine.wrap(function() while true do end end)()",
      "local co = coroutine.create(function() while true do end end) while true do coroutine.resume(co) end",
      // Library functions that call back into the script.
      "table.sort({3, 2, 1}, function(a, b) while true do end end)",
      "string.gsub('abc', '.', function() while true do end end)",
      // Close handlers of to-be-closed variables, wherever the stop finds
      // them.
      "local x <close> = setmetatable({}, {__close = function() while true do end end}) while true do end",
      "coroutine.wrap(function() local x <close> = setmetatable({}, {__close = function() while true do end end})\n"
      "  while true do end end)()",
      "local co = coroutine.create(function()\n"
      "  local x <close> = setmetatable({}, {__close = function() while true do end end}) while true do end end)\n"
      "coroutine.resume(co) coroutine.close(co) while true do end",
  };
  for (const char* loop : loops) {
    ExpectStopped("loop.lua", loop);
    ExpectUsable();
  }
}

TEST_F(ScriptBoundsTest, AStoppedTriggerIsSwitchedOffAndTheOthersGoOn) {
  ASSERT_TRUE(host.Run("hooks.lua", R"(kelda.trigger("hang", function()
                                         while true do end
                                       end)
                                       kelda.trigger("fine", function(line) kelda.echo(line.text) end))"));
  const HookId hang = services.TriggerFor("hang");
  const auto start = Clock::now();
  EXPECT_EQ(host.FireTrigger(hang, "hang", {}).gag, false);
  EXPECT_LT(Clock::now() - start, kStoppedWithin);
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_THAT(services.errors[0].text,
              MatchesRegex("hooks\\.lua:2: stopped after [0-9]+ ms .*; it is off now "
                           "\\(in the trigger set at hooks\\.lua:1\\)"));
  EXPECT_THAT(services.disabled, ElementsAre(hang));

  // Off, it costs nothing more; the other trigger still works.
  host.FireTrigger(hang, "hang", {});
  host.FireTrigger(services.TriggerFor("fine"), "fine line", {});
  EXPECT_EQ(services.errors.size(), 1u);
  EXPECT_THAT(services.EchoTexts(), ElementsAre("fine line"));
}

TEST_F(ScriptBoundsTest, EachCallHasABoundOfItsOwn) {
  // Three calls of 60 ms each: none is stopped, though together they run
  // longer than one bound.
  ASSERT_TRUE(host.Run("slow.lua", R"(kelda.on("prompt", function()
                                        local t = os.clock() while os.clock() - t < 0.06 do end
                                      end))"));
  for (int i = 0; i < 3; ++i) host.Prompt(">");
  EXPECT_THAT(services.errors, ::testing::IsEmpty());
}

TEST_F(ScriptBoundsTest, AMemoryHogIsRefusedAtItsLine) {
  FakeScriptServices small;
  // Time enough that the memory bound, not the time bound, stops a hog on a
  // loaded machine under the sanitizers.
  const ScriptLimits limits{.memoryBytes = std::size_t{8} << 20, .timePerCall = std::chrono::seconds(10)};
  ScriptHost host(small, limits);
  const struct {
    const char* source;
    const char* text;
  } hogs[] = {
      {"local t = {}\nwhile true do t[#t + 1] = string.rep('x', 1000) .. #t end",
       "hog.lua:2: not enough memory (scripts may hold 8 MB)"},
      // Caught, the refusal comes again; the memory is never given.
      {"local t\nwhile true do pcall(function() t = {t, 1, 2, 3, 4} end) end",
       "hog.lua:2: not enough memory (scripts may hold 8 MB)"},
      // One request past the bound is refused at once.
      {"local s = string.rep('x', 100 * 1024 * 1024)", "hog.lua: not enough memory (scripts may hold 8 MB)"},
  };
  for (const auto& hog : hogs) {
    small.errors.clear();
    EXPECT_FALSE(host.Run("hog.lua", hog.source)) << hog.source;
    ASSERT_EQ(small.errors.size(), 1u) << hog.source;
    EXPECT_EQ(small.errors[0].kind, ScriptError::Kind::Memory) << hog.source;
    EXPECT_EQ(small.errors[0].text, hog.text);
    EXPECT_LE(host.MemoryInUse(), limits.memoryBytes);

    small.echoes.clear();
    ASSERT_TRUE(host.Run("after.lua", "collectgarbage() kelda.echo('room again')"));
    EXPECT_THAT(small.EchoTexts(), ElementsAre("room again"));
    EXPECT_LT(host.MemoryInUse(), limits.memoryBytes / 2);
  }
}

TEST_F(ScriptBoundsTest, MemoryRunningOutInAHookNamesTheHook) {
  FakeScriptServices small;
  ScriptHost host(small, ScriptLimits{.memoryBytes = std::size_t{4} << 20});
  ASSERT_TRUE(host.Run("keep.lua", R"(store = nil
                                      kelda.trigger("x", function(line)
                                        for i = 1, 1e7 do store = {store, line.text .. i} end
                                      end))"));
  host.FireTrigger(small.TriggerFor("x"), "a line", {});
  ASSERT_EQ(small.errors.size(), 1u);
  EXPECT_EQ(small.errors[0].text,
            "keep.lua:3: not enough memory (scripts may hold 4 MB) (in the trigger set at keep.lua:2)");
}

TEST_F(ScriptBoundsTest, CallsThatCallEachOtherAreCutOff) {
  // An alias whose command runs the alias again, as the dispatcher would.
  ASSERT_TRUE(host.Run("loop.lua", R"(kelda.alias("^again$", function(command) kelda.command("again") end))"));
  const HookId alias = services.AliasFor("^again$");
  int depth = 0;
  services.onCommand = [&](std::string_view command) {
    ++depth;
    if (command == "again") host.FireAlias(alias, command, {});
  };
  EXPECT_TRUE(host.FireAlias(alias, "again", {}));
  EXPECT_EQ(depth, 16);
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_THAT(services.errors[0].text, HasSubstr("loop.lua:1: scripts called each other 16 deep, the most they may"));
  ExpectUsable();
}

TEST_F(ScriptBoundsTest, ALoopInANestedCallStopsTheWholeCallOnce) {
  ASSERT_TRUE(host.Run("nest.lua", R"(kelda.alias("^spin$", function() while true do end end)
                                      kelda.trigger("x", function() kelda.command("spin"); kelda.send("never") end))"));
  const HookId spin = services.AliasFor("^spin$");
  services.onCommand = [&](std::string_view command) { host.FireAlias(spin, command, {}); };
  const auto start = Clock::now();
  host.FireTrigger(services.TriggerFor("x"), "x", {});
  EXPECT_LT(Clock::now() - start, kStoppedWithin);
  EXPECT_THAT(services.sent, ::testing::IsEmpty());
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_THAT(services.errors[0].text, HasSubstr("nest.lua:1: stopped after"));
  EXPECT_THAT(services.errors[0].text, HasSubstr("(in the alias set at nest.lua:1)"));
  // The alias whose code ran away is off; the trigger that called it is not.
  EXPECT_THAT(services.disabled, ElementsAre(spin));
  ExpectUsable();
}

}  // namespace
}  // namespace kelda
