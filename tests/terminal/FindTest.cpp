/*
 * Searches stored lines for typed text and checks the place of the match, as a line number and a
 * column counted in characters as shown. FindNext and FindPrevious get the lines through LinesOf,
 * which describes a ring that keeps its newest lines under unchanged numbers. Small cases spell
 * out the expected places; a slow, plain reference search then checks the fast one over many
 * combinations of text, place and options. TextSearch, which does the same work in timed steps, is
 * held against that reference too. The last test checks the fact about case folding on which the
 * fast search relies.
 */
#include "terminal/Find.h"

#include <gtest/gtest.h>

#include <QChar>
#include <chrono>
#include <random>
#include <tuple>
#include <vector>

#include "terminal/ControlSequences.h"
#include "terminal/LineRing.h"

namespace kelda {
namespace {

// The ring holds ten lines, more than the tests using Store put in, so line numbers there start at
// 0 and none is let go.
class Find : public ::testing::Test {
 protected:
  LineRing ring{10};
  // Ignores case, interprets sequences and picks the coding line by line. Default options differ
  // in the coding: they read each byte as one character.
  FindOptions autoDecoding{false, true, EncodingSetting::Auto};

  void Store(std::initializer_list<const char*> lines) {
    for (const char* line : lines) ring.Push(line, "RECV");
  }
  // A match that begins exactly at "from" counts, so stepping on means starting one column past
  // the last match.
  std::optional<FoundText> Next(std::string_view needle, LinePlace from, const FindOptions& options = {}) {
    return FindNext(LinesOf(ring), needle, from, options);
  }
  // A match that begins exactly at "before" does not count, so the place of the last match can be
  // passed as it is.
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
  // Decoded as UTF-8 the accented letter is one character, so "au" begins at 5; read byte by byte
  // it is two, and "au" begins at 6.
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
  // Now the sequences take columns: "\x1b[1;31m" fills 0 to 6, "The " 7 to 10 and the next ESC 11,
  // so "[" stands at 12.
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
    // The "<" puts the letter at column 1, and its length is 1 whether it takes two, three or four
    // bytes: columns count characters.
    EXPECT_EQ(find(c.small, 0, autoDecoding), At(0, 1, 1)) << c.what;
    EXPECT_EQ(find(c.capital, 1, autoDecoding), At(1, 1, 1)) << c.what;
    FindOptions matchCase = autoDecoding;
    matchCase.matchCase = true;
    EXPECT_EQ(find(c.small, 0, matchCase), At(1, 1, 1)) << c.what << " with Match case";
  }
}

// Finding as it was done before it went fast: every line decoded as shown
// and folded, character by character.
class ReferenceSeen {
 public:
  explicit ReferenceSeen(const FindOptions& options) : options_(options) {}
  // The line as it is compared, one element for each character shown, so that an index into the
  // result is a column.
  std::u32string Of(std::string_view line) const {
    std::u32string chars;
    // The coding is chosen from the whole raw line before it is cut into runs. Choosing it run by
    // run could read two parts of one line differently.
    TextCoding coding = CodingOfLine(options_.encoding, line);
    auto append = [&](std::string_view text) {
      ForEachChar(text, coding, [&](char32_t c, std::size_t, std::size_t) { chars += Compared(c); });
    };
    if (options_.interpretSequences) {
      std::vector<StyledRun> runs;
      StyleLine(line, {}, {}, runs);
      for (const StyledRun& run : runs) append(run.text);
    } else {
      append(line);
    }
    return chars;
  }
  // What the player types is taken as UTF-8 whatever coding the lines have.
  std::u32string Needle(std::string_view typed) const {
    std::u32string needle;
    ForEachChar(typed, TextCoding::Utf8, [&](char32_t c, std::size_t, std::size_t) { needle += Compared(c); });
    return needle;
  }

