// Backslashes of patterns in Lua strings: kept where Lua would refuse them,
// everything Lua reads left as it is.

#include <gtest/gtest.h>

#include "scripting/PatternEscapes.h"

namespace kelda {
namespace {

TEST(PatternEscapes, OnlyWhatLuaWouldRefuseChanges) {
  const struct {
    const char* source;
    const char* read;
  } cases[] = {
      {R"(t("/^You find (\d+) coins/"))", R"(t("/^You find (\\d+) coins/"))"},
      {R"(t('\w+\s\S'))", R"(t('\\w+\\s\\S'))"},
      // Lua's own escapes, and what is already doubled, stay.
      {R"(s = "a\tb\n\\d\"\65\x41\u{41}")", R"(s = "a\tb\n\\d\"\65\x41\u{41}")"},
      // Long strings and comments are Lua's as they stand.
      {R"(s = [[\d]] -- "\d")", R"(s = [[\d]] -- "\d")"},
      {"--[==[ \"\\d\" ]==] s = '\\d'", "--[==[ \"\\d\" ]==] s = '\\\\d'"},
      // A quote of the other kind inside a string, and a string that ends
      // with its line.
      {R"(s = "it's \d")", R"(s = "it's \\d")"},
      {"s = \"\\d\nx = '\\w'", "s = \"\\\\d\nx = '\\\\w'"},
      {"s = \"a\\z\n  \\d\"", "s = \"a\\z\n  \\\\d\""},
  };
  for (const auto& c : cases) EXPECT_EQ(KeepPatternBackslashes(c.source), c.read) << c.source;
}

}  // namespace
}  // namespace kelda
