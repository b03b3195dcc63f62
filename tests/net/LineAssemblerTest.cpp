#include <gtest/gtest.h>

#include "net/LineAssembler.h"

namespace kelda {
namespace {

using Lines = std::vector<std::string>;

Lines Assemble(const std::vector<std::string>& receives, bool alternateCr = false) {
  LineAssembler assembler;
  assembler.SetAlternateCr(alternateCr);
  Lines lines;
  for (const std::string& received : receives) assembler.Feed(received, lines);
  return lines;
}

TEST(LineAssembler, EveryKindOfLineEndEndsOneLine) {
  struct Case {
    std::string text;
    Lines lines;
    std::string waiting;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}, ""},
      {"a\n\rb\n\r", {"a", "b"}, ""},
      {"a\rb\nc", {"a", "b"}, "c"},
      {"a\r\n\r\nb", {"a", ""}, "b"},
      {"\n\r\n\r", {"", ""}, ""},
      {"a\r\r\nb", {"a", ""}, "b"},
      {"  keep  \r\n", {"  keep  "}, ""},
      {std::string("nul\0byte\r\n", 10), {std::string("nul\0byte", 8)}, ""},
  };
  for (const Case& c : cases) {
    LineAssembler assembler;
    Lines lines;
    assembler.Feed(c.text, lines);
    EXPECT_EQ(lines, c.lines) << c.text;
    EXPECT_EQ(assembler.Waiting(), c.waiting) << c.text;
  }
}

// Wherever the receives cut the stream, the lines are the same ones.
TEST(LineAssembler, AnyCutOfTheStreamGivesTheSameLines) {
  const std::string stream = "Heavy 100 line 33 0123\r\nnext one\n\rthird\r\rfourth\n\n fifth \r\n";
  const Lines whole = Assemble({stream});
  ASSERT_EQ(whole, (Lines{"Heavy 100 line 33 0123", "next one", "third", "", "fourth", "", " fifth "}));
  for (std::size_t a = 0; a <= stream.size(); ++a) {
    for (std::size_t b = a; b <= stream.size(); ++b) {
      Lines cut = Assemble({stream.substr(0, a), stream.substr(a, b - a), stream.substr(b)});
      ASSERT_EQ(cut, whole) << "cut at " << a << " and " << b;
    }
  }
  EXPECT_EQ(Assemble({"a\r", "\nb\n", "\r"}), (Lines{"a", "b"})) << "a line end split across receives is one";
}

TEST(LineAssembler, AlternateCrEndsAtCrAndDropsEveryLf) {
  EXPECT_EQ(Assemble({"abc\n\rdef\r"}, true), (Lines{"abc", "def"}));
  EXPECT_EQ(Assemble({"one\ntwo\r"}, true), (Lines{"onetwo"}));
  EXPECT_EQ(Assemble({"a\r\r"}, true), (Lines{"a", ""}));
}

TEST(LineAssembler, APromptIsHandedOnOnceAndItsLineEndAddsNothing) {
  LineAssembler assembler;
  Lines lines;
  assembler.Feed("HP: 20> ", lines);
  assembler.TakePrompt(lines);
  assembler.TakePrompt(lines);
  EXPECT_EQ(lines, (Lines{"HP: 20> "})) << "handed on once";
  assembler.Feed("\r\n", lines);
  EXPECT_EQ(lines, (Lines{"HP: 20> "})) << "the prompt's own line end";

  assembler.Feed("HP: 19> ", lines);
  assembler.TakePrompt(lines);
  assembler.Feed("You are hit.\r\nNext\r\n", lines);
  EXPECT_EQ(lines, (Lines{"HP: 20> ", "HP: 19> ", "You are hit.", "Next"}));

  assembler.Feed("   ", lines);
  assembler.TakePrompt(lines);
  EXPECT_EQ(lines.size(), 4u) << "a prompt of blanks shows nothing";
  assembler.Feed("\r\n", lines);
  EXPECT_EQ(lines.back(), "   ") << "but its line is the game's";

  assembler.Feed("last wor", lines);
  assembler.TakeRest(lines);
  EXPECT_EQ(lines.back(), "last wor");
  EXPECT_EQ(assembler.Waiting(), "");
}

TEST(LineAssembler, ALineLongerThanAnyRealOneIsCutWithNothingLost) {
  std::string huge(LineAssembler::kLongestLine * 2 + 5, 'x');
  Lines lines = Assemble({huge.substr(0, 100), huge.substr(100), "\r\n"});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), LineAssembler::kLongestLine);
  EXPECT_EQ(lines[1].size(), LineAssembler::kLongestLine);
  EXPECT_EQ(lines[2], "xxxxx");
}

}  // namespace
}  // namespace kelda