 private:
  // Folding gives one character for one, so it moves no column.
  char32_t Compared(char32_t c) const { return options_.matchCase ? c : QChar::toCaseFolded(c); }
  FindOptions options_;
};

std::optional<FoundText> ReferenceNext(const SearchedLines& lines, std::string_view needle, LinePlace from,
                                       const FindOptions& options) {
  ReferenceSeen seen(options);
  std::u32string wanted = seen.Needle(needle);
  if (wanted.empty()) return std::nullopt;
  if (from.line < lines.first) from = {lines.first, 0};
  for (std::uint64_t line = from.line; line < lines.end; ++line) {
    // The starting column holds for the first line alone; later lines are searched from their
    // beginning. A column past the end of the text finds nothing.
    std::size_t column = seen.Of(lines.text(line)).find(wanted, line == from.line ? from.column : 0);
    if (column != std::u32string::npos) return FoundText{{line, column}, wanted.size()};
  }
  return std::nullopt;
}

std::optional<FoundText> ReferencePrevious(const SearchedLines& lines, std::string_view needle, LinePlace before,
                                           const FindOptions& options) {
  ReferenceSeen seen(options);
  std::u32string wanted = seen.Needle(needle);
  // An empty range has to leave here, before the next line takes 1 from lines.end.
  if (wanted.empty() || lines.end <= lines.first || before.line < lines.first) return std::nullopt;
  if (before.line >= lines.end) before = {lines.end - 1, std::u32string::npos};
  for (std::uint64_t line = before.line + 1; line-- > lines.first;) {
    std::size_t limit = line == before.line ? before.column : std::u32string::npos;
    // At limit 0 nothing can begin earlier on this line, and limit - 1 would wrap round and let
    // rfind search all of it.
    if (limit == 0) continue;
    std::size_t column = seen.Of(lines.text(line)).rfind(wanted, limit - 1);
    if (column != std::u32string::npos) return FoundText{{line, column}, wanted.size()};
  }
  return std::nullopt;
}

// Lines that catch a fast search out: words cut by sequences, control
// characters, accents in both codings, broken UTF-8, and the two letters
// beyond ASCII that fold into it.
const char* const kAwkwardLines[] = {
    "An orc is here.",
    "or\x1b[31mc\x1b[0m in red",
    "ORC\r\x7f orc\tOrc",
    "caf\xc3\xa9 and CAF\xc3\x89",
    "caf\xe9 in Latin-1",
    "the \xe2\x84\xaa" "elvin sign: \xe2\x84\xaa" "ilo",
    "the long \xc5\xbf: mi\xc5\xbf\xc5\xbf and MISS",
    "broken \xc3 utf-8 \xa9\xff orc",
    "stra\xc3\x9f" "e STRASSE",
    "\x1b]0;title\x07shown after a title",
    "",
    "    ",
    "x\x1b[1;3",
};

// Several of these depend on the options: "[31m" shows up when sequences are not interpreted,
// "title" sits both inside a hidden title and in plain text, and "kilo" meets the Kelvin sign.
const char* const kTyped[] = {"orc", "ORC", "o", "k", "kilo", "miss", "ss", "s", "caf\xc3\xa9", "CAF\xc3\x89",
                              "\xc3\xa9", "\xe2\x84\xaa", "\t", " ", "[31m", "red", "title", "x", "in", "e s"};

TEST_F(Find, FindsWhatDecodingEveryLineFound) {
  std::mt19937 random(2);
  LineRing lines(40);
  for (const char* line : kAwkwardLines) lines.Push(line, "RECV");
  while (lines.Size() < 40) {
    std::string line;
    // Joins one to six pieces, so that an unfinished sequence runs into the next text: "x\x1b[1;3"
    // before "An orc" takes the "A" as its final byte. The fixed seed gives the same lines on each
    // run.
    for (int n = random() % 6; n >= 0; --n) line += kAwkwardLines[random() % std::size(kAwkwardLines)];
    lines.Push(line, "RECV");
  }
  SearchedLines fromRing = LinesOf(lines);
  SearchedLines byText = fromRing;
  byText.ring = nullptr;  // as the classic terminal hands them over
  for (EncodingSetting encoding : {EncodingSetting::SingleBytes, EncodingSetting::Auto, EncodingSetting::Utf8}) {
    for (bool matchCase : {false, true}) {
      for (bool interpret : {true, false}) {
        const FindOptions options{matchCase, interpret, encoding};
        for (const char* typed : kTyped) {
          // Goes on to End(), one past the newest line, since callers may start a backward search
          // there.
          for (std::uint64_t line = lines.First(); line <= lines.End(); ++line) {
            // Column 0 leaves nothing before it on its line, and 30 lies past the end of the
            // shorter lines.
            for (std::size_t column : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{30}}) {
              const LinePlace place{line, column};
              const auto next = ReferenceNext(byText, typed, place, options);
              const auto previous = ReferencePrevious(byText, typed, place, options);
              for (const SearchedLines* searched : {&fromRing, &byText}) {
                ASSERT_EQ(FindNext(*searched, typed, place, options), next)
                    << typed << " from " << line << "." << column << " case " << matchCase << " ansi " << interpret;
                ASSERT_EQ(FindPrevious(*searched, typed, place, options), previous)
                    << typed << " before " << line << "." << column << " case " << matchCase << " ansi " << interpret;
              }
            }
          }
        }
      }
    }
  }
}

