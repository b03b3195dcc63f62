#include "terminal/LineRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <string>

namespace kelda {
namespace {

TEST(LineRing, KeepsTheLastLinesAndLetsTheOldestGoOneByOne) {
  LineRing ring(3);
  EXPECT_TRUE(ring.Empty());
  for (int n = 0; n < 5; ++n) {
    // Push returns the number it gave the line; numbering goes on when old lines drop, so n = 4
    // gets 4 although three lines are held.
    EXPECT_EQ(ring.Push("line " + std::to_string(n), n % 2 ? "SEND" : "RECV"), static_cast<std::uint64_t>(n));
    // Never the whole scrollback at once: only the oldest line goes.
    EXPECT_EQ(ring.Size(), std::min(n + 1, 3));
    EXPECT_EQ(ring.ByAge(0).text, "line " + std::to_string(n));
  }
  // Five pushes into three places leave numbers 2, 3 and 4. End is one past the newest, so
  // Holds(5) is false.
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
  // This push passes no attributes and gets the default ones, though the line before it starts
  // red: no style is carried on from line to line.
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

// The ring against a plain list of the same lines: texts of every length
// (none, short, too long for a chunk), escapes and accents, new texts for
// held lines, in rings small enough that chunks come and go.
TEST(LineRing, HoldsWhatAPlainListOfLinesHolds) {
  struct Plain {
    std::string text;
    std::string kind;
    TextAttributes start;
  };
  TextAttributes red;
  red.fore = {SgrColour::Source::Basic, 1, 0};
  TextAttributes blueBold;
  blueBold.fore = {SgrColour::Source::Basic, 4, 0};
  blueBold.bold = true;
  const TextAttributes starts[] = {{}, red, red, blueBold};
  const char* const kinds[] = {"RECV", "RECVH", "SEND", "KELDA", "KELDANR", ""};
  const std::string pieces[] = {"a", "orc ", "\x1b[1;31m", "\xc3\xa9", "\t", "\x7f", "\r", "\x1b"};
  std::mt19937 random(3);
  auto text = [&] {
    std::string out;
    std::size_t length = random() % 8 == 0 ? random() % 5000 : random() % 60;
    while (out.size() < length) out += pieces[random() % std::size(pieces)];
    return out;
  };
  // The line bound alone, and a byte bound that lets lines go first.
  struct Bounds {
    std::size_t capacity;
    std::size_t bytes;
  };
  for (Bounds bounds : {Bounds{1, SIZE_MAX}, {3, SIZE_MAX}, {100, SIZE_MAX}, {700, SIZE_MAX}, {700, 9000}, {3, 100}}) {
    const std::size_t capacity = bounds.capacity;
    LineRing ring(capacity, bounds.bytes);
    std::deque<Plain> plain;
    std::size_t plainBytes = 0;
    std::uint64_t first = 0;
    for (int step = 0; step < 3000; ++step) {
      if (!plain.empty() && random() % 5 == 0) {
        std::uint64_t number = first + random() % plain.size();
        Plain& line = plain[number - first];
        plainBytes -= line.text.size();
        line.text = text();
        plainBytes += line.text.size();
        line.kind = kinds[random() % std::size(kinds)];
        ring.Replace(number, line.text, line.kind);
        ASSERT_EQ(ring.At(number).text, line.text) << "capacity " << capacity << " step " << step;
      } else {
        Plain line{text(), kinds[random() % std::size(kinds)], starts[random() % std::size(starts)]};
        ring.Push(line.text, line.kind, line.start);
        // The oldest go, one at a time, until the new line fits; it stays.
        while (!plain.empty() && (plain.size() == capacity || plainBytes + line.text.size() > bounds.bytes)) {
          plainBytes -= plain.front().text.size();
          plain.pop_front();
          ++first;
        }
        plain.push_back(line);
        plainBytes += line.text.size();
      }
      ASSERT_EQ(ring.First(), first) << "capacity " << capacity << " bytes " << bounds.bytes << " step " << step;
      ASSERT_EQ(ring.Size(), plain.size());
      ASSERT_EQ(ring.TextBytes(), plainBytes);
      // Every line now and then; the newest at every step.
      for (std::uint64_t number = step % 97 == 0 ? first : ring.End() - 1; number < ring.End(); ++number) {
        const Plain& expected = plain[number - first];
        const LineRing::Line line = ring.At(number);
        ASSERT_EQ(line.text, expected.text) << "capacity " << capacity << " step " << step << " line " << number;
        ASSERT_EQ(line.kind, expected.kind);
        ASSERT_EQ(line.start, expected.start);
        std::string visible;
        VisibleText(expected.text, visible);
        ASSERT_EQ(ring.ShownAsStored(number), visible == expected.text && expected.text.find('\x1b') == std::string::npos);
        ASSERT_EQ(ring.AllAscii(number),
                  std::all_of(expected.text.begin(), expected.text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
      }
    }
  }
}

}  // namespace
}  // namespace kelda
