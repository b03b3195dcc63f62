#include "terminal/TerminalModel.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/Runs.h"
#include "terminal/TerminalColours.h"

namespace kelda {
namespace {

using test::Styled;

const std::string kEsc = "\x1b";

// Ten-character words, so that rows of 25 columns wrap at known places.
std::string Words(int count) {
  std::string text;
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
  model.Push(kEsc + "[1;31mred starts", "RECV", true);
  model.Push("an echo", "SEND", false);
  model.Push("still red" + kEsc + "[0m back", "RECV", true);
  model.Push("plain", "RECV", true);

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
  EXPECT_EQ(model.RowsOf(1), 3u);
  EXPECT_EQ(model.TotalRows(), 5u);
  EXPECT_EQ(model.PlaceOfRow(0), (RowPlace{0, 0}));
  EXPECT_EQ(model.PlaceOfRow(3), (RowPlace{1, 2}));
  EXPECT_EQ(model.PlaceOfRow(4), (RowPlace{2, 0}));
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
  model.Push("caf\xc3\xa9s " + kEsc + "[31mnow", "RECV", true);  // "cafés now": 9 characters
  EXPECT_EQ(model.CodingOf(0), TextCoding::Utf8);
  EXPECT_EQ(model.RowsOf(0), 2u);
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

TEST(TerminalModel, RevealBringsALineOnScreenOnlyWhenItIsOff) {
  TerminalModel model(100);
  model.SetLook(Columns(25));
  model.SetRowsShown(6);
  for (int i = 0; i < 30; ++i) model.Push(i == 10 ? Words(5) : "line", "RECV", true);
  model.Reveal(28, 0);
  EXPECT_TRUE(model.Following()) << "already on screen";
  model.Reveal(10, 45);  // on the third row of the wrapped line
  EXPECT_EQ(model.TopIndex(), model.RowIndex({10, 2}) - 2);
  std::uint64_t top = model.TopIndex();
  model.Reveal(11, 0);
  EXPECT_EQ(model.TopIndex(), top);
}

}  // namespace
}  // namespace kelda
