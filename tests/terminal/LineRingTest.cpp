#include "terminal/LineRing.h"

#include <gtest/gtest.h>

#include <string>

namespace kelda {
namespace {

TEST(LineRing, KeepsTheLastLinesAndLetsTheOldestGoOneByOne) {
  LineRing ring(3);
  EXPECT_TRUE(ring.Empty());
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(ring.Push("line " + std::to_string(n), n % 2 ? "SEND" : "RECV"), static_cast<std::uint64_t>(n));
    // Never the whole scrollback at once: only the oldest line goes.
    EXPECT_EQ(ring.Size(), std::min(n + 1, 3));
    EXPECT_EQ(ring.ByAge(0).text, "line " + std::to_string(n));
  }
  EXPECT_EQ(ring.First(), 2u);
  EXPECT_EQ(ring.End(), 5u);
  EXPECT_FALSE(ring.Holds(1));
  EXPECT_TRUE(ring.Holds(2));
  EXPECT_FALSE(ring.Holds(5));
  EXPECT_EQ(ring.At(2).text, "line 2");
  EXPECT_EQ(ring.At(3).kind, "SEND");
  EXPECT_EQ(ring.ByAge(2).text, "line 2");
  EXPECT_EQ(ring.ByAge(1).kind, "SEND");
}

TEST(LineRing, KeepsTheAttributesEachLineStartsWith) {
  LineRing ring(2);
  TextAttributes red;
  red.fore = {SgrColour::Source::Basic, 1, 0};
  red.bold = true;
  ring.Push("\x1b[1;31mred", "RECV");
  ring.Push("still red", "RECV", red);
  ring.Push("newer", "RECV");
  EXPECT_EQ(ring.At(1).start, red);
  EXPECT_EQ(ring.At(2).start, TextAttributes{});
  // A ring asked for no lines still holds the newest one.
  LineRing tiny(0);
  tiny.Push("a", "RECV");
  tiny.Push("b", "RECV");
  EXPECT_EQ(tiny.Size(), 1u);
  EXPECT_EQ(tiny.ByAge(0).text, "b");
}

TEST(LineRing, ScrollbackSettingReadsAsALineCount) {
  struct Case {
    const char* value;
    std::size_t lines;
  } cases[] = {
      {"No default", 0}, {"", 0},         {"0", 0},        {"-5", 0},           {"abc", 0},
      {"20000", 20000},  {" 300x", 300},  {"50", 100},     {"1", 100},          {"2e9", 1000000},
      {"2500.5", 2500},
  };
  for (const Case& c : cases) EXPECT_EQ(ScrollbackLines(c.value), c.lines) << c.value;
}

}  // namespace
}  // namespace kelda
