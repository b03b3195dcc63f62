#include "files/LogText.h"

#include "terminal/ControlSequences.h"

namespace kelda {

TextCoding LogCoding(std::string_view text) { return CodingOfLine(EncodingSetting::Auto, text); }

std::size_t C1ControlAt(std::string_view text, std::size_t at, TextCoding coding) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (coding == TextCoding::Latin1) return byte >= 0x80 && byte <= 0x9F ? 1 : 0;
  // U+0080 to U+009F: C2 followed by 80 to 9F.
  if (byte != 0xC2 || at + 1 >= text.size()) return 0;
  const auto next = static_cast<unsigned char>(text[at + 1]);
  return next >= 0x80 && next <= 0x9F ? 2 : 0;
}

void LoggedText(std::string_view line, std::string& out) {
  VisibleText(line, out);
  const TextCoding coding = LogCoding(out);
  // The C1 controls go in place: what stays only moves towards the front.
  std::size_t kept = 0;
  for (std::size_t at = 0; at < out.size();) {
    if (const std::size_t control = C1ControlAt(out, at, coding)) {
      at += control;
    } else {
      out[kept++] = out[at++];
    }
  }
  out.resize(kept);
}

}  // namespace kelda
