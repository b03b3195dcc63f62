#include <gtest/gtest.h>

#include "platform/FieldReader.h"
#include "platform/ProgramLine.h"

namespace kelda {
namespace {

using Fields = std::vector<std::string>;

TEST(FieldReader, CutsAtCommasAndLineEnds) {
  struct Case {
    std::string text;
    Fields fields;
  } cases[] = {
      {"orc,kill orc\r\nhp,rest\r\n", {"orc", "kill orc", "hp", "rest"}},
      {"a,b\nc,d", {"a", "b", "c", "d"}},                     // LF only, no last line end
      {"a,b\rc,d\r", {"a", "b", "c", "d"}},                   // CR only
      {"a,b,c\r\nd", {"a", "b", "c", "d"}},                   // a third field runs on
      {"  a ,  b  \r\n", {"a ", "b  "}},                      // blanks before skipped, after kept
      {"a\r\n\r\n   \r\nb\n\n", {"a", "b"}},                   // blank lines give nothing
      {"a,\r\nb", {"a", "", "b"}},                            // a comma owes a field
      {",b", {"", "b"}},
      {"a,", {"a", ""}},
      {"a,,b", {"a", "", "b"}},
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadFields(c.text), c.fields) << c.text;
}

TEST(FieldReader, QuotedFieldsHoldCommasAndLineEnds) {
  struct Case {
    std::string text;
    Fields fields;
  } cases[] = {
      {"orc,\"kill orc, get all\"\r\n", {"orc", "kill orc, get all"}},
      {"\"a\" junk,b", {"a", "b"}},                    // text after the closing quote is skipped
      {"\"a\"junk\r\nb", {"a", "b"}},
      {"  \" x \",y", {" x ", "y"}},                   // blanks inside the quotes stay
      {"\"\",y", {"", "y"}},
      {"\"two\r\nlines\",y", {"two\r\nlines", "y"}},   // runs to the next quote
      {"ab\"c,d", {"ab\"c", "d"}},                     // a quote inside a field is text
      {"a,\"never closed, b\r\nc,d", {"a", "never closed, b\r\nc,d"}},
      {"a,\"", {"a", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadFields(c.text), c.fields) << c.text;
}

TEST(FieldReader, TellsTheLineOfAQuoteThatNeverCloses) {
  struct Case {
    std::string text;
    std::size_t line;
  } cases[] = {
      {"a,\"never closed, b\r\nc,d", 1},
      {"hello\r\n\"bad, say x\r\nfoo, bar\r\n", 2},
      {"a\rb\n\r\n  \"x", 4},                       // each kind of line end counts once
      {"\"two\r\nlines\",y\n\"open", 3},
      {"\"closed\",y\r\nab\"c,d\r\n", 0},            // a quote inside a field opens nothing
      {"", 0},
  };
  for (const Case& c : cases) {
    std::size_t line = 99;
    EXPECT_EQ(ReadFields(c.text, line), ReadFields(c.text)) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
  }
}

TEST(FieldReader, KeepsEveryOtherByteAndLongFields) {
  const std::string binary("\x01\x00\xff\x1a\x7f", 5);
  EXPECT_EQ(ReadFields(binary + ",12.50\r\n"), (Fields{binary, "12.50"}));
  const std::string huge(1 << 20, 'x');
  EXPECT_EQ(ReadFields(huge + "," + huge), (Fields{huge, huge}));
}

TEST(ProgramLine, CutsAtBlanksWithoutEmptyArguments) {
  struct Case {
    const char* line;
    Fields pieces;
  } cases[] = {
      {"/usr/bin/xdg-open Trigger.txt", {"/usr/bin/xdg-open", "Trigger.txt"}},
      {"  ed   a  b ", {"ed", "a", "b"}},
      {"ed \"my file\";rm -rf ~", {"ed", "\"my", "file\";rm", "-rf", "~"}},
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitProgramLine(c.line), c.pieces) << c.line;
}

TEST(ProgramLine, DoubleQuotesCanGroupWords) {
  struct Case {
    const char* line;
    Fields pieces;
  } cases[] = {
      {"\"my viewer\" \"a  file.txt\" x", {"my viewer", "a  file.txt", "x"}},
      {"a \"\" b", {"a", "", "b"}},                        // an empty argument, given on purpose
      {"pre\"fix suf\"fix", {"prefix suffix"}},            // quotes join what touches them
      {"say \"never closed", {"say", "never closed"}},
      {"x;y $(rm -rf ~) 'a b'", {"x;y", "$(rm", "-rf", "~)", "'a", "b'"}},  // nothing else means anything
      {"  ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitProgramLine(c.line, Quotes::GroupWords), c.pieces) << c.line;
}

}  // namespace
}  // namespace kelda
