#include "terminal/LineRing.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/TextRules.h"
#include "terminal/ByteScan.h"

namespace kelda {

namespace {

// Whether the text holds a byte the terminal leaves out (escape sequences
// and the other control characters, TAB kept), and whether one above 127.
std::uint8_t ByteFlags(std::string_view text, std::uint8_t shownAsStored, std::uint8_t ascii) {
  const bool control = NextControl(text, 0) < text.size();
  return static_cast<std::uint8_t>((control ? 0 : shownAsStored) | (HoldsHighBytes(text) ? 0 : ascii));
}

}  // namespace

std::size_t ScrollbackLines(std::string_view setting) {
  // The missing-key text reads as 0 like any text without a number.
  double lines = RoundHalfEven(LeadingNumber(setting));
  if (!(lines >= 1)) return 0;
  return static_cast<std::size_t>(
      std::clamp(lines, static_cast<double>(kMinScrollback), static_cast<double>(kMaxScrollback)));
}

LineRing::LineRing(std::size_t capacity, std::size_t bytes)
    : capacity_(std::max<std::size_t>(capacity, 1)),
      byteBound_(bytes),
      blockSlots_(std::bit_ceil(capacity_ / kBlockLines + 2)),
      // About a sixteenth of what a full ring of short lines holds, within
      // bounds: a small scrollback takes little, a large one few chunks.
      chunkSize_(std::bit_ceil(std::clamp<std::size_t>(capacity_ * 4, 4096, 1 << 20))) {
  blockBases_.Reach(blockSlots_);
  kinds_.emplace_back();  // kind 0, the empty kind
}

std::uint8_t LineRing::KindIndex(std::string_view kind) {
  // Lines mostly come in runs of one kind.
  if (kinds_[lastKind_] == kind) return lastKind_;
  for (std::size_t i = 0; i < kinds_.size(); ++i) {
    if (kinds_[i] == kind) {
      lastKind_ = static_cast<std::uint8_t>(i);
      return lastKind_;
    }
  }
  // The program uses a handful of kinds; past 256 a kind is kept as the
  // empty one, which draws as any unknown kind does.
  if (kinds_.size() == 256) return 0;
  kinds_.emplace_back(kind);
  return static_cast<std::uint8_t>(kinds_.size() - 1);
}

void LineRing::Place(std::uint64_t number, LineRecord& record, std::string_view text) {
  record.flags &= static_cast<std::uint8_t>(~kApart);
  // A text too long for a chunk's quarter, or too far past its block's base
  // (a line given a new text much later), is kept apart.
  const std::size_t longest = std::min<std::size_t>(0xFFFF, chunkSize_ / 4);
  const std::uint64_t base = BlockBase(number);
  std::uint64_t at = textEnd_;
  const std::uint64_t chunk = at / chunkSize_;
  if (at % chunkSize_ + text.size() > chunkSize_) at = (chunk + 1) * chunkSize_;
  if (text.empty()) at = base;
  if (text.size() > longest || at - base + text.size() > UINT32_MAX) {
    apart_[number].assign(text);
    record.flags |= kApart;
    record.offset = 0;
    record.length = 0;
    return;
  }
  record.offset = static_cast<std::uint32_t>(at - base);
  record.length = static_cast<std::uint16_t>(text.size());
  if (text.empty()) return;  // no bytes, no chunk
  const std::uint64_t chunkNumber = at / chunkSize_;
  if (chunks_.empty()) firstChunk_ = chunkNumber;
  while (firstChunk_ + chunks_.size() <= chunkNumber) {
    chunks_.push_back({std::make_unique_for_overwrite<char[]>(chunkSize_), 0});
  }
  Chunk& home = chunks_[chunkNumber - firstChunk_];
  std::memcpy(home.bytes.get() + at % chunkSize_, text.data(), text.size());
  ++home.lines;
  textEnd_ = at + text.size();
}

void LineRing::Release(std::uint64_t number, const LineRecord& record) {
  if ((record.flags & kApart) != 0) {
    apart_.erase(number);
    return;
  }
  if (record.length == 0) return;
  const std::uint64_t chunk = (BlockBase(number) + record.offset) / chunkSize_;
  --chunks_[chunk - firstChunk_].lines;
  // A chunk goes once no line's text is in it and no older chunk is left.
  while (!chunks_.empty() && chunks_.front().lines == 0) {
    chunks_.pop_front();
    ++firstChunk_;
  }
}

void LineRing::LetOldestGo() {
  if (Empty()) return;
  const std::uint64_t oldest = first_;
  bytes_ -= TextOf(oldest).size();
  Release(oldest, Record(oldest));
  ++first_;
  // The attributes the oldest line still held started with stay.
  while (starts_.size() >= 2 && starts_[1].first <= oldest + 1) starts_.pop_front();
}

std::uint64_t LineRing::Push(std::string_view text, std::string_view kind, const TextAttributes& start) {
  while (MustLetGoFor(text.size())) LetOldestGo();
  const std::uint64_t number = end_;
  records_.Reach(std::min<std::uint64_t>(number + 1, capacity_));
  if (number % kBlockLines == 0) BlockBase(number) = textEnd_;

  LineRecord& record = Record(number);
  record = {};
  record.kind = KindIndex(kind);
  record.flags = ByteFlags(text, kShownAsStored, kAscii);
  if (!(start == TextAttributes{})) {
    record.flags |= kOwnStart;
    if (starts_.empty() || !(starts_.back().second == start)) starts_.emplace_back(number, start);
  }
  Place(number, record, text);
  bytes_ += text.size();
  ++end_;
  return number;
}

void LineRing::Replace(std::uint64_t number, std::string_view text, std::string_view kind) {
  LineRecord& record = Record(number);
  bytes_ = bytes_ - TextOf(number, record).size() + text.size();
  record.kind = KindIndex(kind);
  record.flags = static_cast<std::uint8_t>((record.flags & (kOwnStart | kApart)) | ByteFlags(text, kShownAsStored, kAscii));
  // A text no longer than the old one takes its place; the waiting line a
  // prompt grows in mostly does.
  if ((record.flags & kApart) == 0 && record.length > 0 && text.size() <= record.length) {
    const std::uint64_t at = BlockBase(number) + record.offset;
    if (!text.empty()) {
      std::memcpy(chunks_[at / chunkSize_ - firstChunk_].bytes.get() + at % chunkSize_, text.data(), text.size());
    }
    record.length = static_cast<std::uint16_t>(text.size());
    return;
  }
  if ((record.flags & kApart) != 0 && text.size() <= apart_[number].size()) {
    apart_[number].assign(text);
    return;
  }
  Release(number, record);
  Place(number, record, text);
}

std::string_view LineRing::TextOf(std::uint64_t number) const { return TextOf(number, Record(number)); }

LineRing::Bytes LineRing::BytesOf(std::uint64_t number) const {
  const LineRecord& record = Record(number);
  return {TextOf(number, record), (record.flags & kShownAsStored) != 0, (record.flags & kAscii) != 0};
}

std::string_view LineRing::TextOf(std::uint64_t number, const LineRecord& record) const {
  if ((record.flags & kApart) != 0) return apart_.at(number);
  if (record.length == 0) return {};
  const std::uint64_t at = BlockBase(number) + record.offset;
  return {chunks_[at / chunkSize_ - firstChunk_].bytes.get() + at % chunkSize_, record.length};
}

LineRing::Line LineRing::At(std::uint64_t number) const {
  const LineRecord& record = Record(number);
  Line line{TextOf(number), kinds_[record.kind], {}};
  if ((record.flags & kOwnStart) != 0) {
    // The last change of attributes at or before the line.
    auto after = std::upper_bound(starts_.begin(), starts_.end(), number,
                                  [](std::uint64_t n, const auto& change) { return n < change.first; });
    line.start = std::prev(after)->second;
  }
  return line;
}

}  // namespace kelda
