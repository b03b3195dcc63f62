// What a script can reach: the libraries that compute, and nothing of the
// files, programs, environment or the interpreter's insides.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scripting/FakeScriptServices.h"
#include "scripting/ScriptHost.h"

namespace kelda {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using test::FakeScriptServices;

// Gives the Lua type of an expression, or "error" when the probe itself fails. For "os.execute"
// the result "nil" therefore says two things: the table os is there, and it has no such field.
// Were os itself nil, indexing it would give "error". The echoes of earlier probes are dropped
// first, so the one read is of this run.
std::string TypeOf(ScriptHost& host, FakeScriptServices& services, const std::string& expression) {
  services.echoes.clear();
  if (!host.Run("probe.lua", "kelda.echo(type(" + expression + "))")) return "error";
  return services.echoes.empty() ? "" : services.echoes[0].text;
}

TEST(ScriptSandboxTest, OnlyTheSafeLibrariesAreThere) {
  FakeScriptServices services;
  ScriptHost host(services);
  const char* absent[] = {"io", "os.execute", "os.remove", "os.rename", "os.exit", "os.getenv", "os.tmpname",
                          "os.setlocale", "package", "require", "dofile", "loadfile", "warn", "string.dump",
                          "debug.getinfo", "debug.sethook", "debug.getregistry", "debug.setmetatable",
                          "debug.getlocal", "debug.upvaluejoin"};
  for (const char* name : absent) EXPECT_EQ(TypeOf(host, services, name), "nil") << name;
  const char* present[] = {"string.format", "string.gsub", "table.concat", "table.sort", "math.floor",
                           "math.random", "utf8.char", "coroutine.wrap", "os.time", "os.clock", "os.date",
                           "os.difftime", "debug.traceback", "load", "pcall", "setmetatable", "collectgarbage"};
  for (const char* name : present) EXPECT_EQ(TypeOf(host, services, name), "function") << name;
  // No probe may have failed on its way to an answer.
  EXPECT_THAT(services.errors, ::testing::IsEmpty());
}

TEST(ScriptSandboxTest, FinalizersAndTheHostsTypesAreOutOfReach) {
  // Lua runs a __gc with the instruction hook off: no time bound could stop
  // one, so no script object gets one, not even through the host's types.
  FakeScriptServices services;
  ScriptHost host(services);
  // Refused when the metatable is set, so the endless loop in it is never run.
  EXPECT_FALSE(host.Run("gc.lua", "setmetatable({}, {__gc = function() while true do end end})"));
  EXPECT_THAT(services.errors.back().text, HasSubstr("gc.lua:1: setmetatable: scripts may not set __gc"));

  // getmetatable gives the __metatable field of a protected metatable in its place, here false; an
  // object with no metatable would show "nil". The last line shows the result of pcall: changing
  // the metatable of kelda.var raises an error.
  ASSERT_TRUE(host.Run("types.lua", R"(local handle = kelda.timer(1, function() end)
                                       kelda.echo(tostring(getmetatable(handle)))
                                       kelda.echo(tostring(getmetatable(kelda.var)))
                                       kelda.echo(tostring(pcall(setmetatable, kelda.var, {}))))"));
  EXPECT_THAT(services.EchoTexts(), ElementsAre("false", "false", "false"));
}

TEST(ScriptSandboxTest, LoadReadsTextChunksWithTheScriptsGlobals) {
  FakeScriptServices services;
  ScriptHost host(services);
  // The first chunk has only its source given. The second asks for mode "b", which in plain Lua
  // would refuse a text chunk; here the text is loaded all the same, and x is looked up in the
  // table given as the fourth argument.
  ASSERT_TRUE(host.Run("load.lua", R"(local f = load("return 6 * 7") kelda.echo(tostring(f()))
                                      local g = load("return x", "chunk", "b", {x = "own env"}) kelda.echo(g()))"));
  EXPECT_THAT(services.EchoTexts(), ElementsAre("42", "own env"));
}

}  // namespace
}  // namespace kelda
