/*
 * Pins down the text rules with tables of inputs and expected results: reading numbers from loose
 * text, rounding and narrowing them, formatting, letter case in Latin-1, trimming, and cutting
 * lines into words and joining them again. Most checks are plain calls that share no state. The
 * last part holds the upper-case search against a simple reference search on random text, so a
 * change to the search must keep giving the same positions, not merely find a match.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/TextRules.h"

namespace kelda {
namespace {

// Blanks are skipped even between digits and after the sign, so "1 2 3" is 123 and "- 5" is -5. An
// exponent, marked by e or d, counts only when digits follow it: "2d2" is 200, but "1e+" stays 1.
// Text without a leading number gives 0.
TEST(LeadingNumber, ReadsTheNumberTheTextBeginsWith) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"42", 42},       {"  42abc", 42},  {"1 2 3", 123},     {"12 3", 123}, {"-1", -1},
      {"+5", 5},        {"- 5", -5},      {"1.5", 1.5},       {".5", 0.5},   {"40.4", 40.4},
      {"1.2.3", 1.2},   {"1e30", 1e30},   {"1E3x", 1000},     {"2d2", 200},  {"1e", 1},
      {"1e+", 1},       {"abc", 0},       {"", 0},            {"No default", 0},
      {"-", 0},         {".", 0},         {"0x10", 0},        {"\t7\n", 7},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(LeadingNumber, RoundsHalvesToEvenAndNarrowsTo16Bits) {
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
  EXPECT_EQ(RoundHalfEven(1.4), 1);

  // Out of range gives 0, not the nearest limit: "32768" is 0, not 32767.
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"32767", 32767}, {"-32768", -32768}, {"32768", 0}, {"99999", 0},
               {"1e30", 0},      {"-1e400", 0},      {"2.5", 2},   {"39.5", 40}};
  for (const Case& c : cases) EXPECT_EQ(LeadingInt16(c.text), c.value) << c.text;
  // Rounding comes before the range check. 32767.5 goes to the even neighbour 32768, one too many
  // for 16 bits, while -32768.4 goes to -32768 and just fits.
  EXPECT_FALSE(ToInt16(32767.5).has_value());
  EXPECT_EQ(ToInt16(-32768.4).value(), -32768);
}

TEST(Formatting, NumbersCarryTheirLeadingBlank) {
  EXPECT_EQ(DecimalWithSign(3), " 3");
  EXPECT_EQ(DecimalWithSign(0), " 0");
  EXPECT_EQ(DecimalWithSign(-1), "-1");
  EXPECT_EQ(Decimal(10060), "10060");
  EXPECT_EQ(ShortestDecimal(9.75), "9.75");
  EXPECT_EQ(ShortestDecimal(10.0), "10");
}

// Bytes 0xF7 and 0xD7 are the division and multiplication signs, which have no case. 0xFF is a
// letter whose capital lies outside Latin-1, so it stays as it is.
TEST(LetterCase, CoversLatin1Letters) {
  EXPECT_EQ(ToUpper("abc\xe9\xf7\xff"), "ABC\xc9\xf7\xff");
  EXPECT_EQ(ToLower("ABC\xc9\xd7"), "abc\xe9\xd7");
  EXPECT_EQ(FindNoCase("The ORC hits", "orc"), 4u);
  EXPECT_EQ(FindNoCase("abc", ""), 0u);
  EXPECT_EQ(FindNoCase("abc", "abcd"), std::string::npos);
  EXPECT_TRUE(EqualsNoCase("Watch1", "WATCH1"));
  EXPECT_FALSE(EqualsNoCase("Watch1", "Watch10"));
}

TEST(Trim, RemovesBlanksOnly) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a  "), "  a");
  EXPECT_EQ(Trim("   "), "");
}

// A blank ends a word, and a single one at the end of the text opens no further word: "abc " is
// one word, "abc  " is two, the second empty. A line end is ordinary text.
TEST(CutWords, CutsAtSingleBlanks) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(CutWords("a b c"), (Words{"a", "b", "c"}));
  EXPECT_EQ(CutWords("a  b"), (Words{"a", "", "b"}));
  EXPECT_EQ(CutWords(" a"), (Words{"", "a"}));
  EXPECT_EQ(CutWords("abc "), (Words{"abc"}));
  EXPECT_EQ(CutWords("abc  "), (Words{"abc", ""}));
  EXPECT_EQ(CutWords(""), Words{});
  EXPECT_EQ(CutWords("\nabc def"), (Words{"\nabc", "def"}));
}

TEST(CutWords, KeepsAtMost255Words) {
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "w" + std::to_string(i) + " ";
  std::vector<std::string> words = CutWords(text);
  ASSERT_EQ(words.size(), 255u);
  EXPECT_EQ(words.back(), "w255");

  std::string_view rest;
  CutWords(text, &rest);
  EXPECT_EQ(rest.substr(0, 5), "w256 ") << "what follows the 255th word is handed back uncut";
  // The earlier call has already set rest to the same tail, so the order in which the two
  // arguments are evaluated makes no difference. Only the blank that ends the text is lost on the
  // way through.
  EXPECT_EQ(JoinWords(CutWords(text, &rest), rest), text.substr(0, text.size() - 1));

  // Exactly 255 words with no blank after the last still keeps the last.
  std::string exact;
  for (int i = 1; i <= 255; ++i) exact += (i > 1 ? " w" : "w") + std::to_string(i);
  EXPECT_EQ(CutWords(exact).back(), "w255");
}

// Empty words vanish only at the front. Further on each keeps its blank, so "hi", "", "end" gives
// two blanks between the words, and "a", "" ends in one.
TEST(JoinWords, JoinsWithBlanksAndDropsLeadingOnes) {
  EXPECT_EQ(JoinWords({"", "say", "hi", "", "end"}), "say hi  end");
  EXPECT_EQ(JoinWords({"", "", "a", ""}), "a ");
  EXPECT_EQ(JoinWords({""}), "");
}

}  // namespace
}  // namespace kelda

namespace kelda {
namespace {

// Only the text is upper-cased. A needle with lower-case letters therefore finds nothing, even
// where the text holds exactly those letters.
TEST(LetterCase, FindInUpperComparesTheNeedleAsItStands) {
  EXPECT_EQ(FindInUpper("Your hp: 45", "HP:"), 5u);
  EXPECT_EQ(FindInUpper("Your HP: 45", "hp:"), std::string::npos);
  EXPECT_EQ(FindInUpper("caf\xe9!", "CAF\xc9"), 0u);
  EXPECT_EQ(FindInUpper("abc", ""), 0u);
}

// The search as it was first written: every place tried, each byte upper-cased.
std::size_t FindInUpperPlaceByPlace(std::string_view text, std::string_view needle) {
  if (needle.empty()) return 0;
  auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                        [](char a, char b) { return UpperChar(a) == b; });
  return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

TEST(LetterCase, FindInUpperFindsWhatTryingEveryPlaceFound) {
  // Few letters in both cases, accents, and bytes whose case never changes,
  // so that near-misses, overlaps and repeats are common.
  const std::string alphabet = "hHpP: \xe9\xc9\xff\xdf\xd7\xf7" "a1";
  // The fixed seed makes each run try the same texts, so a failure can be repeated.
  std::mt19937 random(5);
  auto pick = [&](std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    return text;
  };
  std::vector<std::string> needles = {"HP:", "H", "h", "HH", "HP", "P:", ":", "\xc9", "\xe9", "\xff", "\xdf", "\xd7H",
                                      "HPHP", "hp:", "A1"};
  for (int i = 0; i < 200; ++i) needles.push_back(pick(1 + random() % 4));
  for (int i = 0; i < 400; ++i) {
    // Lengths run from 0 to 39, which takes in the empty text and texts shorter than the needle.
    const std::string text = pick(random() % 40);
    for (const std::string& needle : needles) {
      ASSERT_EQ(FindInUpper(text, needle), FindInUpperPlaceByPlace(text, needle)) << text << " / " << needle;
    }
  }
}

}  // namespace
}  // namespace kelda
