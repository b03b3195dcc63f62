#pragma once
// The scrollback of the modern terminal: the last N lines in a ring. When it
// is full, storing a line lets the oldest one go, one at a time, so the
// player never loses the whole scrollback at once.
//
// Lines are numbered in the order they were stored, from 0, for the whole
// run: a view that stands at line k keeps standing at it while newer lines
// come, until k itself is let go.
//
// The lines' bytes are bounded too, since a line may hold 32 KiB: a game
// that floods the terminal with long lines (a few hundred kilobytes of
// compressed zeros make hundreds of megabytes) lets the oldest lines go
// sooner, as the line count does, one at a time.
//
// A million lines must not take much more memory than their own bytes. The
// texts lie one after the other in large chunks, a chunk going once the last
// line in it has gone; a line is a record of eight bytes beside its text; a
// line's kind is one of a few texts kept once; and the attributes lines start
// with are kept where they change, since a game mostly leaves the same ones
// from line to line. Records are added a page at a time as the ring fills,
// so a long scrollback costs memory only once it is used.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "terminal/ControlSequences.h"

namespace kelda {

// [Display] Scrollback: the number of lines kept, or 0 when the key is
// missing or holds no number above 0 (the old 5000-slot buffer then stays).
// A number is kept within kMinScrollback..kMaxScrollback.
inline constexpr std::size_t kMinScrollback = 100;
inline constexpr std::size_t kMaxScrollback = 1000000;
std::size_t ScrollbackLines(std::string_view setting);

// The bytes a scrollback of `lines` lines holds at most: 256 a line on
// average, far above what games send (about 45 with their colours), and at
// least 4 MiB, room for 128 lines of the longest kind. 5 MB for 20000 lines.
inline constexpr std::size_t kScrollbackBytesPerLine = 256;
inline constexpr std::size_t kFewestScrollbackBytes = std::size_t{4} << 20;
constexpr std::size_t ScrollbackBytes(std::size_t lines) {
  return lines * kScrollbackBytesPerLine > kFewestScrollbackBytes ? lines * kScrollbackBytesPerLine
                                                                   : kFewestScrollbackBytes;
}

// Slots for the lines of a ring, `index` being a line's number modulo the
// ring's capacity. They come a page at a time, as the ring fills, and never
// move.
template <typename T>
class PagedSlots {
 public:
  static constexpr std::size_t kPageShift = 12;
  static constexpr std::size_t kPage = std::size_t{1} << kPageShift;
  T& operator[](std::size_t index) { return pages_[index >> kPageShift][index & (kPage - 1)]; }
  const T& operator[](std::size_t index) const { return pages_[index >> kPageShift][index & (kPage - 1)]; }
  // Makes slots 0..count-1 there.
  void Reach(std::size_t count) {
    while (pages_.size() * kPage < count) pages_.push_back(std::make_unique<T[]>(kPage));
  }

 private:
  std::vector<std::unique_ptr<T[]>> pages_;
};

class LineRing {
 public:
  // A stored line, as it stands until the ring next changes.
  struct Line {
    std::string_view text;
    std::string_view kind;
    // The attributes in force where the line starts, so that the line can be
    // drawn on its own, whatever is drawn before it.
    TextAttributes start;
  };

  // `capacity` lines (at least 1), of at most `bytes` bytes in all.
  explicit LineRing(std::size_t capacity, std::size_t bytes);
  explicit LineRing(std::size_t capacity) : LineRing(capacity, ScrollbackBytes(capacity)) {}

  // Whether storing a line of `bytes` bytes lets the oldest go: the ring
  // holds its most lines, or the new line's bytes would pass the bound. The
  // new line itself always stays.
  bool MustLetGoFor(std::size_t bytes) const {
    return !Empty() && (Size() == capacity_ || bytes_ + bytes > byteBound_);
  }
  void LetOldestGo();
  // Stores a line, letting the oldest go first while MustLetGoFor says so;
  // returns the new line's number.
  std::uint64_t Push(std::string_view text, std::string_view kind, const TextAttributes& start = {});
  // Gives a line held (Holds(number)) a new text and kind; it keeps the
  // attributes it starts with.
  void Replace(std::uint64_t number, std::string_view text, std::string_view kind);

