// Every error of a script comes back as text with its script and line, and
// the host goes on; what the session throws goes on to the session.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scripting/FakeScriptServices.h"
#include "scripting/ScriptHost.h"

namespace kelda {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using test::FakeScriptServices;

// A failing source makes Run return false and leaves exactly one error with the services. Its kind
// tells a chunk that did not compile from one that failed while running, and its text is compared
// whole, so a change in the wording or in the place put before it fails here.
TEST(ScriptErrorsTest, ErrorsNameTheScriptAndTheLine) {
  // The line in each text is counted from the start of the source: two line ends before "function
  // f(" put its error at bad.lua:3. The byte code case is handed over as a C string, so it ends at
  // its NUL; the leading ESC byte is enough for Lua to take a chunk as binary and refuse it in
  // mode 't'.
  const struct {
    const char* source;
    ScriptError::Kind kind;
    const char* text;
  } cases[] = {
      {"x = = 1", ScriptError::Kind::Syntax, "bad.lua:1: unexpected symbol near '='"},
      {"\n\nfunction f(", ScriptError::Kind::Syntax, "bad.lua:3: <name> or '...' expected near <eof>"},
      {"local a\na.b = 1", ScriptError::Kind::Runtime, "bad.lua:2: attempt to index a nil value (local 'a')"},
      {"\nerror('in words')", ScriptError::Kind::Runtime, "bad.lua:2: in words"},
      // Errors without a place get the place they were raised at.
      {"error('bare', 0)", ScriptError::Kind::Runtime, "bad.lua:1: bare"},
      {"\nerror({})", ScriptError::Kind::Runtime, "bad.lua:2: (error object is a table value)"},
      {"error(setmetatable({}, {__tostring = function() return 'shown' end}))", ScriptError::Kind::Runtime,
       "bad.lua:1: shown"},
      {"kelda.send()", ScriptError::Kind::Runtime, "bad.lua:1: bad argument #1 to 'send' (string expected, got no value)"},
      // Byte code is never loaded, from the host or from the script.
      {"\x1bLua\x54\x00", ScriptError::Kind::Syntax, "bad.lua: attempt to load a binary chunk (mode is 't')"},
      {"assert(load(string.char(27) .. 'Lua'))", ScriptError::Kind::Runtime,
       "bad.lua:1: attempt to load a binary chunk (mode is 't')"},
  };
  // A new host and new services for each case, so that no error or global of one source is seen by
  // the next.
  for (const auto& c : cases) {
    FakeScriptServices services;
    ScriptHost host(services);
    EXPECT_FALSE(host.Run("bad.lua", c.source)) << c.source;
    // Asserted, not only expected, because the lines below read errors[0].
    ASSERT_EQ(services.errors.size(), 1u) << c.source;
    EXPECT_EQ(services.errors[0].kind, c.kind) << c.source;
    EXPECT_EQ(services.errors[0].text, c.text) << c.source;
  }
}

TEST(ScriptErrorsTest, ARuntimeErrorKeepsItsTraceback) {
  FakeScriptServices services;
  ScriptHost host(services);
  EXPECT_FALSE(host.Run("deep.lua", "local function inner() error('down here') end\n"
                                    "local function outer() inner() end\n"
                                    "outer()"));
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_THAT(services.errors[0].traceback, StartsWith("stack traceback:"));
  EXPECT_THAT(services.errors[0].traceback, HasSubstr("deep.lua:2: in"));
}

// One trigger fails, another runs, then the first runs again with input it can use: an error ends
// only the call it was raised in, and the trigger stays set.
TEST(ScriptErrorsTest, AFailingTriggerKeepsWorkingAndSoDoTheOthers) {
  FakeScriptServices services;
  ScriptHost host(services);
  ASSERT_TRUE(host.Run("coins.lua", R"(kelda.trigger("coins", function(line, c)
                                         kelda.send("count " .. c[1] + 0)
                                       end)
                                       kelda.trigger("tell", function(line) kelda.echo(line.text) end))"));
  const HookId coins = services.TriggerFor("coins");
  // c[1] reads the second element of this list. Here it is "many", which cannot be added to 0; in
  // the last call it is "5". The addition binds tighter than the two dots, so that call sends
  // "count 5".
  host.FireTrigger(coins, "no number", std::vector<std::string_view>{"coins", "many"});
  host.FireTrigger(services.TriggerFor("tell"), "Bob tells you hi", {});
  host.FireTrigger(coins, "5 coins", std::vector<std::string_view>{"coins", "5"});
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_THAT(services.errors[0].text, StartsWith("coins.lua:2: attempt to add a 'string' with a 'number'"));
  EXPECT_THAT(services.errors[0].text, HasSubstr("(in the trigger set at coins.lua:1)"));
  EXPECT_THAT(services.EchoTexts(), ElementsAre("Bob tells you hi"));
  EXPECT_THAT(services.sent, ElementsAre("count 5"));
}

// The session's way of ending the program in tests: an exception that must
// come out of the host whole, with the scripts unwound.
struct ProgramEnds {};

// The exception starts in the services, below a pcall of the script. Were it turned into a Lua
// error, the pcall would swallow it, "never" would be sent and the caller would see no
// ProgramEnds.
TEST(ScriptErrorsTest, WhatTheSessionThrowsGoesOnToItsCaller) {
  FakeScriptServices services;
  ScriptHost host(services);
  services.onCommand = [](std::string_view command) {
    if (command == "#quit") throw ProgramEnds{};
  };
  ASSERT_TRUE(host.Run("quit.lua", R"(kelda.trigger("bye", function()
                                        pcall(kelda.command, "#quit")
                                        kelda.send("never")
                                      end))"));
  EXPECT_THROW(host.FireTrigger(services.TriggerFor("bye"), "bye", {}), ProgramEnds);
  EXPECT_THAT(services.sent, ::testing::IsEmpty());
  // The exception is not an error of the script, so none is reported.
  EXPECT_THAT(services.errors, ::testing::IsEmpty());

  // The same host must still run scripts after the exception has passed through it.
  ASSERT_TRUE(host.Run("after.lua", "kelda.send('after')"));
  EXPECT_THAT(services.sent, ElementsAre("after"));
}

}  // namespace
}  // namespace kelda
