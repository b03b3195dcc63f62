#pragma once
// Finding text in the scrollback as the player sees it: the escape sequences
// left out, each line decoded as the terminal shows it, and the place of a
// match given in the characters of what is shown, so that the terminal can
// highlight it and scroll it into view.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/TextEncoding.h"

namespace kelda {

class LineRing;

// A place in the scrollback: a line by its number and a character of its
// visible text.
struct LinePlace {
  std::uint64_t line = 0;
  std::size_t column = 0;
  bool operator==(const LinePlace&) const = default;
};

struct FoundText {
  LinePlace at;
  std::size_t columns = 0;  // the length of the match, in characters
  bool operator==(const FoundText&) const = default;
};

struct FindOptions {
  bool matchCase = false;
  // Off where the terminal shows escape characters as they are (ANSI off).
  bool interpretSequences = true;
  EncodingSetting encoding = EncodingSetting::SingleBytes;
};

// The lines to search: numbers first..end-1, oldest first, and their text.
struct SearchedLines {
  std::uint64_t first = 0;
  std::uint64_t end = 0;
  std::function<std::string_view(std::uint64_t)> text;
};
SearchedLines LinesOf(const LineRing& ring);

// The characters of a line as the terminal shows them (for copying).
std::u32string ShownCharacters(std::string_view line, bool interpretSequences, EncodingSetting encoding);

// The first match at or after `from`, looking towards newer lines. `needle`
// is the text the player typed, as UTF-8; an empty one is never found.
// Nothing is found past the newest line: going round is the caller's choice.
std::optional<FoundText> FindNext(const SearchedLines& lines, std::string_view needle, LinePlace from,
                                  const FindOptions& options = {});
// The last match that starts before `before`, looking towards older lines.
std::optional<FoundText> FindPrevious(const SearchedLines& lines, std::string_view needle, LinePlace before,
                                      const FindOptions& options = {});

}  // namespace kelda
