#include "scripting/PatternEscapes.h"

namespace kelda {

namespace {

// What may follow a backslash in a Lua 5.4 short string.
bool StartsAnEscape(char c) {
  switch (c) {
    case 'a': case 'b': case 'f': case 'n': case 'r': case 't': case 'v': case 'z': case 'x': case 'u':
    case '\\': case '"': case '\'': case '\n': case '\r':
      return true;
    default:
      return c >= '0' && c <= '9';
  }
}

// The level of a long bracket opening at `at` ("[[", "[==["), or -1.
int LongBracketLevel(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] != '[') return -1;
  std::size_t i = at + 1;
  while (i < text.size() && text[i] == '=') ++i;
  return i < text.size() && text[i] == '[' ? static_cast<int>(i - at - 1) : -1;
}

// Where the long bracket of `level` that opened before `from` closes: one
// past its last "]"; the end of the text when it never does.
std::size_t LongBracketEnd(std::string_view text, std::size_t from, int level) {
  const std::string close = "]" + std::string(static_cast<std::size_t>(level), '=') + "]";
  const std::size_t at = text.find(close, from);
  return at == std::string_view::npos ? text.size() : at + close.size();
}

}  // namespace

std::string KeepPatternBackslashes(std::string_view source) {
  std::string out;
  out.reserve(source.size());
  std::size_t i = 0;
  while (i < source.size()) {
    const char c = source[i];
    // Long strings and comments are copied as they stand.
    if (c == '-' && i + 1 < source.size() && source[i + 1] == '-') {
      const int level = LongBracketLevel(source, i + 2);
      std::size_t end;
      if (level >= 0) {
        end = LongBracketEnd(source, i + 4 + static_cast<std::size_t>(level), level);
      } else {
        end = source.find('\n', i);
        if (end == std::string_view::npos) end = source.size();
      }
      out.append(source.substr(i, end - i));
      i = end;
      continue;
    }
    if (const int level = LongBracketLevel(source, i); level >= 0) {
      const std::size_t end = LongBracketEnd(source, i + 2 + static_cast<std::size_t>(level), level);
      out.append(source.substr(i, end - i));
      i = end;
      continue;
    }
    if (c != '"' && c != '\'') {
      out += c;
      ++i;
      continue;
    }
    // A short string, to its closing quote or the end of its line.
    out += c;
    ++i;
    while (i < source.size() && source[i] != c && source[i] != '\n') {
      if (source[i] == '\\' && i + 1 < source.size()) {
        if (!StartsAnEscape(source[i + 1])) out += '\\';
        out += source[i];
        out += source[i + 1];
        i += 2;
        // \z skips the blanks and line ends after it: the string goes on.
        if (source[i - 1] == 'z') {
          while (i < source.size() && (source[i] == ' ' || source[i] == '\t' || source[i] == '\n' || source[i] == '\r')) {
            out += source[i++];
          }
        }
        continue;
      }
      out += source[i];
      ++i;
    }
    if (i < source.size() && source[i] == c) {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace kelda
