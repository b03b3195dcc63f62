/*
 * Reads numbers out of loose text, formats numbers, and trims, compares, searches and joins text
 * byte by byte. Both leading-number readers share one scanner, whose result passes through
 * rounding and a range check when 16 bits are wanted. Case changes and caseless searches use one
 * pair of tables, so they agree on which letters match. The scanner skips tabs and line ends as
 * well as blanks, while the trimming functions remove blanks alone.
 */
#include "platform/TextRules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kelda {

namespace {

bool IsSkippedBlank(char c) { return c == ' ' || c == '\t' || c == CR || c == LF; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Each byte maps to exactly one byte, so changing case keeps a text's length and offsets. 0xDF and
// 0xFF have no partner in Latin-1 and keep the identity set by the first loop.
struct CaseTables {
  std::array<char, 256> upper{};
  std::array<char, 256> lower{};
  CaseTables() {
    for (int i = 0; i < 256; ++i) {
      upper[i] = lower[i] = static_cast<char>(i);
    }
    for (int c = 'a'; c <= 'z'; ++c) {
      upper[c] = static_cast<char>(c - 32);
      lower[c - 32] = static_cast<char>(c);
    }
    // Accented Latin-1 letters; 0xF7 (division) and 0xD7 (multiplication) are not letters.
    for (int c = 0xE0; c <= 0xFE; ++c) {
      if (c == 0xF7) continue;
      upper[c] = static_cast<char>(c - 32);
      lower[c - 32] = static_cast<char>(c);
    }
  }
};

// Built at the first call, so static initialisers in other files can already use it.
const CaseTables& Tables() {
  static const CaseTables tables;
  return tables;
}

}  // namespace

namespace {

// Blanks count for nothing even between digits, and the second point ends the number: " - 1 2.5.7"
// is gathered as "-12.5".
double ReadLeadingNumber(std::string_view text, bool withExponent) {
  // Gather the characters that make up the number, with blanks left out,
  // and let strtod do the conversion.
  std::string number;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && IsSkippedBlank(text[i])) ++i;
  };
  skipBlanks();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    number += text[i++];
  }
  bool anyDigit = false;
  bool seenPoint = false;
  for (;; ++i) {
    skipBlanks();
    if (i >= text.size()) break;
    char c = text[i];
    if (IsDigit(c)) {
      number += c;
      anyDigit = true;
    } else if (c == '.' && !seenPoint) {
      number += c;
      seenPoint = true;
    } else {
      break;
    }
  }
  // A lone sign or point is no number and reads as zero.
  if (!anyDigit) return 0.0;
  skipBlanks();
  // "d" marks an exponent as "e" does but is handed to strtod as "e", so "1d3" gives 1000. The
  // exponent is gathered apart and joined on only once it has a digit: "5 east" stays 5.
  if (withExponent && i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::string exponent = "e";
    std::size_t j = i + 1;
    while (j < text.size() && IsSkippedBlank(text[j])) ++j;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    bool anyExponentDigit = false;
    for (;; ++j) {
      while (j < text.size() && IsSkippedBlank(text[j])) ++j;
      if (j >= text.size() || !IsDigit(text[j])) break;
      exponent += text[j];
      anyExponentDigit = true;
    }
    if (anyExponentDigit) number += exponent;
  }
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace

double LeadingNumber(std::string_view text) { return ReadLeadingNumber(text, true); }
double LeadingDecimal(std::string_view text) { return ReadLeadingNumber(text, false); }

double RoundHalfEven(double value) { return std::nearbyint(value); }

