/*
 * Checks how a bounded store of terminal lines is coloured, wrapped into rows and seen through a
 * window of a few rows. Push adds a line under a number that is not used again, SetLook decides
 * how lines are cut into rows, and PlaceOfRow and RowIndex translate between a row's index and its
 * line and row. The window either follows the newest row or stands on a place, which ScrollTo and
 * Reveal change. After a change of width some lines may wait to be cut until SettleRows has run to
 * its end, so row totals are final only then. The tests build their own models and share nothing
 * that changes.
 */
#include "terminal/TerminalModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "terminal/Runs.h"
#include "terminal/TerminalColours.h"

namespace kelda {
namespace {

using test::Styled;

const std::string kEsc = "\x1b";

// Ten-character words, so that rows of 25 columns wrap at known places.
std::string Words(int count) {
  std::string text;
  // Counting from 100000 keeps the number at six digits, so n words take 11n - 1 columns: five
  // take 54. In 25 columns two words and their blank fill 21, and a third would need 32.
  for (int i = 0; i < count; ++i) text += (i > 0 ? " " : "") + std::string("word") + std::to_string(100000 + i);
  return text;
}

LineLook Columns(int columns, bool wrap = true) {
  LineLook look;
  look.columns = columns;
  look.wrap = wrap;
  return look;
}

TEST(TerminalModel, GameColoursCarryFromLineToLineAndTheProgramsLinesStartPlain) {
  TerminalModel model(10);
  // The red is left open here. The last argument is true for lines that take part in the carried
  // colour: the echo, pushed with false, neither shows the red nor ends it, and the reset in the
  // third line is what leaves the fourth plain.
  model.Push(kEsc + "[1;31mred starts", "RECV", true);
  model.Push("an echo", "SEND", false);
  model.Push("still red" + kEsc + "[0m back", "RECV", true);
  model.Push("plain", "RECV", true);

  // Code 31 is colour 1, and bold moves it up by 8 to the bright half of the table: 9.
  const Colour red = kTerminalColours[9];
  WrappedLine rows;
  model.StyleRows(1, rows);
  EXPECT_EQ(rows.pieces, (std::vector<StyledRun>{Styled("an echo", DarkKindColour("SEND"), kDarkBackground)}));
  model.StyleRows(2, rows);
  EXPECT_EQ(rows.pieces, (std::vector<StyledRun>{Styled("still red", red, kDarkBackground, "b"),
                                                 Styled(" back", kDarkText, kDarkBackground)}));
  model.StyleRows(3, rows);
  EXPECT_EQ(rows.pieces, (std::vector<StyledRun>{Styled("plain", kDarkText, kDarkBackground)}));
}

TEST(TerminalModel, RowsAreCountedAsWrappedAndAgainWhenTheWidthChanges) {
  TerminalModel model(10);
  model.SetLook(Columns(25));
  model.Push("short", "RECV", true);
  model.Push(Words(5), "RECV", true);  // 54 columns: rows of two words
  model.Push("", "RECV", true);
  // Row 0 is the short line, rows 1 to 3 are the long one and row 4 is the empty line, which still
  // takes a row.
  EXPECT_EQ(model.RowsOf(1), 3u);
  EXPECT_EQ(model.TotalRows(), 5u);
  EXPECT_EQ(model.PlaceOfRow(0), (RowPlace{0, 0}));
  EXPECT_EQ(model.PlaceOfRow(3), (RowPlace{1, 2}));
  EXPECT_EQ(model.PlaceOfRow(4), (RowPlace{2, 0}));
  // The two translations must undo each other for any row held, or scrolling to a place would land
  // elsewhere.
  for (std::uint64_t row = 0; row < model.TotalRows(); ++row) EXPECT_EQ(model.RowIndex(model.PlaceOfRow(row)), row);

  EXPECT_TRUE(model.SetLook(Columns(60)));
  EXPECT_EQ(model.RowsOf(1), 1u);
  EXPECT_EQ(model.TotalRows(), 3u);
  EXPECT_FALSE(model.SetLook(Columns(60))) << "the same look lays nothing out again";
  model.SetLook(Columns(25, false));
  EXPECT_EQ(model.TotalRows(), 3u) << "without wrapping every line is one row";
}

TEST(TerminalModel, ColumnsCountWhatIsShown) {
  TerminalModel model(10);
  LineLook look = Columns(6);
  look.encoding = EncodingSetting::Auto;
  model.SetLook(look);
  // The two bytes of "é" count as one column and the escape as none. Six columns hold "cafés " and
  // leave "now" for a second row.
  model.Push("caf\xc3\xa9s " + kEsc + "[31mnow", "RECV", true);  // "cafés now": 9 characters
  EXPECT_EQ(model.CodingOf(0), TextCoding::Utf8);
  EXPECT_EQ(model.RowsOf(0), 2u);
  // Shown as text, the escape adds five characters, 14 in all, and those no longer fit in two rows
  // of six.
  look.interpretSequences = false;  // ANSI off: the escape is shown, as characters
  model.SetLook(look);
  EXPECT_EQ(model.RowsOf(0), 3u);
}

TEST(TerminalModel, AWindowFollowsTheNewestLineOrStandsWhereItWasPut) {
  TerminalModel model(100);
  model.SetRowsShown(5);
  for (int i = 0; i < 20; ++i) model.Push("line " + std::to_string(i), "RECV", true);
  EXPECT_TRUE(model.Following());
  EXPECT_EQ(model.TopIndex(), 15u);
  EXPECT_EQ(model.MaxTopIndex(), 15u);

  model.ScrollTo(3);
  EXPECT_FALSE(model.Following());
  model.Push("newer", "RECV", true);
  EXPECT_EQ(model.Top(), (RowPlace{3, 0})) << "newer lines leave a window that stands where it is";
  model.ScrollTo(model.MaxTopIndex());
  EXPECT_TRUE(model.Following()) << "scrolled to the end, it follows again";
  // An index past the end is cut down to the last one that still fills the window.
  model.ScrollTo(1000);
  EXPECT_EQ(model.TopIndex(), model.MaxTopIndex());
}

TEST(TerminalModel, AWindowWhoseTopLineIsLetGoMovesToTheOldestLine) {
  TerminalModel model(10);
  model.SetRowsShown(3);
  for (int i = 0; i < 10; ++i) model.Push("line " + std::to_string(i), "RECV", true);
  model.ScrollTo(2);
  for (int i = 0; i < 2; ++i) model.Push("more", "RECV", true);
  EXPECT_EQ(model.Top(), (RowPlace{2, 0}));
  EXPECT_EQ(model.TopIndex(), 0u) << "its line is now the oldest held";
  model.Push("more", "RECV", true);
  EXPECT_EQ(model.Top(), (RowPlace{3, 0}));
  EXPECT_EQ(model.TotalRows(), 10u);
}

TEST(TerminalModel, LinesTooManyBytesForTheBoundGoOldestFirstWithTheirRows) {
  // The second bound counts bytes of text and is reached long before the hundred lines are. A line
  // of 100 characters without blanks is cut at the width, into four rows of 25.
  TerminalModel model(100, 1000);
  model.SetLook(Columns(25));
  model.SetRowsShown(4);
  for (int i = 0; i < 50; ++i) model.Push(std::to_string(i % 10) + std::string(99, 'x'), "RECV", true);
  EXPECT_EQ(model.Lines().Size(), 10u) << "ten lines of a hundred bytes fill a thousand";
  EXPECT_EQ(model.Lines().First(), 40u);
  EXPECT_LE(model.Lines().TextBytes(), 1000u);
  EXPECT_EQ(model.TotalRows(), 10u * 4u) << "the rows of the lines let go are gone too";
  EXPECT_EQ(model.Top(), (RowPlace{49, 0})) << "the window follows the newest line";
  model.Push("short", "RECV", true);
  EXPECT_EQ(model.Lines().First(), 41u);
  EXPECT_EQ(model.TotalRows(), 9u * 4u + 1u);
}

TEST(TerminalModel, RevealBringsALineOnScreenOnlyWhenItIsOff) {
  TerminalModel model(100);
  model.SetLook(Columns(25));
  model.SetRowsShown(6);
  for (int i = 0; i < 30; ++i) model.Push(i == 10 ? Words(5) : "line", "RECV", true);
  model.Reveal(28, 0);
  EXPECT_TRUE(model.Following()) << "already on screen";
  // The words start at columns 0, 11, 22, 33 and 44, two to a row, so column 45 is on the third
  // row. That is row 12, and the window moves to 10, two rows above it.
  model.Reveal(10, 45);  // on the third row of the wrapped line
  EXPECT_EQ(model.TopIndex(), model.RowIndex({10, 2}) - 2);
  std::uint64_t top = model.TopIndex();
  model.Reveal(11, 0);
  EXPECT_EQ(model.TopIndex(), top);

  // Read back, the window stays read back when the line is among the newest.
  model.Reveal(29, 0);
  // The window reaches the last possible top yet doesn't follow, unlike after ScrollTo to that
  // same index.
  EXPECT_FALSE(model.Following());
  EXPECT_EQ(model.TopIndex(), model.MaxTopIndex());
  model.Push("newer", "RECV", true);
  EXPECT_LT(model.TopIndex(), model.MaxTopIndex()) << "it stands while lines come";
}

// What the rows from `place` on show: line, row and the text of each piece.
std::vector<std::string> RowsFrom(TerminalModel& model, RowPlace place, std::size_t count) {
  std::vector<std::string> shown;
  WrappedLine rows;
  for (std::uint64_t line = place.line; line < model.Lines().End() && shown.size() < count; ++line) {
    model.StyleRows(line, rows);
    // The first line starts at the row asked for, later ones at their first row.
    for (std::size_t row = line == place.line ? place.row : 0; row < rows.rows.size() && shown.size() < count; ++row) {
      // The bars mark where pieces end, so rows with the same text but cut into other pieces
      // compare unequal.
      std::string text = std::to_string(line) + "." + std::to_string(row) + ":";
      for (const StyledRun& piece : rows.PiecesOf(rows.rows[row])) text += std::string(piece.text) + "|";
      shown.push_back(text);
    }
  }
  return shown;
}

// A new width cuts only the rows on screen at once, the rest later. Against
// the same lines laid out at that width from the start: the rows on screen
// at once, and everything once the rest is cut: every row's place, the
// window and the scroll range.
TEST(TerminalModel, ANewWidthGivesTheRowsLayingOutAfreshGives) {
  struct Case {
    std::size_t capacity;
    int lines;
    int from;
    int to;
    bool stand;        // the window stands back in the scrollback
    int linesAfter;    // lines that come before the rest is cut
  } cases[] = {
      {1000, 300, 80, 25, false, 0}, {1000, 300, 25, 80, false, 0}, {1000, 300, 80, 7, true, 0},
      {50, 300, 80, 31, false, 5},   {50, 300, 80, 31, true, 5},    {1000, 600, 31, 25, true, 40},
      {1000, 10, 80, 25, false, 3},
  };
  // A fixed seed gives the same lines on each run. The pieces mix what makes cutting hard: escapes
  // that take no column, a two-byte character, runs of blanks and a word too long for the
  // narrowest width.
  std::mt19937 random(1);
  const std::string pieces[] = {"word ", "alongerword ", kEsc + "[1;33m", "x", "caf\xc3\xa9 ", "   ", "nospacesatallhere"};
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    for (int i = 0; i < c.lines + c.linesAfter; ++i) {
      std::string line;
      for (int n = random() % 30; n > 0; --n) line += pieces[random() % std::size(pieces)];
      lines.push_back(line);
    }
    LineLook look = Columns(c.from);
    look.encoding = EncodingSetting::Auto;
    TerminalModel model(c.capacity);
    model.SetLook(look);
    model.SetRowsShown(12);
    for (int i = 0; i < c.lines; ++i) model.Push(lines[i], i % 9 == 0 ? "SEND" : "RECV", i % 9 != 0);
    // Scrolled before the width changes, so that the window has to keep its place while the rows
    // around it are cut anew.
    if (c.stand) model.ScrollTo(model.TotalRows() / 3);

    look.columns = c.to;
    model.SetLook(look);
    EXPECT_FALSE(model.RowsSettled()) << "lines wider than " << c.to << " wait to be cut";
    // These arrive while older lines still wait. With a capacity of 50 they also push out lines
    // that may never have been cut.
    for (int i = c.lines; i < c.lines + c.linesAfter; ++i) model.Push(lines[i], "RECV", true);

    // Has its look before the first line arrives, so nothing is ever laid out at the old width; it
    // gets the same lines with the same kinds.
    TerminalModel fresh(c.capacity);
    fresh.SetLook(look);
    fresh.SetRowsShown(12);
    for (int i = 0; i < c.lines + c.linesAfter; ++i) {
      fresh.Push(lines[i], i < c.lines && i % 9 == 0 ? "SEND" : "RECV", !(i < c.lines && i % 9 == 0));
    }
    const std::string name = std::to_string(c.from) + " to " + std::to_string(c.to) + (c.stand ? " standing" : "");
    const RowPlace top = model.Top();
    // A window that follows ends at the newest row, as laid out afresh.
    if (!c.stand) {
      EXPECT_EQ(top, fresh.Top()) << name;
    }
    EXPECT_EQ(RowsFrom(model, top, 12), RowsFrom(fresh, top, 12)) << name;
    std::uint64_t onScreen = 0;
    for (std::uint64_t line = top.line; line < model.Lines().End() && onScreen < 12; ++line) {
      EXPECT_EQ(model.RowsOf(line), fresh.RowsOf(line)) << name << ": line " << line << " is on screen, so it is cut";
      // Rows of the top line above the window don't count: a line of five rows entered at row 2
      // adds three.
      onScreen += model.RowsOf(line) - (line == top.line ? top.row : 0);
    }
    // The total may still mix old and new cuts here, so it is not compared with the fresh model
    // yet.
    for (std::uint64_t row = 0; row < model.TotalRows(); ++row) {
      ASSERT_EQ(model.RowIndex(model.PlaceOfRow(row)), row) << name << ": rows counted so far agree among themselves";
    }

    // Works in short slices and returns true once no line waits.
    while (!model.SettleRows(std::chrono::microseconds(50))) {
    }
    ASSERT_EQ(model.TotalRows(), fresh.TotalRows()) << name;
    for (std::uint64_t row = 0; row < fresh.TotalRows(); ++row) {
      ASSERT_EQ(model.PlaceOfRow(row), fresh.PlaceOfRow(row)) << name << " row " << row;
    }
    // The fresh model has been following the end. The place is turned into its own row index
    // first, since ScrollTo takes an index.
    if (c.stand) fresh.ScrollTo(fresh.RowIndex(top));
    EXPECT_EQ(model.Following(), fresh.Following()) << name;
    EXPECT_EQ(model.TopIndex(), fresh.TopIndex()) << name;
    EXPECT_EQ(model.MaxTopIndex(), fresh.MaxTopIndex()) << name;
    EXPECT_EQ(model.Top(), top) << name << ": the window stays on its rows";
  }
}

}  // namespace
}  // namespace kelda