  std::size_t Capacity() const { return capacity_; }
  std::size_t Size() const { return static_cast<std::size_t>(end_ - first_); }
  bool Empty() const { return end_ == first_; }
  // The bytes of the texts held, and the most they may be.
  std::size_t TextBytes() const { return bytes_; }
  std::size_t ByteBound() const { return byteBound_; }

  // The number of the oldest line held, and one past the newest.
  std::uint64_t First() const { return first_; }
  std::uint64_t End() const { return end_; }
  bool Holds(std::uint64_t number) const { return number >= First() && number < end_; }

  // A line held (Holds(number) must be true).
  Line At(std::uint64_t number) const;
  std::string_view TextOf(std::uint64_t number) const;
  // The line `age` lines older than the newest (0 is the newest; age < Size()).
  Line ByAge(std::size_t age) const { return At(end_ - 1 - age); }

  // What is known of a held line's bytes without reading them: whether it
  // holds no control byte (no escape sequence, nothing the terminal leaves
  // out), so that it shows exactly as stored; whether every byte is ASCII.
  bool ShownAsStored(std::uint64_t number) const { return (Record(number).flags & kShownAsStored) != 0; }
  bool AllAscii(std::uint64_t number) const { return (Record(number).flags & kAscii) != 0; }
  // All three at once, for a search that looks at every line.
  struct Bytes {
    std::string_view text;
    bool shownAsStored = false;
    bool allAscii = false;
  };
  Bytes BytesOf(std::uint64_t number) const;

 private:
  enum Flag : std::uint8_t {
    kShownAsStored = 1,
    kAscii = 2,
    kOwnStart = 4,  // starts with attributes of its own, kept in starts_
    kApart = 8,     // its text is kept apart, in apart_
  };
  // Where a line's text is: `offset` bytes after its block's base, `length` long.
  struct LineRecord {
    std::uint32_t offset = 0;
    std::uint16_t length = 0;
    std::uint8_t kind = 0;
    std::uint8_t flags = 0;
  };
  // Lines are grouped in blocks of this many for the base of their offsets.
  static constexpr std::uint64_t kBlockLines = 256;

  struct Chunk {
    std::unique_ptr<char[]> bytes;
    std::size_t lines = 0;  // lines whose text is in it
  };

  LineRecord& Record(std::uint64_t number) { return records_[number % capacity_]; }
  const LineRecord& Record(std::uint64_t number) const { return records_[number % capacity_]; }
  std::uint64_t& BlockBase(std::uint64_t number) { return blockBases_[(number / kBlockLines) & (blockSlots_ - 1)]; }
  std::uint64_t BlockBase(std::uint64_t number) const { return blockBases_[(number / kBlockLines) & (blockSlots_ - 1)]; }
  std::string_view TextOf(std::uint64_t number, const LineRecord& record) const;

  std::uint8_t KindIndex(std::string_view kind);
  // Gives `number` the text: in the chunks, or apart when it is too long or
  // too far from its block's base.
  void Place(std::uint64_t number, LineRecord& record, std::string_view text);
  void Release(std::uint64_t number, const LineRecord& record);

  std::size_t capacity_;
  std::size_t byteBound_;
  std::size_t bytes_ = 0;
  std::uint64_t first_ = 0;
  std::uint64_t end_ = 0;
  PagedSlots<LineRecord> records_;
  std::size_t blockSlots_;  // a power of two
  PagedSlots<std::uint64_t> blockBases_;

  // The text of every line one after the other, in chunks that start at
  // multiples of chunkSize_ (a power of two) in this run of bytes; a text
  // never spans two.
  std::size_t chunkSize_;
  std::deque<Chunk> chunks_;
  std::uint64_t firstChunk_ = 0;  // the number of chunks_.front()
  std::uint64_t textEnd_ = 0;     // where the next text goes
  std::unordered_map<std::uint64_t, std::string> apart_;

  std::deque<std::string> kinds_;  // never moves a text once kept
  std::uint8_t lastKind_ = 0;      // the kind found last
  // From line `first` on, a line with kOwnStart starts with these.
  std::deque<std::pair<std::uint64_t, TextAttributes>> starts_;
};

}  // namespace kelda
