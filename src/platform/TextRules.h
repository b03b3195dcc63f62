#pragma once
// The small text rules that many parts of the program share. Each has one
// home here so that every caller reads numbers, cuts words and compares
// letters the same way.
//
// Texts are bytes: one byte per character, as the game and kelda.ini hold them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelda {

inline constexpr char CR = '\r';
inline constexpr char LF = '\n';
inline constexpr char ESC = '\x1b';

// The number a text begins with: blanks (and tabs and line ends) are skipped
// wherever they stand, then an optional sign, digits, a decimal point and an
// exponent (E or D) are taken; reading stops at the first other character.
// A text that does not begin with a number reads as 0.
double LeadingNumber(std::string_view text);
// The same without an exponent: an optional sign, digits and a decimal point
// only, as the health gauges read the game's prompt ("1e2" reads as 1).
double LeadingDecimal(std::string_view text);

// Nearest whole number, halves going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// The nearest whole number as a 16-bit signed value, or nothing when it does
// not fit (or is not a number at all).
std::optional<std::int16_t> ToInt16(double value);

// A setting or an answer read as a 16-bit number: the leading number, rounded
// halves-to-even. A number outside the 16-bit range reads as 0, the same as a
// text that holds no number, so one stray digit too many never stops the program.
std::int16_t LeadingInt16(std::string_view text);

// An answer that must be a whole number from `lowest` to `highest`: decimal
// digits only, blanks around them allowed; nothing for anything else.
std::optional<long> WholeNumberFrom(std::string_view text, long lowest, long highest);

// Decimal with the leading blank that a non-negative number carries where the
// program prints numbers (" 3", "-1").
std::string DecimalWithSign(long long value);
// Decimal without any blank ("3", "-1").
std::string Decimal(long long value);
// The shortest decimal form of a number, as the settings store it ("9.75", "10").
std::string ShortestDecimal(double value);

// Blanks (character 32) removed.
std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// Letter case of single-byte text: ASCII and the accented Latin-1 letters.
char UpperChar(char c);
char LowerChar(char c);
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);

// Position of the first occurrence of `needle` in `haystack`, comparing
// without regard to letter case; std::string::npos when absent. An empty
// needle is found at 0.
std::size_t FindNoCase(std::string_view haystack, std::string_view needle);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Position of `needle`, compared exactly as it stands, in `text` converted to
// upper case (so a needle with lower-case letters is never found), without
// building the upper-case copy; std::string::npos when absent.
std::size_t FindInUpper(std::string_view text, std::string_view needle);

// The word-cutting rule: the text cut at single blanks into at most 255 words.
// Two blanks together give an empty word; a text ending in a blank adds no
// empty word for its end. What follows the blank after the 255th word is not
// cut: it is handed back in `rest` when asked for, so that a command of more
// words loses none of them.
inline constexpr int kMaxWords = 255;
std::vector<std::string> CutWords(std::string_view text, std::string_view* rest = nullptr);
// The same rule, handing each word to `visit` in order without building a
// table; for the per-line path, where a table per line would cost too much.
template <typename Visit>
std::size_t ForEachWord(std::string_view text, Visit visit, std::string_view* uncut = nullptr) {
  std::size_t count = 0;
  std::string_view rest = text;
  while (count < static_cast<std::size_t>(kMaxWords)) {
    std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) break;
    visit(count++, rest.substr(0, blank));
    rest.remove_prefix(blank + 1);
  }
  if (count < static_cast<std::size_t>(kMaxWords)) {
    if (!rest.empty()) visit(count++, rest);
    rest = {};
  }
  // The rest ends as a cut text would: a blank at its end gives no word.
  if (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  if (uncut != nullptr) *uncut = rest;
  return count;
}

// The join of a word table: every slot preceded by one blank, leading blanks
// of the result removed, trailing blanks kept; the uncut rest, when there is
// one, follows after a blank as it stands.
std::string JoinWords(const std::vector<std::string>& slots, std::string_view rest = {});

// The first `count` characters (fewer when the text is shorter).
std::string_view Left(std::string_view text, std::size_t count);

}  // namespace kelda
