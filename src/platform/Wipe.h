#pragma once
// Text that held a secret (a password on its way to the game) is overwritten
// before its memory is let go, so that no copy lingers in freed memory for a
// core file, a swap file or another program to find.

#include <string>
#include <string_view>

namespace kelda {

// Overwrites all of the text's buffer, beyond its length too, and leaves it
// empty.
void Wipe(std::string& text);

// Appends `more`; when the text must grow, the buffer it leaves is wiped
// before it is let go.
void AppendWiping(std::string& text, std::string_view more);

// Overwrites the stack below the caller, where the calls it made to pass a
// secret on have left their frames (and what they copied there).
void WipeStack();

// Wipes a text when the scope it guards ends, however it ends.
class WipedAtEnd {
 public:
  explicit WipedAtEnd(std::string& text, bool wanted = true) : text_(text), wanted_(wanted) {}
  ~WipedAtEnd() {
    if (wanted_) Wipe(text_);
  }
  WipedAtEnd(const WipedAtEnd&) = delete;
  WipedAtEnd& operator=(const WipedAtEnd&) = delete;

 private:
  std::string& text_;
  bool wanted_;
};

}  // namespace kelda
