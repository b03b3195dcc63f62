#include "terminal/LineRing.h"

#include <algorithm>

#include "platform/TextRules.h"

namespace kelda {

std::size_t ScrollbackLines(std::string_view setting) {
  // The missing-key text reads as 0 like any text without a number.
  double lines = RoundHalfEven(LeadingNumber(setting));
  if (!(lines >= 1)) return 0;
  return static_cast<std::size_t>(
      std::clamp(lines, static_cast<double>(kMinScrollback), static_cast<double>(kMaxScrollback)));
}

LineRing::LineRing(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

std::uint64_t LineRing::Push(std::string_view text, std::string_view kind, const TextAttributes& start) {
  if (slots_.size() < capacity_) slots_.emplace_back();
  Line& slot = slots_[end_ % capacity_];
  // assign() reuses the slot's storage when the new text fits in it.
  slot.text.assign(text);
  slot.kind.assign(kind);
  slot.start = start;
  return end_++;
}

void LineRing::Replace(std::uint64_t number, std::string_view text, std::string_view kind) {
  Line& slot = slots_[number % capacity_];
  slot.text.assign(text);
  slot.kind.assign(kind);
}

}  // namespace kelda
