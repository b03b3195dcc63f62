#pragma once
// The terminal's lines as one plain text for screen readers: the newest
// lines of the scrollback, one line of text each, joined by "\n", without
// their colour sequences. It is brought up to date from the terminal's
// lines and says what changed, so that arriving lines can be told to
// assistive technology as text inserted at the end.

#include <QString>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "terminal/Find.h"

namespace kelda {

class TerminalText {
 public:
  // At most this many lines are held; once there are kDropStep more, the
  // oldest kDropStep go at once, so that removals are rare. A line the
  // scrollback lets go goes with it.
  static constexpr std::size_t kKeptLines = 5000;
  static constexpr std::size_t kDropStep = 500;

  // What one update changed, in offsets of the text.
  struct Change {
    QString removed;  // the text gone from the start (before the rest)
    // Characters from `position` on that were replaced (a line that changed
    // in place, or everything after the terminal started afresh).
    QString replaced;
    int position = 0;
    QString inserted;  // the text now from `position` on
    bool Empty() const { return removed.isEmpty() && replaced.isEmpty() && inserted.isEmpty(); }
  };

  // Takes in what the terminal holds now. The newest line held before is
  // read again (a game line shown while waiting for its end grows), and the
  // lines after it are added.
  Change Update(const SearchedLines& lines, const FindOptions& shownAs);

  const QString& Text() const;
  int Length() const { return static_cast<int>(Text().size()); }
  bool Empty() const { return lines_.empty(); }

  // Places in the text and in the scrollback: a line by its number and a
  // character of what it shows.
  int OffsetOf(LinePlace place) const;
  LinePlace PlaceOf(int offset) const;
  // The offsets where the line holding `offset` starts and ends (before its
  // "\n").
  int LineStart(int offset) const;
  int LineEnd(int offset) const;
  std::uint64_t FirstLine() const { return first_; }
  std::uint64_t EndLine() const { return first_ + lines_.size(); }

  // A line as the reader gets it: what it shows (sequences and controls
  // left out), one character for each character shown.
  static QString Readable(std::u32string_view shown);

 private:
  void Join() const;
  int StartOfIndex(std::size_t index) const;

  std::uint64_t first_ = 0;  // the number of lines_[0]
  std::deque<QString> lines_;
  mutable QString joined_;
  mutable std::vector<int> starts_;  // offset of each line in joined_
  mutable bool stale_ = true;
};

}  // namespace kelda
