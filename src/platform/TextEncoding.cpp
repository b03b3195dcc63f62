#include "platform/TextEncoding.h"

#include <cstring>

#include "platform/TextRules.h"

namespace kelda {

namespace {

bool IsContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// The allowed range of the second byte after a lead byte; the later bytes of
// a sequence are always 0x80..0xBF. The narrow ranges are what shut out
// overlong forms (E0, F0), surrogates (ED) and code points past U+10FFFF (F4).
struct LeadByte {
  std::uint8_t length = 0;  // 0: never starts a sequence
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
};

LeadByte ReadLead(unsigned char byte) {
  if (byte < 0x80) return {1};
  if (byte >= 0xC2 && byte <= 0xDF) return {2};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0};
}

// How many bytes from `at` on are plain ASCII, eight at a time: runs of
// ASCII are by far the most of game text. 0 when the byte at `at` is not.
std::size_t AsciiRun(std::string_view text, std::size_t at) {
  std::size_t end = at;
  std::uint64_t eight = 0;
  while (end + sizeof eight <= text.size()) {
    std::memcpy(&eight, text.data() + end, sizeof eight);
    if ((eight & 0x8080808080808080ull) != 0) break;
    end += sizeof eight;
  }
  while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
  return end - at;
}

}  // namespace

DecodedChar DecodeUtf8Char(std::string_view text, std::size_t at) {
  auto lead = static_cast<unsigned char>(text[at]);
  LeadByte form = ReadLead(lead);
  if (form.length == 1) return {lead, 1, true};
  if (form.length == 0) return {kReplacementChar, 1, false};

  constexpr unsigned char kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t code = lead & kLeadBits[form.length];
  std::uint8_t taken = 1;
  for (; taken < form.length; ++taken) {
    if (at + taken >= text.size()) return {kReplacementChar, 1, false};
    auto byte = static_cast<unsigned char>(text[at + taken]);
    bool fits = taken == 1 ? byte >= form.secondLow && byte <= form.secondHigh : IsContinuation(byte);
    if (!fits) return {kReplacementChar, 1, false};
    code = (code << 6) | (byte & 0x3F);
  }
  return {code, taken, true};
}

EncodingSetting ParseEncoding(std::string_view value) {
  std::string_view name = TrimView(value);
  if (EqualsNoCase(name, "Auto")) return EncodingSetting::Auto;
  if (EqualsNoCase(name, "UTF-8") || EqualsNoCase(name, "UTF8")) return EncodingSetting::Utf8;
  if (EqualsNoCase(name, "Latin-1") || EqualsNoCase(name, "Latin1")) return EncodingSetting::Latin1;
  return EncodingSetting::SingleBytes;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t ascii = AsciiRun(text, at);
    if (ascii > 0) {
      at += ascii;
      continue;
    }
    DecodedChar c = DecodeUtf8Char(text, at);
    if (!c.valid) return false;
    at += c.length;
  }
  return true;
}

TextCoding CodingOfLine(EncodingSetting setting, std::string_view line) {
  switch (setting) {
    case EncodingSetting::Utf8:
      return TextCoding::Utf8;
    case EncodingSetting::Auto:
      return IsValidUtf8(line) ? TextCoding::Utf8 : TextCoding::Latin1;
    case EncodingSetting::SingleBytes:
    case EncodingSetting::Latin1:
      break;
  }
  return TextCoding::Latin1;
}

std::size_t CharCount(std::string_view text, TextCoding coding) {
  if (coding == TextCoding::Latin1) return text.size();
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    std::size_t ascii = AsciiRun(text, at);
    if (ascii > 0) {
      at += ascii;
      count += ascii - 1;
      continue;
    }
    at += DecodeChar(text, at, coding).length;
  }
  return count;
}

std::string EncodeForGame(std::string_view typedUtf8, TextCoding coding) {
  if (coding == TextCoding::Utf8) return std::string(typedUtf8);
  std::string out;
  out.reserve(typedUtf8.size());
  for (std::size_t at = 0; at < typedUtf8.size();) {
    DecodedChar c = DecodeUtf8Char(typedUtf8, at);
    out += (c.valid && c.code <= 0xFF) ? static_cast<char>(c.code) : '?';
    at += c.length;
  }
  return out;
}

GameEncoding::GameEncoding(EncodingSetting setting)
    : setting_(setting),
      sending_(setting == EncodingSetting::Auto || setting == EncodingSetting::Utf8 ? TextCoding::Utf8
                                                                                   : TextCoding::Latin1) {}

TextCoding GameEncoding::NoteGameLine(std::string_view line) {
  if (setting_ != EncodingSetting::Auto) return CodingOfLine(setting_, line);
  // A line of plain ASCII is valid UTF-8 and tells nothing.
  if (AsciiRun(line, 0) == line.size()) return TextCoding::Utf8;
  sending_ = CodingOfLine(setting_, line);
  return sending_;
}

}  // namespace kelda
