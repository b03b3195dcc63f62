// The patterns players write: which are phrases and which expressions, what
// an expression that does not compile is refused with, what a match brings
// back, the match limit, and the phrases that keep an expression from
// running on lines it cannot match.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/TriggerMatcher.h"
#include "automation/TriggerPattern.h"

namespace kelda {
namespace {

using Texts = std::vector<std::string>;

TEST(TriggerPattern, SlashesMakeAnExpressionOnlyWhereExpressionsAreAllowed) {
  struct Case {
    const char* written;
    bool expressions;
    CompiledPattern::Kind kind;
  } cases[] = {
      {"/^You find/", true, CompiledPattern::Kind::Expression},
      {"/You find/c", true, CompiledPattern::Kind::Expression},
      {"/^You find/", false, CompiledPattern::Kind::Phrase},  // a kelda.ini of old
      {"//", true, CompiledPattern::Kind::Phrase},           // nothing between: a phrase, as it always was
      {"/x", true, CompiledPattern::Kind::Phrase},
      {"a/b/", true, CompiledPattern::Kind::Phrase},
      {"/x/i", true, CompiledPattern::Kind::Phrase},
      {"noisy spam", true, CompiledPattern::Kind::Phrase},
  };
  for (const Case& c : cases) {
    const PatternReading reading = ReadPattern(c.written, c.expressions);
    EXPECT_FALSE(reading.refusal) << c.written;
    EXPECT_EQ(reading.pattern.kind, c.kind) << c.written;
  }
}

TEST(TriggerPattern, APatternThatDoesNotCompileIsRefusedWithTheMessageAndColumn) {
  struct Case {
    const char* written;
    const char* said;
  } cases[] = {
      {"/(abc/", "missing closing parenthesis at column 6 of /(abc/"},
      {"/a{3,2}/", "numbers out of order in {} quantifier at column 7 of /a{3,2}/"},
      {"/x(*LIMIT_MATCH=99999999)y/", "a limit of its own (the match limit is the program's) at column 3 of /x(*LIMIT_MATCH=99999999)y/"},
      {"/[z-a]/c", "range out of order in character class at column 5 of /[z-a]/c"},
  };
  for (const Case& c : cases) {
    const PatternReading reading = ReadPattern(c.written, true);
    ASSERT_TRUE(reading.refusal) << c.written;
    EXPECT_EQ(reading.refusal->Text(c.written), c.said);
  }
}

TEST(TriggerPattern, AMatchBringsTheWholeMatchAndTheGroupsBackAsTheLinesBytes) {
  struct Case {
    const char* written;
    std::string line;
    TextCoding coding;
    Texts captures;  // empty: no match
    std::size_t begin = 0, end = 0;
  } cases[] = {
      {"/^You find (\\d+) coins/", "You find 42 coins here.", TextCoding::Latin1,
       {"You find 42 coins", "42"}, 0, 17},
      {"/^(\\w+) tells you: (.*)$/", "Bob tells you: hi; #trigoff \\ x", TextCoding::Latin1,
       {"Bob tells you: hi; #trigoff \\ x", "Bob", "hi; #trigoff \\ x"}, 0, 31},
      // Without regard to case unless /c says so.
      {"/ORC/", "an orc", TextCoding::Latin1, {"orc"}, 3, 6},
      {"/ORC/c", "an orc", TextCoding::Latin1, {}},
      // A group that takes no part is empty.
      {"/(a)|(b)/", "b", TextCoding::Latin1, {"b", "", "b"}, 0, 1},
      // Characters as the player sees them: a UTF-8 name is a word, and
      // where the match stands is counted in bytes.
      {"/(\\w+) waves/", "Zo\xc3\xab waves", TextCoding::Utf8, {"Zo\xc3\xab waves", "Zo\xc3\xab"}, 0, 10},
      {"/w(\\w)/", "\xc3\xa9w\xc3\xa9", TextCoding::Utf8, {"w\xc3\xa9", "\xc3\xa9"}, 2, 5},
      {"/caf./", "caf\xe9!", TextCoding::Latin1, {"caf\xe9"}, 0, 4},
  };
  for (const Case& c : cases) {
    const PatternReading reading = ReadPattern(c.written, true);
    ASSERT_FALSE(reading.refusal) << c.written;
    ExpressionMatch match;
    const MatchOutcome outcome = MatchExpression(reading.pattern, c.line, c.coding, match);
    if (c.captures.empty()) {
      EXPECT_EQ(outcome, MatchOutcome::NoMatch) << c.written;
      continue;
    }
    ASSERT_EQ(outcome, MatchOutcome::Matched) << c.written;
    EXPECT_EQ(match.captures, c.captures) << c.written;
    EXPECT_EQ(match.begin, c.begin) << c.written;
    EXPECT_EQ(match.end, c.end) << c.written;
  }
}

// A pattern that backtracks without end gives up at the match limit, in
// well under a millisecond, and the line counts as one it does not match.
TEST(TriggerPattern, ARunawayPatternIsStoppedByTheMatchLimit) {
  const PatternReading reading = ReadPattern("/(x+x+)+y/", true);
  ASSERT_FALSE(reading.refusal);
  ExpressionMatch match;
  EXPECT_EQ(MatchExpression(reading.pattern, std::string(40, 'x') + "!y", TextCoding::Latin1, match),
            MatchOutcome::Stopped);
  EXPECT_EQ(MatchExpression(reading.pattern, "xxy", TextCoding::Latin1, match), MatchOutcome::Matched);
}

TEST(TriggerPattern, EveryMatchHoldsThePhrasesReadFromTheExpression) {
  struct Case {
    const char* expression;
    Texts phrases;  // one per alternative; none: it runs on every line
  } cases[] = {
      {"^You find (\\d+) coins", {"You find "}},
      {"^(\\w+) tells you: (.*)$", {" tells you: "}},
      {"orc|goblin", {"orc", "goblin"}},
      {"(orc|goblin) attacks", {" attacks"}},
      {"colou?r", {"colo"}},
      {"ab+c", {"ab"}},
      {"a{2,}bc", {"abc"}},
      {"x*yz", {"yz"}},
      {"[Oo]rc", {"rc"}},
      {"foo\\.bar", {"foo.bar"}},
      {"\\Qa.b\\E+", {"a.b"}},
      {"(?:the )+dragon", {"dragon"}},
      {"(?i)Hello", {"Hello"}},
      {"(?<name>\\w+) bows", {" bows"}},
      {"x(?=abc)yz", {"yz"}},
      {"\\bcaf\xc3\xa9s? here", {" here"}},  // an accented letter ends a phrase
      {"\\d+", {}},
      {"orc|\\w+", {}},                       // an alternative without a phrase
      {"(?x) a b c", {}},                     // blanks that mean nothing: not read
      {"(*UCP)abc", {}},
      {"a(?1)b", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(RequiredPhrases(c.expression), c.phrases) << c.expression;
}

// The matcher runs an expression only where one of its phrases stands, and
// fires it exactly where running it on every line would.
TEST(TriggerMatcher, AnExpressionFiresWhereItMatchesAndRunsOnlyWhereItsPhrasesStand) {
  const std::vector<std::string> written = {"/^You find (\\d+) coins/", "orc", "/\\d+ gold/", "/K/"};
  std::vector<CompiledPattern> compiled;
  for (const std::string& pattern : written) compiled.push_back(ReadPattern(pattern, true).pattern);
  std::vector<const CompiledPattern*> entries{nullptr};
  for (const CompiledPattern& pattern : compiled) entries.push_back(&pattern);
  TriggerMatcher matcher(entries);
  matcher.Enable(2, false);
  struct Case {
    std::string line;
    std::vector<int> fired;
  } cases[] = {
      {"You find 42 coins here.", {1}},
      {"you find 42 COINS", {1}},
      {"An orc is here.", {}},           // switched off
      {"The orc drops 7 gold.", {3}},
      {"Nothing here.", {}},
      // The Kelvin sign matches k without regard to case, though no byte of
      // the phrase stands in the line: the pre-filter lets such a line by.
      {"\xe2\x84\xaa", {4}},
  };
  std::vector<TriggerMatcher::Hit> hits;
  for (const Case& c : cases) {
    matcher.Match(c.line, EncodingSetting::Auto, hits);
    std::vector<int> fired;
    for (const TriggerMatcher::Hit& hit : hits) fired.push_back(hit.entry);
    EXPECT_EQ(fired, c.fired) << c.line;
  }
  matcher.Match("You find 3 coins", EncodingSetting::Auto, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].match.captures, (Texts{"You find 3 coins", "3"}));
}

TEST(TriggerPattern, TheTestBoxSaysWhatThePatternMakesOfALine) {
  struct Case {
    const char* pattern;
    const char* line;
    const char* said;
  } cases[] = {
      {"/^(\\w+) tells you: (.*)$/", "Bob tells you: hi", "This line matches: %0 = \"Bob tells you: hi\", %1 = \"Bob\", %2 = \"hi\"."},
      {"/^(\\w+) tells you/", "You tell Bob: hi", "This line does not match."},
      {"noisy spam", "NOISY SPAM 1", "This line matches."},
      {"/(abc/", "abc", "Does not compile: missing closing parenthesis at column 6 of /(abc/."},
      {"/(x+x+)+y/", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx!y",
       "Stopped by the match limit on this line: the pattern backtracks too much."},
      {"orc", "", "Type a line to try the pattern on."},
  };
  for (const Case& c : cases) EXPECT_EQ(TryPattern(c.pattern, true, c.line, TextCoding::Latin1), c.said) << c.pattern;
}

}  // namespace
}  // namespace kelda