std::optional<std::int16_t> ToInt16(double value) {
  // An exponent can take strtod to infinity, as "1e999" does; that is refused here.
  if (!std::isfinite(value)) return std::nullopt;
  double rounded = RoundHalfEven(value);
  // The range is tested after rounding, since that is the value converted: 32767.4 fits as 32767,
  // but 32767.5 rounds to 32768 and is refused. Converting a double outside the range would be
  // undefined.
  if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

// Text without a number and a number out of range both give 0, so "40000" reads as 0.
std::int16_t LeadingInt16(std::string_view text) {
  return ToInt16(LeadingNumber(text)).value_or(0);
}

std::optional<long> WholeNumberFrom(std::string_view text, long lowest, long highest) {
  std::string_view digits = TrimView(text);
  // More digits than any bound here has: refused before they could overflow.
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : digits) {
    // Signs are refused too, so a negative number never passes, whatever the bounds.
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

std::string Decimal(long long value) { return std::to_string(value); }

// A blank stands where the minus would be: 5 gives " 5" and -5 gives "-5".
std::string DecimalWithSign(long long value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::string ShortestDecimal(double value) {
  std::array<char, 64> buffer{};
  // Without a precision, to_chars writes the fewest characters that read back as the same double,
  // which can mean exponent form: 100000 becomes "1e+05".
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (ec != std::errc()) return "0";
  return std::string(buffer.data(), end);
}

// The result points into the caller's text and is valid only as long as that text is.
std::string_view TrimView(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

std::string TrimLeft(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string TrimRight(std::string_view text) {
  std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

char UpperChar(char c) { return Tables().upper[static_cast<unsigned char>(c)]; }
char LowerChar(char c) { return Tables().lower[static_cast<unsigned char>(c)]; }

std::string ToUpper(std::string_view text) {
  std::string out(text);
  const auto& upper = Tables().upper;
  for (char& c : out) c = upper[static_cast<unsigned char>(c)];
  return out;
}

std::string ToLower(std::string_view text) {
  std::string out(text);
  const auto& lower = Tables().lower;
  for (char& c : out) c = lower[static_cast<unsigned char>(c)];
  return out;
}

std::size_t FindNoCase(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return 0;
  const auto& upper = Tables().upper;
  auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                        [&](char a, char b) {
                          return upper[static_cast<unsigned char>(a)] ==
                                 upper[static_cast<unsigned char>(b)];
                        });
  return it == haystack.end() ? std::string_view::npos
                              : static_cast<std::size_t>(it - haystack.begin());
}

// Gives the offset that searching an upper-cased copy of the text would, without making the copy.
// The needle must already be in upper case; one with a lower-case letter is never found.
std::size_t FindInUpper(std::string_view text, std::string_view needle) {
  if (needle.empty()) return 0;
  // Without this test the subtraction for the last start would wrap round.
  if (needle.size() > text.size()) return std::string_view::npos;
  const CaseTables& tables = Tables();
  // Every line is searched for each gauge's marker, so the search looks with
  // memchr for one byte of the needle and compares the rest only there: a
  // byte that only itself upper-cases to (a ':' say), which text seldom
  // holds, or else the first byte in both its forms.
  std::size_t anchor = std::string_view::npos;
  // The loop runs on after an anchor is found, because a later lower-case letter must still rule
  // the needle out.
  for (std::size_t k = 0; k < needle.size(); ++k) {
    const auto byte = static_cast<unsigned char>(needle[k]);
    // A lower-case letter is what no byte upper-cases to.
    if (static_cast<unsigned char>(tables.upper[byte]) != byte) return std::string_view::npos;
    if (anchor == std::string_view::npos && static_cast<unsigned char>(tables.lower[byte]) == byte) anchor = k;
  }
  const char* data = text.data();
  const std::size_t last = text.size() - needle.size();  // the last place a match may start
  auto matchesAt = [&](std::size_t at) {
    for (std::size_t k = 0; k < needle.size(); ++k) {
      if (tables.upper[static_cast<unsigned char>(data[at + k])] != needle[k]) return false;
    }
    return true;
  };
  // The next place from `from` on whose byte at `offset` into the needle is `wanted`.
  auto next = [&](char wanted, std::size_t offset, std::size_t from) {
    // The count keeps memchr inside the text at any offset: with 10 bytes of text and a needle of
    // 3, the last start is 7, and offset 2 from 0 looks at bytes 2 to 9.
    const void* found =
        from <= last ? std::memchr(data + from + offset, wanted, last + 1 - from) : nullptr;
    return found == nullptr ? std::string_view::npos
                            : static_cast<std::size_t>(static_cast<const char*>(found) - data) - offset;
  };
  if (anchor != std::string_view::npos) {
    for (std::size_t at = next(needle[anchor], anchor, 0); at != std::string_view::npos;
         at = next(needle[anchor], anchor, at + 1)) {
      if (matchesAt(at)) return at;
    }
    return std::string_view::npos;
  }
  const char upper = needle[0];
  const char lower = tables.lower[static_cast<unsigned char>(upper)];
  std::size_t atUpper = next(upper, 0, 0);
  std::size_t atLower = next(lower, 0, 0);
  // Tries the starts of both letter forms in ascending order, so the first match wins; npos is the
  // largest value, so min passes over a form that has run out. Only the form just tried is
  // searched again. For "HP" in "xHhp", start 1 fails and start 2 matches.
  while (atUpper != std::string_view::npos || atLower != std::string_view::npos) {
    const std::size_t at = std::min(atUpper, atLower);
    if (matchesAt(at)) return at;
    if (at == atUpper) atUpper = next(upper, 0, at + 1);
    if (at == atLower) atLower = next(lower, 0, at + 1);
  }
  return std::string_view::npos;
}

// With equal lengths a match can only start at 0; two empty texts are equal.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && FindNoCase(a, b) == 0;
}

std::vector<std::string> CutWords(std::string_view text, std::string_view* rest) {
  std::vector<std::string> words;
  ForEachWord(text, [&](std::size_t, std::string_view word) { words.emplace_back(word); }, rest);
  return words;
}

std::string JoinWords(const std::vector<std::string>& slots, std::string_view rest) {
  std::string joined;
  for (const std::string& word : slots) {
    joined += ' ';
    joined += word;
  }
  // Trimming comes before the rest is added, so empty slots vanish at the front but leave their
  // blank in the middle: "", "a", "", "b" with rest "c" gives "a", two blanks, then "b c".
  joined = TrimLeft(joined);
  if (!rest.empty()) {
    joined += ' ';
    joined += rest;
  }
  return joined;
}

std::string_view Left(std::string_view text, std::size_t count) {
  return text.substr(0, std::min(count, text.size()));
}

}  // namespace kelda
