#pragma once
// How the bytes of game text become the characters the player sees, and how
// typed characters become bytes for the game. The program keeps game text as
// the bytes the server sent; only the widget boundary decodes them, and these
// rules say how.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelda {

// [Display] Encoding. A missing or unknown value keeps the single bytes of
// old: every byte is one Latin-1 character.
enum class EncodingSetting { SingleBytes, Auto, Utf8, Latin1 };

// "Auto", "UTF-8" and "Latin-1", in any letter case; "UTF8" and "Latin1"
// are taken too, since players write them so.
EncodingSetting ParseEncoding(std::string_view value);

// What one line is decoded as.
enum class TextCoding { Latin1, Utf8 };

// Whether the bytes are UTF-8 as the standard allows it: no overlong forms,
// no surrogates, nothing above U+10FFFF, no sequence cut short.
bool IsValidUtf8(std::string_view text);

// The coding a received line is shown in: with Auto, UTF-8 when the line is
// valid UTF-8 and Latin-1 otherwise.
TextCoding CodingOfLine(EncodingSetting setting, std::string_view line);

// One character of `text` starting at byte `at` (which must be inside it).
// Each byte that starts no complete UTF-8 sequence reads as one U+FFFD, as
// the widgets decode it, so that columns counted here are the characters the
// player sees.
struct DecodedChar {
  char32_t code = 0;
  std::uint8_t length = 1;  // bytes
  bool valid = true;        // false: the bytes were no UTF-8 and read as U+FFFD
};
inline constexpr char32_t kReplacementChar = 0xFFFD;
DecodedChar DecodeUtf8Char(std::string_view text, std::size_t at);
inline DecodedChar DecodeChar(std::string_view text, std::size_t at, TextCoding coding) {
  auto byte = static_cast<unsigned char>(text[at]);
  // Game text is mostly ASCII, the same in both codings.
  if (coding == TextCoding::Latin1 || byte < 0x80) return {byte, 1, true};
  return DecodeUtf8Char(text, at);
}

// Calls `visit(code, offset, length)` for each character in order.
template <typename Visit>
void ForEachChar(std::string_view text, TextCoding coding, Visit visit) {
  for (std::size_t at = 0; at < text.size();) {
    DecodedChar c = DecodeChar(text, at, coding);
    visit(c.code, at, static_cast<std::size_t>(c.length));
    at += c.length;
  }
}

// How many characters the bytes show as.
std::size_t CharCount(std::string_view text, TextCoding coding);

// Typed text (UTF-8, as the command line hands it over) as bytes for a game
// that speaks `coding`: unchanged for UTF-8; for Latin-1 each character one
// byte, and a character Latin-1 cannot hold becomes "?".
std::string EncodeForGame(std::string_view typedUtf8, TextCoding coding);

// Follows which coding the game writes in. Only game lines tell: a line of
// plain ASCII is the same in both and changes nothing, so the answer is the
// coding of the last game line that held any byte above 127. Until one has
// come, Auto sends UTF-8, as most games that use accents today expect.
class GameEncoding {
 public:
  explicit GameEncoding(EncodingSetting setting = EncodingSetting::SingleBytes);

  EncodingSetting Setting() const { return setting_; }
  // The coding the game line is shown in; remembers it for sending.
  TextCoding NoteGameLine(std::string_view line);
  // The coding typed text goes out in.
  TextCoding ForSending() const { return agreed_ ? *agreed_ : sending_; }
  // The game agreed a coding by telnet (CHARSET): typed text goes out in it
  // for the rest of the connection, whatever the lines look like.
  void Agree(TextCoding coding) { agreed_ = coding; }
  void ForgetAgreement() { agreed_.reset(); }

 private:
  EncodingSetting setting_;
  TextCoding sending_;
  std::optional<TextCoding> agreed_;
};

}  // namespace kelda
