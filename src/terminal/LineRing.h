#pragma once
// The scrollback of the modern terminal: the last N lines in a ring. When it
// is full, storing a line lets the oldest one go, one at a time, so the
// player never loses the whole scrollback at once. The slots are added
// as the ring fills (a long scrollback costs memory only once it is used),
// and a slot's text keeps its storage for the line that replaces it.
//
// Lines are numbered in the order they were stored, from 0, for the whole
// run: a view that stands at line k keeps standing at it while newer lines
// come, until k itself is let go.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/ControlSequences.h"

namespace kelda {

// [Display] Scrollback: the number of lines kept, or 0 when the key is
// missing or holds no number above 0 (the old 5000-slot buffer then stays).
// A number is kept within kMinScrollback..kMaxScrollback.
inline constexpr std::size_t kMinScrollback = 100;
inline constexpr std::size_t kMaxScrollback = 1000000;
std::size_t ScrollbackLines(std::string_view setting);

class LineRing {
 public:
  struct Line {
    std::string text;
    std::string kind;
    // The attributes in force where the line starts, so that the line can be
    // drawn on its own, whatever is drawn before it.
    TextAttributes start;
  };

  explicit LineRing(std::size_t capacity);  // at least 1

  // Stores a line, letting the oldest go when the ring is full; returns the
  // new line's number.
  std::uint64_t Push(std::string_view text, std::string_view kind, const TextAttributes& start = {});
  // Gives a line held (Holds(number)) a new text and kind; it keeps the
  // attributes it starts with.
  void Replace(std::uint64_t number, std::string_view text, std::string_view kind);

  std::size_t Capacity() const { return capacity_; }
  std::size_t Size() const { return static_cast<std::size_t>(end_ - First()); }
  bool Empty() const { return end_ == First(); }

  // The number of the oldest line held, and one past the newest.
  std::uint64_t First() const { return end_ > capacity_ ? end_ - capacity_ : 0; }
  std::uint64_t End() const { return end_; }
  bool Holds(std::uint64_t number) const { return number >= First() && number < end_; }

  // A line held (Holds(number) must be true).
  const Line& At(std::uint64_t number) const { return slots_[number % capacity_]; }
  // The line `age` lines older than the newest (0 is the newest; age < Size()).
  const Line& ByAge(std::size_t age) const { return At(end_ - 1 - age); }

 private:
  std::size_t capacity_;
  std::vector<Line> slots_;
  std::uint64_t end_ = 0;
};

}  // namespace kelda
