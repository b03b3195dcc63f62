/*
 * Keeps one line's text and cuts it into words at the first read, storing offsets into text_
 * rather than copies of the words.
 */
#include "session/LineWords.h"

namespace kelda {

void LineWords::Keep(std::string_view line) {
  // Assigned in place, so the text keeps its storage from line to line.
  text_.assign(line);
  cut_ = false;
  count_ = 0;
}

void LineWords::Forget() {
  text_.clear();
  cut_ = true;
  count_ = 0;
}

std::string_view LineWords::Word(std::size_t slot) const {
  CutOnce();
  // spans_ is not cleared between lines, so entries from count_ on may belong to an earlier line.
  if (slot >= count_) return {};
  const Span& span = spans_[slot];
  return std::string_view(text_).substr(span.at, span.size);
}

std::size_t LineWords::Count() const {
  CutOnce();
  return count_;
}

void LineWords::CutOnce() const {
  if (cut_) return;
  const std::string_view text = text_;
  count_ = ForEachWord(text, [&](std::size_t slot, std::string_view word) {
    spans_[slot] = {static_cast<std::size_t>(word.data() - text.data()), word.size()};
  });
  cut_ = true;
}

}  // namespace kelda
