// The terminal's lines as the plain text a screen reader gets, and what each
// update says changed: growing lines, new ones, the oldest let go in steps,
// a terminal that starts afresh.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/TerminalText.h"

namespace kelda {
namespace {

// Lines numbered from `first`, as a terminal hands them over.
struct FakeLines {
  std::uint64_t first = 1;
  std::vector<std::string> text;
  SearchedLines Lines() const {
    return {first, first + text.size(), [this](std::uint64_t n) { return std::string_view(text[n - first]); }};
  }
};

TEST(TerminalText, TellsWhatEachUpdateAddsAtTheEnd) {
  FakeLines lines{1, {"\x1b[31mred\x1b[0m one", "HP: 5>"}};
  TerminalText text;
  TerminalText::Change change = text.Update(lines.Lines(), {});
  EXPECT_EQ(text.Text(), "red one\nHP: 5>");
  EXPECT_EQ(change.inserted, "red one\nHP: 5>");

  // The prompt shown while waiting grows into its line; a new line follows.
  lines.text.back() = "HP: 5> You rest.";
  lines.text.push_back("A bell rings.");
  change = text.Update(lines.Lines(), {});
  EXPECT_EQ(change.position, 14);
  EXPECT_EQ(change.inserted, " You rest.\nA bell rings.");
  EXPECT_TRUE(change.replaced.isEmpty());
  EXPECT_EQ(text.Text(), "red one\nHP: 5> You rest.\nA bell rings.");

  // A newest line that changed otherwise is replaced in place.
  lines.text.back() = "A gong rings.";
  change = text.Update(lines.Lines(), {});
  EXPECT_EQ(change.position, 25);
  EXPECT_EQ(change.replaced, "A bell rings.");
  EXPECT_EQ(change.inserted, "A gong rings.");

  EXPECT_TRUE(text.Update(lines.Lines(), {}).Empty());
}

TEST(TerminalText, PlacesAndOffsetsAgreeAcrossWideCharacters) {
  FakeLines lines{7, {"ab", "\xF0\x9F\x90\x89 dragon", "caf\xC3\xA9 \x1b[1mend"}};
  TerminalText text;
  text.Update(lines.Lines(), {true, true, EncodingSetting::Utf8});
  EXPECT_EQ(text.Text(), QString::fromUtf8("ab\n\xF0\x9F\x90\x89 dragon\ncaf\xC3\xA9 end"));
  // The dragon is one character shown and two of the text.
  const LinePlace places[] = {{7, 0}, {7, 2}, {8, 0}, {8, 1}, {8, 3}, {9, 4}, {9, 8}};
  for (LinePlace place : places) EXPECT_EQ(text.PlaceOf(text.OffsetOf(place)), place) << place.line << ":" << place.column;
  EXPECT_EQ(text.OffsetOf({8, 1}), 5);
  EXPECT_EQ(text.LineStart(6), 3);
  EXPECT_EQ(text.LineEnd(3), 12);
}

TEST(TerminalText, LetsTheOldestGoInStepsAndStartsAfreshAfterAReset) {
  FakeLines lines;
  for (std::size_t i = 0; i < TerminalText::kKeptLines; ++i) lines.text.push_back("line " + std::to_string(i));
  TerminalText text;
  text.Update(lines.Lines(), {});
  EXPECT_EQ(text.EndLine() - text.FirstLine(), TerminalText::kKeptLines);

  // Up to a step more is held; past it, the oldest step goes at once.
  for (std::size_t i = 0; i < TerminalText::kDropStep; ++i) lines.text.push_back("more");
  EXPECT_TRUE(text.Update(lines.Lines(), {}).removed.isEmpty());
  lines.text.push_back("last");
  const int before = text.Length();
  TerminalText::Change change = text.Update(lines.Lines(), {});
  EXPECT_TRUE(change.removed.startsWith("line 0\nline 1\n"));
  EXPECT_TRUE(change.removed.endsWith("line 500\n"));
  EXPECT_EQ(text.EndLine() - text.FirstLine(), TerminalText::kKeptLines);
  EXPECT_EQ(change.position, before - change.removed.size());
  EXPECT_EQ(change.inserted, "\nlast");
  EXPECT_TRUE(text.Text().endsWith("more\nlast"));

  // A scrollback smaller than the text lets lines go: they go from the text too.
  FakeLines small{1, {"one", "two", "three"}};
  TerminalText held;
  held.Update(small.Lines(), {});
  small.first = 3;
  small.text = {"three", "four"};
  change = held.Update(small.Lines(), {});
  EXPECT_EQ(change.removed, "one\ntwo\n");
  EXPECT_EQ(change.position, 5);
  EXPECT_EQ(change.inserted, "\nfour");
  EXPECT_EQ(held.Text(), "three\nfour");
  EXPECT_EQ(held.FirstLine(), 3u);
  EXPECT_EQ(held.OffsetOf({4, 1}), 7);

  // The classic buffer emptied and started again: everything is new.
  FakeLines reset{1, {"", "after"}};
  change = text.Update(reset.Lines(), {});
  EXPECT_FALSE(change.replaced.isEmpty());
  EXPECT_EQ(change.position, 0);
  EXPECT_EQ(text.Text(), "\nafter");
}

}  // namespace
}  // namespace kelda
