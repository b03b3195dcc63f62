/*
 * Holds a window of the terminal's lines in a deque and reports each update as one removed,
 * replaced and inserted piece of text. Update takes in the lines and returns the Change; the place
 * and offset methods then read the joined text and its line starts. Both of these are built only
 * when Join finds stale_ set, so code that alters lines_ must set stale_ before offsets are asked
 * for again.
 */
#include "ui/TerminalText.h"

#include <algorithm>

namespace kelda {

namespace {

void AppendCharacter(QString& text, char32_t c) {
  if (QChar::requiresSurrogates(c)) {
    text.append(QChar(QChar::highSurrogate(c)));
    text.append(QChar(QChar::lowSurrogate(c)));
  } else {
    text.append(QChar(static_cast<char16_t>(c)));
  }
}

// The offset within `line` of character `column` (counted as shown).
int OffsetInLine(const QString& line, std::size_t column) {
  // A surrogate pair is one column but two units: in "a", U+1F600, "b", column 2 is offset 3. A
  // column past the end gives the line's length.
  int offset = 0;
  for (std::size_t i = 0; i < column && offset < line.size(); ++i) {
    offset += line[offset].isHighSurrogate() && offset + 1 < line.size() ? 2 : 1;
  }
  return offset;
}

std::size_t ColumnInLine(const QString& line, int offset) {
  std::size_t column = 0;
  // An offset in the middle of a pair counts the whole pair as passed.
  for (int i = 0; i < offset && i < line.size(); ++column) i += line[i].isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
  return column;
}

}  // namespace

QString TerminalText::Readable(std::u32string_view shown) {
  QString text;
  text.reserve(static_cast<qsizetype>(shown.size()));
  for (char32_t c : shown) {
    // A control character that got this far is a blank: one character read
    // for each character shown, and no line end inside a line.
    if (c < 0x20 || c == 0x7F) {
      text.append(QChar(u' '));
    } else {
      AppendCharacter(text, c);
    }
  }
  return text;
}

TerminalText::Change TerminalText::Update(const SearchedLines& lines, const FindOptions& shownAs) {
  auto read = [&](std::uint64_t number) {
    return Readable(ShownCharacters(lines.text(number), true, shownAs.encoding));
  };
  // With first 0 and end 12000 this is 7000; with first 8000 it is 8000. The test before the
  // subtraction keeps the unsigned numbers from wrapping.
  const std::uint64_t newestStart = lines.end > kKeptLines ? std::max(lines.first, lines.end - kKeptLines) : lines.first;
  if (lines_.empty()) first_ = newestStart;
  const std::uint64_t knownEnd = EndLine();

  Change change;
  // The terminal started afresh (the classic buffer's reset), or more
  // arrived than is kept: the text is made again from what is there.
  const bool afresh = !lines_.empty() && (lines.end < knownEnd || lines.first >= knownEnd ||
                                          lines.end - knownEnd >= kKeptLines);
  if (afresh) {
    // The old text is taken before the lines go, and stale_ is set before Text() is asked for the
    // new one. The position stays 0, since everything is replaced.
    change.replaced = Text();
    lines_.clear();
    first_ = newestStart;
    for (std::uint64_t number = first_; number < lines.end; ++number) lines_.push_back(read(number));
    stale_ = true;
    change.inserted = Text();
    return change;
  }

  change.position = Length();
  if (!lines_.empty()) {
    // The checks for a fresh start guarantee that line knownEnd - 1 is still there to read.
    QString newest = read(knownEnd - 1);
    QString& held = lines_.back();
    if (newest != held) {
      // "Hel" growing to "Hello" inserts just "lo" at the old end. Any other change replaces the
      // line from its start, which is looked up while the joined text still matches lines_.
      if (newest.startsWith(held)) {
        change.inserted = newest.mid(held.size());
      } else {
        change.position = StartOfIndex(lines_.size() - 1);
        change.replaced = held;
        change.inserted = newest;
      }
      held = std::move(newest);
      stale_ = true;
    }
  }
  for (std::uint64_t number = std::max(knownEnd, first_); number < lines.end; ++number) {
    QString line = read(number);
    if (!lines_.empty() || !change.inserted.isEmpty()) change.inserted.append(QChar(u'\n'));
    change.inserted.append(line);
    lines_.push_back(std::move(line));
    stale_ = true;
  }

  // Nothing goes at 5500 lines; at 5501 the oldest 501 go and 5000 stay.
  std::size_t drop = lines_.size() > kKeptLines + kDropStep ? lines_.size() - kKeptLines : 0;
  // Lines the scrollback has let go are no longer the terminal's to read.
  if (lines.first > first_) drop = std::max<std::size_t>(drop, std::min<std::uint64_t>(lines.first - first_, lines_.size()));
  if (drop > 0) {
    // The removed text includes the "\n" after the last dropped line. Fewer than kKeptLines lines
    // were added to those held, so the newest line held before survives and the position cannot
    // fall below 0.
    change.removed = Text().left(StartOfIndex(drop));
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(drop));
    first_ += drop;
    change.position -= static_cast<int>(change.removed.size());
    stale_ = true;
  }
  return change;
}

void TerminalText::Join() const {
  if (!stale_) return;
  joined_.clear();
  starts_.clear();
  qsizetype size = 0;
  for (const QString& line : lines_) size += line.size() + 1;
  joined_.reserve(size);
  for (const QString& line : lines_) {
    // Tests starts_ and not joined_, which is still empty after an empty first line: "" and "a"
    // must give "\na".
    if (!starts_.empty()) joined_.append(QChar(u'\n'));
    starts_.push_back(static_cast<int>(joined_.size()));
    joined_.append(line);
  }
  stale_ = false;
}

const QString& TerminalText::Text() const {
  Join();
  return joined_;
}

int TerminalText::StartOfIndex(std::size_t index) const {
  Join();
  // The index after the last line gets the start that a further line would have, one past its
  // "\n".
  return index < starts_.size() ? starts_[index] : static_cast<int>(joined_.size()) + 1;
}

int TerminalText::OffsetOf(LinePlace place) const {
  if (lines_.empty()) return 0;
  if (place.line < first_) return 0;
  if (place.line >= EndLine()) return Length();
  const std::size_t index = place.line - first_;
  return StartOfIndex(index) + OffsetInLine(lines_[index], place.column);
}

LinePlace TerminalText::PlaceOf(int offset) const {
  Join();
  if (starts_.empty()) return {first_, 0};
  offset = std::clamp(offset, 0, static_cast<int>(joined_.size()));
  auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const auto index = static_cast<std::size_t>(std::max<std::ptrdiff_t>(after - starts_.begin() - 1, 0));
  return {first_ + index, ColumnInLine(lines_[index], offset - starts_[index])};
}

int TerminalText::LineStart(int offset) const {
  Join();
  if (starts_.empty()) return 0;
  auto after = std::upper_bound(starts_.begin(), starts_.end(), std::max(offset, 0));
  return after == starts_.begin() ? 0 : *(after - 1);
}

int TerminalText::LineEnd(int offset) const {
  Join();
  if (starts_.empty()) return 0;
  auto after = std::upper_bound(starts_.begin(), starts_.end(), std::max(offset, 0));
  // The unit before the next line's start is this line's "\n"; the last line has none and ends
  // with the text.
  return after == starts_.end() ? static_cast<int>(joined_.size()) : *after - 1;
}

}  // namespace kelda
