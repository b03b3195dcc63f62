#pragma once
// Tab completion on the command line: the words the game has sent lately,
// and the cycle of repeated Tabs through those that start with the word
// before the cursor. Knows nothing of the box the player types in: it takes
// the line and the cursor (a byte offset) and gives them back completed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelda {

// The most recent distinct words of the game's lines, newest first. A line
// heard is only kept as text: its words are sorted out when they are asked
// for, or when enough text waits, so the per-line path pays a copy alone.
class RecentWords {
 public:
  explicit RecentWords(std::size_t capacity = 2000);
  // The words of a line as the player sees it; a word heard again is newest.
  void Heard(std::string_view line);
  // Words starting with `prefix` (ignoring case) and longer than it, newest first.
  std::vector<std::string> StartingWith(std::string_view prefix);
  std::size_t Size();

 private:
  // Takes the words of the text heard since into the list.
  void Fold();

  std::size_t capacity_;
  std::string heard_;               // lines not yet sorted, each ended by LF
  std::vector<std::string> words_;  // newest first, at most capacity_
};

// A command line and its cursor.
struct LineEdit {
  std::string text;
  std::size_t cursor = 0;
  bool operator==(const LineEdit&) const = default;
};

class WordCompleter {
 public:
  RecentWords words;
  // Tab at `line`: the word before the cursor completed, or the next
  // completion when the line is still as the last Tab left it (after the
  // last, the word as typed). Nothing when no word stands before the
  // cursor, so the key keeps its ordinary meaning.
  std::optional<LineEdit> Complete(const LineEdit& line);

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
