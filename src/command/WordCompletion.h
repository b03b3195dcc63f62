#pragma once
// Tab completion on the command line: the words the game has sent lately,
// and the cycle of repeated Tabs through those that start with the word
// before the cursor. Knows nothing of the box the player types in, nor of
// where the lines are kept: it takes the line and the cursor (a byte
// offset) and the game's lines, and gives the line back completed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelda {

// The game's lines as the player sees them, newest first: each call puts
// the next older one in `line`, and is false past the oldest. The terminal
// gives them from what it stores, so a line costs nothing for completion
// until Tab asks.
using OlderLines = std::function<bool(std::string& line)>;

// The most recent distinct words of those lines, newest first, at most
// `capacity` of them; of those, the words starting with `prefix` (ignoring
// case) and longer than it. A word is taken where it was last heard, and
// the words of one line from its end.
std::vector<std::string> RecentWords(const OlderLines& older, std::string_view prefix,
                                     std::size_t capacity = 2000);

// A command line and its cursor.
struct LineEdit {
  std::string text;
  std::size_t cursor = 0;
  bool operator==(const LineEdit&) const = default;
};

class WordCompleter {
 public:
  // Tab at `line`: the word before the cursor completed from the words of
  // `lines`, or the next completion when the line is still as the last Tab
  // left it (after the last, the word as typed). Nothing when no word
  // stands before the cursor, so the key keeps its ordinary meaning.
  std::optional<LineEdit> Complete(const LineEdit& line, const OlderLines& lines);

 private:
  struct Cycle {
    std::string before;  // the line up to the word being completed
    std::string typed;   // the word as the player typed it
    std::string after;   // the line from the cursor on
    std::vector<std::string> candidates;
    std::size_t next = 0;
    LineEdit shown;
  };
  std::optional<Cycle> cycle_;
};

// Whether a byte belongs to a word for completion (letters, digits, and the
// bytes of accented letters in either coding).
bool IsWordByte(char c);

}  // namespace kelda
