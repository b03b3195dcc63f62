#pragma once
// The words of the game line being handled, for the word references to it.
// Most lines are never quoted, so a line keeps only its text and is cut
// into words, by the word-cutting rule, the first time one of them is read.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/TextRules.h"

namespace kelda {

inline constexpr int kLineWordSlots = 256;  // slots 0..255; the last is always empty

class LineWords {
 public:
  // The words of `line` from now on; the text is copied, so the line may go.
  void Keep(std::string_view line);
  // No line: every slot is empty.
  void Forget();
  // Slot `slot` of the line's words, the first word in slot 0; empty past
  // the last word. The text stays valid until the next Keep or Forget.
  std::string_view Word(std::size_t slot) const;
  // The number of words the line has, at most 255.
  std::size_t Count() const;

 private:
  struct Span {
    std::size_t at = 0;
    std::size_t size = 0;
  };
  void CutOnce() const;

  std::string text_;
  // Filled by the first read after Keep: where each word stands in text_.
  mutable bool cut_ = true;
  mutable std::size_t count_ = 0;
  mutable std::array<Span, kMaxWords> spans_{};
};

}  // namespace kelda
