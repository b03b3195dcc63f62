#include "terminal/ControlSequences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "terminal/ByteScan.h"
#include "terminal/Runs.h"
#include "terminal/TerminalColours.h"

namespace kelda {
namespace {

using test::Styled;
using Runs = std::vector<StyledRun>;

// The line kind's colour and the surface's background, told apart from
// every terminal colour.
constexpr Colour kKind = 0x123456;
constexpr Colour kSurface = 0x654321;
constexpr LineDefaults kDefaults{kKind, kSurface, true};

const Colour* const T = kTerminalColours.data();

StyledRun Plain(std::string_view text, std::string_view flags = "") { return Styled(text, kKind, kSurface, flags); }

Runs Style(std::string_view line, const LineDefaults& defaults = kDefaults) {
  Runs runs;
  StyleLine(line, {}, defaults, runs);
  return runs;
}

struct Case {
  const char* line;
  Runs runs;
};

void ExpectRuns(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(Style(c.line), c.runs) << testing::PrintToString(std::string(c.line));
}

TEST(StyleLine, ColoursAsRealServersSendThem) {
  ExpectRuns({
      {"plain text", {Plain("plain text")}},
      // TinyMUX: attributes and colours in separate sequences.
      {"\x1b[1m\x1b[31mred text\x1b[0m after", {Styled("red text", T[9], kSurface, "b"), Plain(" after")}},
      // ROM-style: one combined list.
      {"\x1b[1;31mDanger\x1b[0m!", {Styled("Danger", T[9], kSurface, "b"), Plain("!")}},
      {"\x1b[0;32mok\x1b[m.", {Styled("ok", T[2], kSurface), Plain(".")}},
      {"\x1b[1;31;40mX", {Styled("X", T[9], T[0], "b")}},
      {"\x1b[94;103mX", {Styled("X", T[12], T[11])}},
      {"\x1b[31;42mA\x1b[39mB\x1b[49mC", {Styled("A", T[1], T[2]), Styled("B", kKind, T[2]), Plain("C")}},
      // 256 colours: the basic sixteen, the cube, the greys.
      {"\x1b[38;5;209mX", {Styled("X", 0xFF875F, kSurface)}},
      {"\x1b[38;5;3mX\x1b[48;5;232mY", {Styled("X", T[3], kSurface), Styled("Y", T[3], 0x080808)}},
      {"\x1b[38;5;255;48;5;16mX", {Styled("X", 0xEEEEEE, 0x000000)}},
      // 24-bit colours, with ";" and with ":".
      {"\x1b[38;2;255;128;0mX\x1b[48;2;0;0;64mY", {Styled("X", 0xFF8000, kSurface), Styled("Y", 0xFF8000, 0x000040)}},
      {"\x1b[38:2::10:20:30mX\x1b[38:2:1:2:3mY\x1b[48:5:196mZ",
       {Styled("X", 0x0A141E, kSurface), Styled("Y", 0x010203, kSurface), Styled("Z", 0x010203, 0xFF0000)}},
      // A colour form that holds no colour sets nothing and eats no more of the list.
      {"\x1b[38;5;300mX", {Plain("X")}},
      {"\x1b[38;5mX", {Plain("X")}},
      {"\x1b[38;2;1;2mX", {Plain("X")}},
      {"\x1b[38;7;1mX", {Plain("X", "b")}},
      {"\x1b[99999999999;1mX", {Plain("X", "b")}},
      {"\x1b[;1mX", {Plain("X", "b")}},
  });
}

TEST(StyleLine, BoldBrightensOnlyTheBasicColours) {
  ExpectRuns({
      {"\x1b[33;1mA\x1b[22mB", {Styled("A", T[11], kSurface, "b"), Styled("B", T[3], kSurface)}},
      {"\x1b[1;93mX", {Styled("X", T[11], kSurface, "b")}},
      {"\x1b[1;38;5;1mX", {Styled("X", T[1], kSurface, "b")}},
      {"\x1b[1;41mX", {Styled("X", kKind, T[1], "b")}},
      {"\x1b[1mX", {Plain("X", "b")}},
  });
}

TEST(StyleLine, AttributesAndTheirOffs) {
  ExpectRuns({
      {"\x1b[2mA\x1b[22mB", {Plain("A", "f"), Plain("B")}},
      {"\x1b[1;2mA\x1b[21mB", {Plain("A", "bf"), Plain("B", "f")}},
      {"\x1b[3mA\x1b[23mB", {Plain("A", "i"), Plain("B")}},
      {"\x1b[4mA\x1b[24mB\x1b[4:3mC\x1b[4:0mD", {Plain("A", "u"), Plain("B"), Plain("C", "u"), Plain("D")}},
      {"\x1b[9mA\x1b[29mB", {Plain("A", "s"), Plain("B")}},
      {"\x1b[1;3;4;9mA\x1b[0mB", {Plain("A", "bius"), Plain("B")}},
      {"\x1b[7mA\x1b[27mB", {Styled("A", kSurface, kKind), Plain("B")}},
      {"\x1b[31;44;7mX", {Styled("X", T[4], T[1])}},
      {"\x1b[1;31;7mX", {Styled("X", kSurface, T[9], "b")}},
      {"\x1b[5;31mA\x1b[25mB", {Styled("A", T[9], kSurface, "b"), Styled("B", T[1], kSurface)}},
  });
  EXPECT_EQ(Style("\x1b[5;31mX", {kKind, kSurface, false}), (Runs{Styled("X", T[1], kSurface)}));
}

TEST(StyleLine, OtherSequencesDrawNothingAndEatNoText) {
  ExpectRuns({
      {"\x1b[2JWelcome", {Plain("Welcome")}},
      {"abc\x1b[Kdef", {Plain("abc"), Plain("def")}},
      {"\x1b[10;20Hx\x1b[2A\x1b[?25ly", {Plain("x"), Plain("y")}},
      // Not SGR although they end in "m": a private marker, an intermediate byte.
      {"\x1b[>1mA\x1b[1 mB", {Plain("A"), Plain("B")}},
      // ESC with one byte, with intermediates, and strings up to BEL or ESC "\".
      {"\x1b(Bx\x1b" "7y\x1b=z", {Plain("x"), Plain("y"), Plain("z")}},
      {"\x1b]0;title\x07text", {Plain("text")}},
      {"\x1b]0;title\x1b\\text", {Plain("text")}},
      {"\x1bPdevice\x1b[1mX", {Plain("X", "b")}},
      // A lone ESC goes; what follows it is read as what it is.
      {"a\x1b\x1b[31mb", {Plain("a"), Styled("b", T[1], kSurface)}},
      {"a\x1b\xe9", {Plain("a"), Plain("\xe9")}},
      // Cut off by the end of the line: dropped unapplied.
      {"abc\x1b[1;3", {Plain("abc")}},
      {"abc\x1b", {Plain("abc")}},
      {"abc\x1b]title", {Plain("abc")}},
      // Control characters draw nothing; TAB is text.
      {"a\x07" "b\tc\r\n\x7f", {Plain("a"), Plain("b\tc")}},
      {"", {}},
      {"\x1b[31m\x1b[0m", {}},
  });
}

// As on a VT-style terminal, a control character met inside a sequence is
// carried out (here it does nothing) and the sequence goes on; CAN and SUB
// cancel it, ESC starts a new one.
TEST(StyleLine, AControlCharacterInsideASequenceLeavesItWhole) {
  using namespace std::string_literals;
  EXPECT_EQ(Style("\x1b[31\0mX"s), Runs{Styled("X", T[1], kSurface)});
  ExpectRuns({
      {"\x1b[1;\x07" "31mX", {Styled("X", T[9], kSurface, "b")}},
      {"\x1b[3\x01" "1;4\x1f" "4mX", {Styled("X", T[1], T[4])}},
      {"\x1b[\t31mX", {Styled("X", T[1], kSurface)}},
      {"\x1b[31\x7fmX", {Styled("X", T[1], kSurface)}},
      {"\x1b\x05[31mX", {Styled("X", T[1], kSurface)}},
      {"\x1b[2\x0eJWelcome", {Plain("Welcome")}},
      {"\x1b(\x0f" "Bx", {Plain("x")}},
      // CAN and SUB cancel the sequence, unapplied; the text after it is text.
      {"\x1b[31\x18mX", {Plain("mX")}},
      {"\x1b[1;\x1a" "31mX", {Plain("31mX")}},
      {"\x1b\x18[31mX", {Plain("[31mX")}},
      {"\x1b]0;ti\x18tle", {Plain("tle")}},
      // ESC inside a sequence starts a new one.
      {"\x1b[1;\x1b[32mX", {Styled("X", T[2], kSurface)}},
  });
}

TEST(StyleLine, AttributesCarryFromLineToLine) {
  Runs runs;
  TextAttributes end = StyleLine("\x1b[1;32mgreen", {}, kDefaults, runs);
  EXPECT_EQ(StyleLine("still", end, kDefaults, runs), end);
  EXPECT_EQ(runs, (Runs{Styled("still", T[10], kSurface, "b")}));

  // The defaults are the new line's own: a reset gives its kind's colour.
  constexpr LineDefaults other{0xABCDEF, kSurface, true};
  TextAttributes reset = StyleLine("x\x1b[0my", end, other, runs);
  EXPECT_EQ(runs, (Runs{Styled("x", T[10], kSurface, "b"), Styled("y", 0xABCDEF, kSurface)}));
  EXPECT_EQ(reset, TextAttributes{});

  // An unfinished sequence at the end changes nothing.
  EXPECT_EQ(StyleLine("a\x1b[0", end, kDefaults, runs), end);
}

TEST(VisibleText, IsTheRunsWithoutTheirSequences) {
  std::string text = "old";
  VisibleText("\x1b[1;31mThe \x1b[0morc\x1b[K hits\x07 you\x1b[", text);
  EXPECT_EQ(text, "The orc hits you");
}

// Plain text is passed over many bytes at a time; whatever the bytes next
// to a control character or a byte above 127 and wherever it falls in a
// block, it is found.
TEST(VisibleText, EveryControlCharacterIsFoundWhereverItFalls) {
  auto isControl = [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; };
  const std::string bytes = std::string("\x00\x01\x07\t\x1f \x20~\x7f\x80\xa0\xff\r\nab", 17) + "\x1b[1mc";
  std::mt19937 random(9);
  std::vector<StyledRun> runs;
  std::string visible;
  for (int round = 0; round < 4000; ++round) {
    std::string line;
    for (int i = 0, length = static_cast<int>(random() % 70); i < length; ++i) {
      // Mostly plain letters, so that a control character stands alone in its word.
      line += random() % 4 != 0 ? static_cast<char>('a' + random() % 26) : bytes[random() % bytes.size()];
    }
    std::string withoutControls;
    bool controls = false;
    bool high = false;
    for (char c : line) {
      high = high || static_cast<unsigned char>(c) > 127;
      controls = controls || isControl(static_cast<unsigned char>(c));
      if (!isControl(static_cast<unsigned char>(c))) withoutControls += c;
    }
    ASSERT_EQ(HoldsControls(line), controls) << line;
    ASSERT_EQ(HoldsHighBytes(line), high) << line;
    VisibleText(line, visible);
    std::string fromRuns;
    StyleLine(line, {}, kDefaults, runs);
    for (const StyledRun& run : runs) fromRuns += run.text;
    ASSERT_EQ(fromRuns, visible) << line;
    if (line.find('\x1b') == std::string::npos) {
      ASSERT_EQ(visible, withoutControls) << line;
    }
  }
}

TEST(TerminalColours, CubeAndGreysOfThe256) {
  EXPECT_EQ(Colour256(16), 0x000000u);
  EXPECT_EQ(Colour256(21), 0x0000FFu);
  EXPECT_EQ(Colour256(196), 0xFF0000u);
  EXPECT_EQ(Colour256(231), 0xFFFFFFu);
  EXPECT_EQ(Colour256(244), 0x808080u);
  EXPECT_EQ(Colour256(255), 0xEEEEEEu);
  EXPECT_EQ(Colour256(12), T[12]);
}

// The contrast ratio of two colours as accessibility guidelines measure it.
double Contrast(Colour a, Colour b) {
  auto luminance = [](Colour c) {
    auto channel = [](Colour v) {
      double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c >> 16 & 0xFF) + 0.7152 * channel(c >> 8 & 0xFF) + 0.0722 * channel(c & 0xFF);
  };
  double x = luminance(a) + 0.05;
  double y = luminance(b) + 0.05;
  return x > y ? x / y : y / x;
}

TEST(TerminalColours, EveryKindReadsOnTheDarkSurface) {
  for (const char* kind : {"RECV", "RECVH", "SEND", "KELDA", "KELDANR", ""}) {
    EXPECT_GE(Contrast(DarkKindColour(kind), kDarkBackground), 4.5) << kind;
  }
  EXPECT_EQ(DarkKindColour("RECV"), kDarkText);
  // The kinds stay told apart.
  EXPECT_NE(DarkKindColour("RECVH"), DarkKindColour("RECV"));
  EXPECT_NE(DarkKindColour("KELDA"), DarkKindColour("KELDANR"));
  // Every terminal colour but black shows on it too.
  for (int entry = 1; entry < 16; ++entry) EXPECT_GE(Contrast(T[entry], kDarkBackground), 3.0) << entry;
}

}  // namespace
}  // namespace kelda
