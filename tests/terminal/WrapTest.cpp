#include "terminal/Wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/Runs.h"

namespace kelda {
namespace {

using test::Styled;

// The rows' texts joined by "|".
std::string Rows(const WrappedLine& wrapped) {
  std::string out;
  for (const WrappedRow& row : wrapped.rows) {
    if (&row != &wrapped.rows.front()) out += '|';
    for (const StyledRun& piece : wrapped.PiecesOf(row)) out += piece.text;
  }
  return out;
}

std::string WrapText(std::string_view text, int width, TextCoding coding = TextCoding::Latin1) {
  std::vector<StyledRun> runs;
  if (!text.empty()) runs.push_back(Styled(text, 0, 0));
  WrappedLine wrapped;
  WrapRuns(runs, width, coding, wrapped);
  return Rows(wrapped);
}

TEST(WrapRuns, WrapsAtABlankNearTheEdgeOrHard) {
  struct Case {
    const char* text;
    int width;
    const char* rows;
  } cases[] = {
      {"hello world", 20, "hello world"},
      {"hello world", 11, "hello world"},
      // The blank just past the edge ends a full row and starts none.
      {"hello world", 5, "hello|world"},
      // A blank in the last quarter of the row.
      {"the quick brown fox", 10, "the quick|brown fox"},
      {"a long line of words that goes on and on", 16, "a long line of|words that goes|on and on"},
      // A blank too far from the edge: cut hard at the width.
      {"ab cdefghijkl", 8, "ab cdefg|hijkl"},
      {"abcde fghij", 8, "abcde fg|hij"},
      {"abcdef ghij", 8, "abcdef|ghij"},
      {"abcdefghij", 4, "abcd|efgh|ij"},
      // All the blanks at a wrap point go; a line's own leading blanks stay.
      {"abcd    efgh", 4, "abcd|efgh"},
      {"abc    defgh", 6, "abc   |defgh"},
      {"  indented", 20, "  indented"},
      {"abcd   ", 4, "abcd"},
      // Too narrow a window still shows every character.
      {"abc", 0, "a|b|c"},
      {"", 10, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, c.width), c.rows) << '"' << c.text << "\" at " << c.width;
}

TEST(WrapRuns, CountsCharactersAsTheLineIsDecoded) {
  // "héllo wörld": each accented letter is two bytes of UTF-8 but one column.
  EXPECT_EQ(WrapText("h\xc3\xa9llo w\xc3\xb6rld", 5, TextCoding::Utf8), "h\xc3\xa9llo|w\xc3\xb6rld");
  EXPECT_EQ(WrapText("\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", 2, TextCoding::Utf8),
            "\xe2\x82\xac\xe2\x82\xac|\xe2\x82\xac");
  // Shown as Latin-1 the same bytes are two characters each.
  EXPECT_EQ(WrapText("h\xc3\xa9llo", 5, TextCoding::Latin1), "h\xc3\xa9ll|o");
}

TEST(WrapRuns, RowsKeepTheLooksOfTheirPiecesAndTheirColumns) {
  std::vector<StyledRun> runs = {Styled("dark ", 1, 0), Styled("red text", 2, 0, "b")};
  WrappedLine wrapped;
  WrapRuns(runs, 8, TextCoding::Latin1, wrapped);
  EXPECT_EQ(wrapped.rows, (std::vector<WrappedRow>{{0, 2, 0, 8}, {2, 1, 9, 4}}));
  EXPECT_EQ(wrapped.pieces, (std::vector<StyledRun>{Styled("dark ", 1, 0), Styled("red", 2, 0, "b"), Styled("text", 2, 0, "b")}));

  // A line that fits is one row of the runs as they are; storage is reused.
  WrapRuns(runs, 80, TextCoding::Latin1, wrapped);
  EXPECT_EQ(wrapped.rows, (std::vector<WrappedRow>{{0, 2, 0, 13}}));
  EXPECT_EQ(wrapped.pieces, runs);
}

TEST(WrapRuns, RunsOfTheInterpreterWrapAsTheirVisibleText) {
  // 1000 characters from a server that does not wrap, coloured in the middle.
  std::string line = std::string(500, 'a') + "\x1b[31m" + std::string(500, 'b') + "\x1b[0m";
  std::vector<StyledRun> runs;
  StyleLine(line, {}, {}, runs);
  WrappedLine wrapped;
  WrapRuns(runs, 80, TextCoding::Latin1, wrapped);
  ASSERT_EQ(wrapped.rows.size(), 13u);
  std::size_t columns = 0;
  for (const WrappedRow& row : wrapped.rows) {
    EXPECT_EQ(row.column, columns);
    columns += row.columns;
  }
  EXPECT_EQ(columns, 1000u);
  EXPECT_EQ(wrapped.rows[6].pieceCount, 2u);  // columns 480..559 hold the change of colour
  EXPECT_EQ(wrapped.rows.back().columns, 40u);
}

}  // namespace
}  // namespace kelda
