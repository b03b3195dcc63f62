#pragma once
// Text that held a secret (a password on its way to the game) is overwritten
// before its memory is let go, so that no copy lingers in freed memory for a
// core file, a swap file or another program to find.

#include <string>
#include <string_view>
#include <utility>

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

// A secret held for a while (a password kept for the logins of one world):
// it is wiped when it goes, and never copied by accident.
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string text) : text_(std::move(text)) {}
  ~SecretText() { Wipe(text_); }
  SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { Wipe(other.text_); }
  SecretText& operator=(SecretText&& other) noexcept {
    if (this != &other) {
      Wipe(text_);
      text_ = std::move(other.text_);
      Wipe(other.text_);
    }
    return *this;
  }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  const std::string& Text() const { return text_; }
  bool Empty() const { return text_.empty(); }

 private:
  std::string text_;
};

}  // namespace kelda
