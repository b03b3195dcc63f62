#pragma once
// Finding text in the scrollback as the player sees it: the escape sequences
// left out, each line decoded as the terminal shows it, and the place of a
// match given in the characters of what is shown, so that the terminal can
// highlight it and scroll it into view.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/TextEncoding.h"

namespace kelda {

class LineRing;
class LineMatcher;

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
  // The full-colour scrollback, when that is what is searched: read at
  // once, with what it knows of each line's bytes.
  const LineRing* ring = nullptr;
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

// What the find bar looks for, as a search that goes on over several steps,
// so that a long one never holds the window: each step looks through lines
// for about the time it is given. Lines come and go between steps; the
// search keeps to the lines held at each step.
class TextSearch {
 public:
  enum class Way {
    FromNewest,  // a new text: the newest match
    Older,       // the match before `from`, else the newest one ("wrapped")
    Newer,       // the match after `from`, else the oldest one ("wrapped")
  };
  TextSearch(std::string_view needle, const FindOptions& options, Way way, std::optional<FoundText> from);
  ~TextSearch();
  TextSearch(const TextSearch&) = delete;
  TextSearch& operator=(const TextSearch&) = delete;

  // Looks on for about `budget`; true once the search is done.
  bool Step(const SearchedLines& lines, std::chrono::nanoseconds budget);
  bool Done() const { return done_; }
  const std::optional<FoundText>& Found() const { return found_; }
  // Found only by going round past the end of the scrollback.
  bool Wrapped() const { return wrapped_; }

 private:
  void StartPhase(const SearchedLines& lines, LinePlace from);

  std::unique_ptr<LineMatcher> matcher_;
  Way way_;
  std::optional<FoundText> from_;
  bool older_;         // looking towards older lines
  bool secondPhase_ = false;
  bool started_ = false;
  std::uint64_t line_ = 0;      // the next line to look at
  std::size_t limit_ = 0;       // in the first line looked at: before (older) or from (newer) this column
  bool firstLine_ = true;
  bool done_ = false;
  bool wrapped_ = false;
  std::optional<FoundText> found_;
};

}  // namespace kelda
