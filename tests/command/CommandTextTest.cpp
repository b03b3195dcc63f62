/*
 * Checks the text functions of the command language through tables of input and expected result,
 * with no session or window. A line is first cut at semicolons, and escapes are resolved in the
 * finished pieces. The three cutters differ in which blanks they trim and in what an empty text
 * gives, but treat escapes alike.
 */
#include "command/CommandText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelda {
namespace {

using Commands = std::vector<std::string>;

// Pieces before a semicolon lose the blanks on both sides, while the last keeps its own: " n ;s "
// gives "n" and "s ". After a semicolon, a rest that is empty or blank adds no command, so "n;; "
// gives two commands, not three.
TEST(CommandText, TypedLineTrimsEveryPieceButTheLast) {
  struct Case {
    std::string line;
    Commands commands;
  } cases[] = {
      {"n;s", {"n", "s"}},
      {"n; s", {"n", " s"}},
      {" n ;s ", {"n", "s "}},
      {";", {""}},
      {"n;;", {"n", ""}},
      {"n;; ", {"n", ""}},
      {"", {""}},
      {"   ", {"   "}},  // no ";": the line as it stands
      {"look", {"look"}},
      {";;s", {"", "", "s"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CutCommandLine(c.line), c.commands) << "'" << c.line << "'";
}

// The first piece keeps its blanks and the rest is trimmed after each cut, so "n ; s" gives "n "
// and "s". Only here does an empty text give no command at all.
TEST(CommandText, CommandListTrimsOnlyWhatFollowsEachSemicolon) {
  struct Case {
    std::string list;
    Commands commands;
  } cases[] = {
      {"n;;s", {"n", "", "s"}},
      {"n ; s", {"n ", "s"}},
      {"n;", {"n"}},
      {"n;  ", {"n"}},
      {";", {""}},
      {" ", {" "}},
      {"", {}},
      {" look ;  kill orc  ", {" look ", "kill orc"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CutCommandList(c.list), c.commands) << "'" << c.list << "'";
}

TEST(CommandText, TriggerActionKeepsAtMost255Commands) {
  struct Case {
    std::string action;
    Commands commands;
  } cases[] = {
      {"n;;s", {"n", "", "s"}},
      {"n;s;", {"n", "s"}},
      {" n ; s", {" n ", " s"}},
      {"", {""}},
      {";", {""}},
      {"look", {"look"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CutTriggerAction(c.action), c.commands) << "'" << c.action << "'";

  std::string pieces;
  for (int i = 1; i <= 300; ++i) pieces += "c" + std::to_string(i) + ";";
  Commands cut = CutTriggerAction(pieces);
  ASSERT_EQ(cut.size(), 255u);
  EXPECT_EQ(cut.front(), "c1");
  EXPECT_EQ(cut.back(), "c255");
  // Text after exactly 254 separators is the 255th command.
  EXPECT_EQ(CutTriggerAction(std::string(254, ';') + "last").back(), "last");
  // The 255 separators already end 255 empty commands, so the text after them would be number 256.
  EXPECT_EQ(CutTriggerAction(std::string(255, ';') + "dropped").size(), 255u);
}

TEST(CommandText, AnEscapedSemicolonCutsNothingAndResolvesToItself) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;  // the same for each of the three cuts
    std::vector<std::string> resolved;
  } cases[] = {
      {"a\\;b;c", {"a\\;b", "c"}, {"a;b", "c"}},
      {"a\\\\;b", {"a\\\\", "b"}, {"a\\", "b"}},
      {"a\\\\\\;b", {"a\\\\\\;b"}, {"a\\;b"}},
      {"\\x\\", {"\\x\\"}, {"\\x\\"}},  // before anything else, or at the end, it stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutCommandLine(c.text, "\\"), c.pieces) << c.text;
    EXPECT_EQ(CutCommandList(c.text, "\\"), c.pieces) << c.text;
    EXPECT_EQ(CutTriggerAction(c.text, "\\"), c.pieces) << c.text;
    std::vector<std::string> resolved;
    // Resolving comes after cutting. The other way round, "a\;b" would turn into "a;b" first and
    // then be cut in two.
    for (const std::string& piece : c.pieces) resolved.push_back(ResolveEscapes(piece, "\\"));
    EXPECT_EQ(resolved, c.resolved) << c.text;
  }
  // Without an escape character nothing is escaped.
  EXPECT_EQ(CutTriggerAction("a\\;b", ""), (std::vector<std::string>{"a\\", "b"}));
  EXPECT_EQ(ResolveEscapes("a\\\\b", ""), "a\\\\b");
}

TEST(CommandText, FirstCharacterTestIsExactAndAnEmptyMarkerMatchesNothing) {
  EXPECT_TRUE(BeginsWith("/ca orc", "/"));
  EXPECT_FALSE(BeginsWith(" /ca orc", "/"));
  EXPECT_FALSE(BeginsWith("Nod", "n"));
  EXPECT_TRUE(BeginsWith("$$5", "$$"));
  EXPECT_FALSE(BeginsWith("$5", "$$"));
  // An empty marker would match everything in an ordinary prefix test. Here it matches nothing, so
  // an emptied setting turns its feature off.
  EXPECT_FALSE(BeginsWith("anything", ""));
  EXPECT_FALSE(BeginsWith("", ""));
  EXPECT_FALSE(BeginsWith("", "/"));
}

TEST(CommandText, HandledResultsBeginWithFourXs) {
  EXPECT_TRUE(IsHandled("XXXX"));
  EXPECT_TRUE(IsHandled("XXXXERROR"));
  EXPECT_TRUE(IsHandled("XXXXNEW"));
  EXPECT_TRUE(IsHandled("XXXXmore"));
  EXPECT_FALSE(IsHandled("XXX"));
  EXPECT_FALSE(IsHandled("xxxx"));
  EXPECT_FALSE(IsHandled(" XXXX"));
  EXPECT_FALSE(IsHandled(""));
}

// The leading number counts and text without one gives 0. Halves round to the even neighbour
// before the range check: 254.5 becomes 254 and fits, 255.5 becomes 256 and gives no slot.
TEST(CommandText, ReferenceSlotsLieInZeroTo255) {
  struct Case {
    const char* text;
    std::optional<int> slot;
  } cases[] = {
      {"1", 1},       {"0", 0},          {"255", 255},      {"256", std::nullopt}, {"-1", std::nullopt},
      {"1e30", std::nullopt}, {"1e400", std::nullopt}, {"x", 0}, {"", 0},          {"1.5", 2},
      {"2.5", 2},     {"254.5", 254},    {"255.4", 255},    {"255.5", std::nullopt}, {"-0.4", 0},
      {"3,", 3},      {"00", 0},         {"1!", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ReferenceSlot(c.text), c.slot) << "'" << c.text << "'";
}

}  // namespace
}  // namespace kelda
