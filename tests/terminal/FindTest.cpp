#include "terminal/Find.h"

#include <gtest/gtest.h>

#include "terminal/LineRing.h"

namespace kelda {
namespace {

class Find : public ::testing::Test {
 protected:
  LineRing ring{10};
  FindOptions autoDecoding{false, true, EncodingSetting::Auto};

  void Store(std::initializer_list<const char*> lines) {
    for (const char* line : lines) ring.Push(line, "RECV");
  }
  std::optional<FoundText> Next(std::string_view needle, LinePlace from, const FindOptions& options = {}) {
    return FindNext(LinesOf(ring), needle, from, options);
  }
  std::optional<FoundText> Previous(std::string_view needle, LinePlace before, const FindOptions& options = {}) {
    return FindPrevious(LinesOf(ring), needle, before, options);
  }
};

FoundText At(std::uint64_t line, std::size_t column, std::size_t columns) { return {{line, column}, columns}; }

TEST_F(Find, NextAndPreviousStepThroughTheMatches) {
  Store({"An orc is here.", "Nothing", "The ORC hits you. The orc misses.", "orc"});
  EXPECT_EQ(Next("orc", {0, 0}), At(0, 3, 3));
  EXPECT_EQ(Next("orc", {0, 4}), At(2, 4, 3));
  EXPECT_EQ(Next("orc", {2, 5}), At(2, 22, 3));
  EXPECT_EQ(Next("orc", {2, 23}), At(3, 0, 3));
  EXPECT_EQ(Next("orc", {3, 1}), std::nullopt);  // no going round past the newest line

  // From past the newest line back towards the oldest.
  EXPECT_EQ(Previous("orc", {ring.End(), 0}), At(3, 0, 3));
  EXPECT_EQ(Previous("orc", {3, 0}), At(2, 22, 3));
  EXPECT_EQ(Previous("orc", {2, 22}), At(2, 4, 3));
  EXPECT_EQ(Previous("orc", {2, 4}), At(0, 3, 3));
  EXPECT_EQ(Previous("orc", {0, 3}), std::nullopt);

  EXPECT_EQ(Next("ORC", {0, 0}, {true}), At(2, 4, 3));
  EXPECT_EQ(Next("dragon", {0, 0}), std::nullopt);
  EXPECT_EQ(Next("", {0, 0}), std::nullopt);
}

TEST_F(Find, LinesTheRingLetGoAreNotSearched) {
  LineRing small(2);
  for (const char* line : {"orc one", "orc two", "orc three"}) small.Push(line, "RECV");
  EXPECT_EQ(FindNext(LinesOf(small), "orc", {0, 0}), At(1, 0, 3));
  EXPECT_EQ(FindPrevious(LinesOf(small), "orc", {1, 0}), std::nullopt);
}

TEST_F(Find, ColumnsAreThoseOfTheTextAsShown) {
  Store({
      "\x1b[1;31mThe \x1b[0morc\x1b[K hits",  // 0: sequences take no columns; a match spans runs
      "Caf\xc3\xa9 au lait",                  // 1: UTF-8
      "caf\xe9 noir",                         // 2: Latin-1, not valid UTF-8
      "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82",  // 3: "Privet" in Cyrillic
  });
  EXPECT_EQ(Next("the orc", {0, 0}), At(0, 0, 7));
  EXPECT_EQ(Next("hits", {0, 0}), At(0, 8, 4));
  EXPECT_EQ(Next("au", {1, 0}, autoDecoding), At(1, 5, 2));
  // The old single bytes: the accent is two characters.
  EXPECT_EQ(Next("au", {1, 0}), At(1, 6, 2));
  // Accented capitals typed by the player find the game's letters in either coding.
  EXPECT_EQ(Next("CAF\xc3\x89", {0, 0}, autoDecoding), At(1, 0, 4));
  EXPECT_EQ(Next("CAF\xc3\x89", {2, 0}, autoDecoding), At(2, 0, 4));
  EXPECT_EQ(Next("\xd0\x9f\xd0\xa0\xd0\x98", {0, 0}, autoDecoding), At(3, 0, 3));

  // With ANSI off the sequences are shown, and so found.
  FindOptions shown;
  shown.interpretSequences = false;
  EXPECT_EQ(Next("[0morc", {0, 0}, shown), At(0, 12, 6));
}

// Ignoring case is Unicode's folding: each capital finds its small letter
// and back, in every script, one character for one.
TEST_F(Find, IgnoringCaseFoldsTheLettersOfEveryScript) {
  struct Case {
    const char* capital;
    const char* small;
    const char* what;
  } cases[] = {
      {"\xce\x89", "\xce\xae", "Greek eta with tonos"},
      {"\xce\x86", "\xce\xac", "Greek alpha with tonos"},
      {"\xce\xaa", "\xcf\x8a", "Greek iota with dialytika"},
      {"\xce\xa3", "\xcf\x82", "Greek sigma and its final form"},
      {"\xd0\x81", "\xd1\x91", "Cyrillic io"},
      {"\xd4\xb1", "\xd5\xa1", "Armenian ayb"},
      {"\xe1\x82\xa0", "\xe2\xb4\x80", "Georgian an"},
      {"\xc7\x84", "\xc7\x86", "Latin dz with caron"},
      {"\xe1\xba\x80", "\xe1\xba\x81", "Latin w with grave"},
      {"\xef\xbc\xa1", "\xef\xbd\x81", "fullwidth a"},
      {"\xf0\x90\x90\x80", "\xf0\x90\x90\xa8", "Deseret long i, beyond 16 bits"},
  };
  for (const Case& c : cases) {
    LineRing lines(2);
    lines.Push(std::string("<") + c.capital + ">", "RECV");
    lines.Push(std::string("<") + c.small + ">", "RECV");
    auto find = [&](const char* typed, std::uint64_t line, const FindOptions& options) {
      return FindNext(LinesOf(lines), typed, {line, 0}, options);
    };
    EXPECT_EQ(find(c.small, 0, autoDecoding), At(0, 1, 1)) << c.what;
    EXPECT_EQ(find(c.capital, 1, autoDecoding), At(1, 1, 1)) << c.what;
    FindOptions matchCase = autoDecoding;
    matchCase.matchCase = true;
    EXPECT_EQ(find(c.small, 0, matchCase), At(1, 1, 1)) << c.what << " with Match case";
  }
}

}  // namespace
}  // namespace kelda