// The find bar's search in steps of a few lines each against what it did in
// one go: the newest match for a new text, the one before or after the last
// match, going round once past the end, and lines let go meanwhile.
TEST_F(Find, ASearchInStepsFindsWhatItFoundInOneGo) {
  LineRing lines(700);
  for (int i = 0; i < 900; ++i) lines.Push(i % 97 == 0 ? "an orc " + std::to_string(i) : "line " + std::to_string(i), "RECV");
  const SearchedLines searched = LinesOf(lines);
  const FindOptions options;
  auto stepped = [&](std::string_view typed, TextSearch::Way way, std::optional<FoundText> from) {
    TextSearch search(typed, options, way, from);
    int steps = 1;
    while (!search.Step(searched, std::chrono::nanoseconds(0))) ++steps;
    return std::make_tuple(search.Found(), search.Wrapped(), steps);
  };
  const LinePlace newest{searched.end, 0};
  for (const char* typed : {"orc", "line 2", "dragon"}) {
    auto [found, wrapped, steps] = stepped(typed, TextSearch::Way::FromNewest, std::nullopt);
    EXPECT_EQ(found, ReferencePrevious(searched, typed, newest, options)) << typed;
    EXPECT_FALSE(wrapped);
    if (!found) {
      // Finding nothing means looking through the 700 lines, which must not happen in one step.
      EXPECT_GT(steps, 3) << "a long search takes several steps";
    }
  }
  // Every match in turn, older and newer, round past the ends.
  std::optional<FoundText> match = ReferencePrevious(searched, "orc", newest, options);
  // Twelve turns are more than the seven matches: from 873 the search goes down to 291, wraps to
  // 873 once and stops at 388. The loop for newer matches starts from there and wraps once as
  // well.
  for (int turn = 0; turn < 12; ++turn) {
    auto [found, wrapped, steps] = stepped("orc", TextSearch::Way::Older, match);
    std::optional<FoundText> expected = ReferencePrevious(searched, "orc", match->at, options);
    bool expectWrapped = !expected;
    if (!expected) expected = ReferencePrevious(searched, "orc", newest, options);
    EXPECT_EQ(found, expected) << "turn " << turn;
    EXPECT_EQ(wrapped, expectWrapped) << "turn " << turn;
    match = found;
  }
  for (int turn = 0; turn < 12; ++turn) {
    auto [found, wrapped, steps] = stepped("orc", TextSearch::Way::Newer, match);
    // One column past the start of the last match, or the same match would be found again.
    std::optional<FoundText> expected = ReferenceNext(searched, "orc", {match->at.line, match->at.column + 1}, options);
    bool expectWrapped = !expected;
    if (!expected) expected = ReferenceNext(searched, "orc", {searched.first, 0}, options);
    EXPECT_EQ(found, expected) << "turn " << turn;
    EXPECT_EQ(wrapped, expectWrapped) << "turn " << turn;
    match = found;
  }

  // Lines let go between steps are not looked at.
  TextSearch search("orc 2", options, TextSearch::Way::FromNewest, std::nullopt);
  EXPECT_FALSE(search.Step(LinesOf(lines), std::chrono::nanoseconds(0)));
  for (int i = 0; i < 690; ++i) lines.Push("newer", "RECV");
  while (!search.Step(LinesOf(lines), std::chrono::nanoseconds(0))) {
  }
  EXPECT_EQ(search.Found(), std::nullopt) << "orc 291 went meanwhile";
}

// The fast search takes an ASCII letter to match only ASCII letters, long s
// and the Kelvin sign: true of Qt's folding of every character.
TEST(FindFolding, OnlyTwoCharactersBeyondAsciiFoldIntoIt) {
  std::vector<char32_t> intoAscii;
  // Runs through the whole Unicode range, so a Qt whose tables fold another character into ASCII
  // fails here and not by a missed match.
  for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
    if (QChar::toCaseFolded(c) < 0x80) intoAscii.push_back(c);
  }
  EXPECT_EQ(intoAscii, (std::vector<char32_t>{0x17F, 0x212A}));
  // Within ASCII nothing but A to Z may change, each to the letter 32 above it.
  for (char32_t c = 0; c < 0x80; ++c) {
    EXPECT_EQ(QChar::toCaseFolded(c), c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
}

}  // namespace
}  // namespace kelda
