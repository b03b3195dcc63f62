// Lua's pattern functions, bounded in time: the same results and errors as
// Lua 5.4's own (the expected lines are what Lua's string library gives for
// the same cases), and stopped when a match runs past the bound.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "scripting/FakeScriptServices.h"
#include "scripting/ScriptHost.h"

namespace kelda {
namespace {

using test::FakeScriptServices;

// Runs Lua source through a ScriptHost and reads back what reached the fake session. The first
// test runs this one chunk, which prints a line for each case, and compares the echoed lines with
// a list in the same order. The second gives four library functions a match that would backtrack
// for too long and checks the one error each leaves. In the chunk, try turns a raised error into
// text beginning with ERR:, so a case meant to fail does not stop those after it.
constexpr const char* kCases = R"lua(
local function show(...)
  local n = select("#", ...)
  local t = {}
  for i = 1, n do t[i] = tostring((select(i, ...))) end
  return table.concat(t, "|")
end
local function try(f, ...) local r = table.pack(pcall(f, ...)) if not r[1] then return "ERR:" .. tostring(r[2]) end return show(table.unpack(r, 2, r.n)) end
local function all(s, p, i) local out = {} for a, b in string.gmatch(s, p, i) do out[#out+1] = show(a, b) end return table.concat(out, ",") end
cases = {
 {"find plain", function() return try(string.find, "a.b.c", ".b", 1, true) end},
 {"find nospecials", function() return try(string.find, "hello world", "o w") end},
 {"find pattern", function() return try(string.find, "hello world", "o%s*w") end},
 {"find captures", function() return try(string.find, "key = value", "(%w+)%s*=%s*(%w+)") end},
 {"find init", function() return try(string.find, "abcabc", "b", 3) end},
 {"find negative init", function() return try(string.find, "abcabc", "b", -2) end},
 {"find init past end", function() return try(string.find, "abc", "", 10) end},
 {"find empty at end", function() return try(string.find, "abc", "", 4) end},
 {"find anchored", function() return try(string.find, "abcabc", "^b") end},
 {"find dollar", function() return try(string.find, "abc$", "c%$$") end},
 {"match whole", function() return try(string.match, "You find 42 coins.", "^You find (%d+) coins") end},
 {"match position", function() return try(string.match, "hello", "()ll()") end},
 {"match dollar middle", function() return try(string.match, "a$b", "a$b") end},
 {"match balance", function() return try(string.match, "f(a(b)c) d", "%b()") end},
 {"match frontier", function() return try(string.match, "THE (quick) fox", "%f[%a]%a+") end},
 {"match frontier end", function() return try(string.find, "abc", "%f[%z]") end},
 {"match backref", function() return try(string.match, [[say "hi" and 'x']], "([\"'])(.-)%1") end},
 {"match classes", function() return try(string.match, "aZ9 _!\t\1~", "(%l)(%u)(%d)(%s)(%w*)(%p)(%c)(%c)(%g)") end},
 {"match complements", function() return try(string.match, "abc123   xyz", "%D+(%S+)%A") end},
 {"match set", function() return try(string.match, "x-y]z^", "[%]%-^]+") end},
 {"match set range", function() return try(string.match, "hello WORLD 42", "[A-Z]+ [0-9]+") end},
 {"match set negated", function() return try(string.match, "abc,def", "[^,]+$") end},
 {"match question", function() return try(string.match, "color colour", "colou?r colou?r") end},
 {"match plus minus", function() return try(string.match, "<a><b>", "<(.-)>") , try(string.match, "<a><b>", "<(.+)>") end},
 {"match star empty", function() return try(string.match, "abc", "x*") end},
 {"match nested captures", function() return try(string.match, "2027-01-04", "((%d+)-(%d+))-(%d+)") end},
 {"match no match", function() return try(string.match, "abc", "d") end},
 {"match hex", function() return try(string.match, "0x1F", "0x(%x+)") end},
 {"gmatch words", function() return all("one two  three", "%a+") end},
 {"gmatch pairs", function() return all("a=1, b=2", "(%w+)=(%w+)") end},
 {"gmatch empty", function() return all("abc", "x*") end},
 {"gmatch anchor literal", function() return all("^a^b", "^%a") end},
 {"gmatch init", function() return all("a1b2c3", "%d", 4) end},
 {"gsub string", function() return try(string.gsub, "hello world", "o", "0") end},
 {"gsub captures", function() return try(string.gsub, "hello world", "(%w+) (%w+)", "%2 %1 %0 %%") end},
 {"gsub max", function() return try(string.gsub, "aaaa", "a", "b", 2) end},
 {"gsub anchored", function() return try(string.gsub, "aaa", "^a", "b") end},
 {"gsub table", function() return try(string.gsub, "$x and $y", "%$(%w+)", {x = "1", y = false}) end},
 {"gsub function", function() return try(string.gsub, "1 2 3", "%d", function(d) return d * 2 end) end},
 {"gsub function nil", function() return try(string.gsub, "abc", "%w", function() end) end},
 {"gsub empty pattern", function() return try(string.gsub, "abc", "", "-") end},
 {"gsub position capture", function() return try(string.gsub, "abc", "()", "%1") end},
 {"gsub number replacement", function() return try(string.gsub, "abc", "b", 7) end},
 {"gsub NUL bytes", function() return try(string.gsub, "a\0b\0c", "%z", "0") end},
 {"err ends with percent", function() return try(string.find, "a", "a%") end},
 {"err missing bracket", function() return try(string.find, "a", "[a") end},
 {"err bad capture index", function() return try(string.find, "a", "(a)%2") end},
 {"err unfinished capture", function() return try(string.find, "a", "(a") end},
 {"err invalid capture", function() return try(string.find, "a", "a)") end},
 {"err replacement", function() return try(string.gsub, "a", "a", "%x") end},
 {"err replacement value", function() return try(string.gsub, "a", "a", function() return {} end) end},
 {"err balance args", function() return try(string.find, "a", "%b") end},
 {"err frontier", function() return try(string.find, "a", "%fa") end},
 {"err gsub arg", function() return try(string.gsub, "a", "a", true) end},
 {"err too complex", function() return try(string.find, ("a"):rep(300), ("a?"):rep(300) .. ("a"):rep(300)) end},
 {"method call", function() return ("Room 12"):match("%d+") end},
}
for _, c in ipairs(cases) do print(c[1] .. " = " .. select(2, pcall(c[2]))) end
)lua";

// Cases and expected lines are paired by position, so a case added to the chunk needs its line at
// the same place in the list. The concatenation in the chunk's last loop keeps one value of each
// case: "match plus minus" returns a and a><b, and prints a.
TEST(LuaPatternsTest, PatternsMatchAsLuasOwnDo) {
  // A bar parts the values of one result, a comma the matches of gmatch; its loop takes two
  // values, so a pattern with one capture shows nil as the second. An empty match ends one before
  // it starts: init 4 in "abc" is just past the end and gives 4|3, init 10 lies beyond that and
  // gives nil. The pattern "a)" gives nil and no error, since ")" alone is not special to find,
  // which then searches for plain text. A false or nil replacement keeps the text but counts the
  // match, as in "1 and $y|2".
  const std::vector<std::string> expected = {
      "find plain = 2|3",
      "find nospecials = 5|7",
      "find pattern = 5|7",
      "find captures = 1|11|key|value",
      "find init = 5|5",
      "find negative init = 5|5",
      "find init past end = nil",
      "find empty at end = 4|3",
      "find anchored = nil",
      "find dollar = 3|4",
      "match whole = 42",
      "match position = 3|5",
      "match dollar middle = a$b",
      "match balance = (a(b)c)",
      "match frontier = THE",
      "match frontier end = 4|3",
      "match backref = \"|hi",
      "match classes = nil",
      "match complements = 123",
      "match set = -",
      "match set range = WORLD 42",
      "match set negated = def",
      "match question = color colour",
      "match plus minus = a",
      "match star empty = ",
      "match nested captures = 2027-01|2027|01|04",
      "match no match = nil",
      "match hex = 1F",
      "gmatch words = one|nil,two|nil,three|nil",
      "gmatch pairs = a|1,b|2",
      "gmatch empty = |nil,|nil,|nil,|nil",
      "gmatch anchor literal = ^a|nil,^b|nil",
      "gmatch init = 2|nil,3|nil",
      "gsub string = hell0 w0rld|2",
      "gsub captures = world hello hello world %|1",
      "gsub max = bbaa|2",
      "gsub anchored = baa|1",
      "gsub table = 1 and $y|2",
      "gsub function = 2 4 6|3",
      "gsub function nil = abc|3",
      "gsub empty pattern = -a-b-c-|4",
      "gsub position capture = 1a2b3c4|4",
      "gsub number replacement = a7c|1",
      "gsub NUL bytes = a0b0c|2",
      "err ends with percent = ERR:malformed pattern (ends with '%')",
      "err missing bracket = ERR:malformed pattern (missing ']')",
      "err bad capture index = ERR:invalid capture index %2",
      "err unfinished capture = ERR:unfinished capture",
      "err invalid capture = nil",
      "err replacement = ERR:invalid use of '%' in replacement string",
      "err replacement value = ERR:invalid replacement value (a table)",
      "err balance args = ERR:malformed pattern (missing arguments to '%b')",
      "err frontier = ERR:missing '[' after '%f' in pattern",
      "err gsub arg = ERR:bad argument #3 to '?' (string/function/table expected, got boolean)",
      "err too complex = ERR:pattern too complex",
      "method call = 12",
  };
  FakeScriptServices services;
  ScriptHost host(services);
  // Errors raised by the cases are caught inside the chunk, so false here means that the chunk
  // itself did not compile or did not run to its end.
  ASSERT_TRUE(host.Run("cases.lua", kCases)) << ::testing::PrintToString(services.ErrorTexts());
  EXPECT_EQ(services.EchoTexts(), expected);
}

// With 4096 x and no y, each start tries each later x as the middle one and each end after it:
// about 4096^3 / 6, or 11 thousand million steps, before the match could fail. They all fall
// inside one library call, where no Lua instruction runs, so a check made only between
// instructions would never get its turn.
TEST(LuaPatternsTest, AMatchThatBacktracksWithoutEndIsStopped) {
  // gmatch only makes an iterator, so its source needs the for loop to begin matching; the other
  // three match as soon as they are called.
  const char* slow[] = {
      "local s = ('x'):rep(4096) return s:find('(.-)x(.-)y')",
      "local s = ('x'):rep(4096) return s:match('(.-)x(.-)y')",
      "local s = ('x'):rep(4096) for a in s:gmatch('(.-)x(.-)y') do end",
      "local s = ('x'):rep(4096) return s:gsub('(.-)x(.-)y', '')",
  };
  for (const char* source : slow) {
    FakeScriptServices services;
    ScriptHost host(services);
    // Taken after the host is built, so that only the run is measured.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(host.Run("slow.lua", source)) << source;
    // The ceiling leaves room for a slow machine, yet is far below what the full match would need.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000)) << source;
    // Ends the test before errors[0] is read from an empty vector, and catches a stop that is
    // reported twice.
    ASSERT_EQ(services.errors.size(), 1u) << source;
    // Run also returns false for an ordinary Lua error, such as a malformed pattern; the kind
    // tells a stop from those.
    EXPECT_EQ(services.errors[0].kind, ScriptError::Kind::Time) << source;
    // The milliseconds differ from run to run, so only the text before them is compared.
    EXPECT_THAT(services.errors[0].text, ::testing::StartsWith("slow.lua:1: stopped after")) << source;
  }
}

}  // namespace
}  // namespace kelda
