#include "terminal/ControlSequences.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/TextRules.h"
#include "terminal/ByteScan.h"
#include "terminal/TerminalColours.h"

namespace kelda {

namespace {

constexpr char BEL = '\x07';
constexpr unsigned char CAN = 0x18;
constexpr unsigned char SUB = 0x1A;

bool IsParameterByte(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediateByte(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
// CAN and SUB cancel a sequence under way: it ends there, unapplied.
bool Cancels(unsigned char c) { return c == CAN || c == SUB; }
// Any other control character met inside a sequence, TAB and DEL included,
// is carried out where it stands (here it does nothing) and the sequence
// goes on, as on a VT-style terminal; ESC alone starts a sequence afresh.
bool PassedOver(unsigned char c) {
  return (c < 0x20 && !Cancels(c) && c != static_cast<unsigned char>(ESC)) || c == 0x7F;
}

// The first byte at or after `i` that is not a control character passed over.
std::size_t SkipPassedOver(std::string_view line, std::size_t i) {
  while (i < line.size() && PassedOver(static_cast<unsigned char>(line[i]))) ++i;
  return i;
}

// A control sequence ESC "[" ... whose parameters start at `from`: where it
// ends, and the parameters when it is an SGR sequence (final "m", no
// intermediate bytes, no private marker such as the ">" of "ESC[>4;2m").
// The parameters may hold control characters passed over; they read as
// nothing.
struct ControlSequence {
  std::size_t end = 0;
  bool sgr = false;
  std::string_view parameters;
};

// A sequence that only has to be stepped over.
ControlSequence EndsAt(std::size_t end) { return {end, false, {}}; }

ControlSequence ReadControlSequence(std::string_view line, std::size_t from) {
  std::size_t i = from;
  bool intermediates = false;
  bool privateMarker = false;
  for (; i < line.size(); ++i) {
    auto c = static_cast<unsigned char>(line[i]);
    if (IsParameterByte(c)) {
      privateMarker = privateMarker || c >= 0x3C;
    } else if (IsIntermediateByte(c)) {
      intermediates = true;
    } else if (!PassedOver(c)) {
      break;
    }
  }
  if (i == line.size()) return EndsAt(line.size());  // cut off by the end of the line: dropped
  auto final = static_cast<unsigned char>(line[i]);
  if (Cancels(final)) return EndsAt(i + 1);
  // A byte that belongs to no sequence ends it unfinished; that byte is read
  // again as what it is.
  if (!IsFinalByte(final)) return EndsAt(i);
  bool sgr = final == 'm' && !intermediates && !privateMarker;
  return {i + 1, sgr, line.substr(from, i - from)};
}

// Where the escape that starts at `at` ends, and its control sequence if it is one.
ControlSequence ReadEscape(std::string_view line, std::size_t at) {
  const std::size_t after = SkipPassedOver(line, at + 1);
  if (after >= line.size()) return EndsAt(line.size());
  auto next = static_cast<unsigned char>(line[after]);
  if (Cancels(next)) return EndsAt(after + 1);
  if (next == '[') return ReadControlSequence(line, after + 1);
  if (next == ']' || next == 'P' || next == 'X' || next == '^' || next == '_') {
    // A string (a window title, a device control): up to BEL or ESC "\".
    // Another ESC ends it and starts afresh.
    for (std::size_t i = after + 1; i < line.size(); ++i) {
      if (line[i] == BEL) return EndsAt(i + 1);
      if (Cancels(static_cast<unsigned char>(line[i]))) return EndsAt(i + 1);
      if (line[i] == ESC) return EndsAt((i + 1 < line.size() && line[i + 1] == '\\') ? i + 2 : i);
    }
    return EndsAt(line.size());
  }
  if (IsIntermediateByte(next)) {
    // ESC, intermediates, one final byte: a character set choice and the like.
    std::size_t i = after + 1;
    while (i < line.size()) {
      auto c = static_cast<unsigned char>(line[i]);
      if (!IsIntermediateByte(c) && !PassedOver(c)) break;
      ++i;
    }
    if (i == line.size()) return EndsAt(line.size());
    auto final = static_cast<unsigned char>(line[i]);
    if (Cancels(final)) return EndsAt(i + 1);
    return EndsAt(final >= 0x30 && final <= 0x7E ? i + 1 : i);
  }
  if (next >= 0x30 && next <= 0x7E) return EndsAt(after + 1);
  return EndsAt(after);  // a lone ESC: the byte after it is read as what it is
}

// Hands the visible pieces of the line to `onText` and the parameters of
// each SGR sequence to `onSgr`, in order.
template <typename OnText, typename OnSgr>
void ScanLine(std::string_view line, OnText onText, OnSgr onSgr) {
  std::size_t textStart = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    // ESC is a control character too: one search passes all plain text.
    i = NextControl(line, i);
    if (i == line.size()) break;
    auto c = static_cast<unsigned char>(line[i]);
    if (i > textStart) onText(line.substr(textStart, i - textStart));
    if (c == static_cast<unsigned char>(ESC)) {
      ControlSequence sequence = ReadEscape(line, i);
      if (sequence.sgr) onSgr(sequence.parameters);
      i = sequence.end;
    } else {
      ++i;
    }
    textStart = i;
  }
  if (i > textStart) onText(line.substr(textStart, i - textStart));
}

// One parameter of an SGR list with its ":" sub-parameters (38:2::255:0:0).
struct Parameter {
  static constexpr std::size_t kMaxSubs = 5;
  int value = 0;
  std::size_t subCount = 0;  // the value itself not counted
  std::array<int, kMaxSubs> subs{};
};

// Reads an SGR list one parameter at a time, so that no list is built.
class ParameterReader {
 public:
  explicit ParameterReader(std::string_view text) : text_(text), done_(text.empty()) {}

  // The next parameter; false after the last one. An empty one reads as 0.
  bool Next(Parameter& p) {
    if (done_) return false;
    p.value = 0;
    p.subCount = 0;
    int* number = &p.value;
    for (; at_ < text_.size(); ++at_) {
      char c = text_[at_];
      if (c >= '0' && c <= '9') {
        // A number longer than any code stays large and means nothing.
        *number = std::min(*number * 10 + (c - '0'), 99999);
      } else if (c == ':') {
        std::size_t sub = std::min(p.subCount, Parameter::kMaxSubs - 1);
        p.subCount = sub + 1;
        number = &p.subs[sub];
        *number = 0;
      } else if (c == ';') {
        ++at_;
        return true;
      }
    }
    done_ = true;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  bool done_;
};

// The colour of 38 or 48: "5;n" or "2;r;g;b" following in the list, or the
// same as sub-parameters ("5:n", "2:r:g:b", "2:space:r:g:b"). `colour` is
// left as it is when the form holds no colour; the list entries of the form
// are used up either way.
void ReadExtendedColour(const Parameter& code, ParameterReader& list, SgrColour& colour) {
  auto direct = [&colour](int r, int g, int b) {
    if (r > 255 || g > 255 || b > 255) return;
    colour = {SgrColour::Source::Direct, 0, static_cast<Colour>(r << 16 | g << 8 | b)};
  };
  auto indexed = [&colour](int n) {
    if (n <= 255) colour = {SgrColour::Source::Direct, 0, Colour256(static_cast<std::uint8_t>(n))};
  };
  if (code.subCount > 0) {
    const auto& s = code.subs;
    if (s[0] == 5 && code.subCount >= 2) indexed(s[1]);
    if (s[0] == 2 && code.subCount >= 5) direct(s[2], s[3], s[4]);
    if (s[0] == 2 && code.subCount == 4) direct(s[1], s[2], s[3]);
    return;
  }
  Parameter mode;
  if (!list.Next(mode)) return;
  int wanted = mode.value == 5 ? 1 : mode.value == 2 ? 3 : 0;
  std::array<int, 3> values{};
  int got = 0;
  Parameter p;
  while (got < wanted && list.Next(p)) values[got++] = p.value;
  if (got < wanted) return;
  if (mode.value == 5) indexed(values[0]);
  if (mode.value == 2) direct(values[0], values[1], values[2]);
}

SgrColour Basic(int entry) { return {SgrColour::Source::Basic, static_cast<std::uint8_t>(entry), 0}; }

void ApplySgr(std::string_view parameterText, TextAttributes& a) {
  if (parameterText.empty()) {
    a = TextAttributes{};  // ESC[m
    return;
  }
  ParameterReader list(parameterText);
  Parameter p;
  while (list.Next(p)) {
    int v = p.value;
    if (v >= 30 && v <= 37) {
      a.fore = Basic(v - 30);
    } else if (v >= 40 && v <= 47) {
      a.back = Basic(v - 40);
    } else if (v >= 90 && v <= 97) {
      a.fore = Basic(v - 90 + 8);
    } else if (v >= 100 && v <= 107) {
      a.back = Basic(v - 100 + 8);
    } else if (v == 38 || v == 48) {
      ReadExtendedColour(p, list, v == 38 ? a.fore : a.back);
    } else {
      switch (v) {
        case 0: a = TextAttributes{}; break;
        case 1: a.bold = true; break;
        case 2: a.faint = true; break;
        case 3: a.italic = true; break;
        case 4: a.underline = p.subCount == 0 || p.subs[0] != 0; break;  // 4:0 is off, 4:3 curly
        case 5:
        case 6: a.blink = true; break;
        case 7: a.reverse = true; break;
        case 9: a.strikethrough = true; break;
        case 21: a.bold = false; break;
        case 22: a.bold = a.faint = false; break;
        case 23: a.italic = false; break;
        case 24: a.underline = false; break;
        case 25: a.blink = false; break;
        case 27: a.reverse = false; break;
        case 29: a.strikethrough = false; break;
        case 39: a.fore = {}; break;
        case 49: a.back = {}; break;
        default: break;  // fonts, frames, overlines, concealing: not drawn here
      }
    }
  }
}

Colour Resolve(const SgrColour& colour, Colour fallback, bool brighten) {
  switch (colour.source) {
    case SgrColour::Source::Basic:
      return kTerminalColours[brighten && colour.basic < 8 ? colour.basic + 8 : colour.basic];
    case SgrColour::Source::Direct:
      return colour.rgb;
    case SgrColour::Source::Default:
      break;
  }
  return fallback;
}

// The look of text drawn under `a`, without its text.
StyledRun Look(const TextAttributes& a, const LineDefaults& defaults) {
  StyledRun look;
  bool bold = a.bold || (a.blink && defaults.blinkAsBold);
  // Bold on one of the eight basic colours shows its bright form, as most
  // games expect of a "bold red".
  look.fore = Resolve(a.fore, defaults.fore, bold);
  look.back = Resolve(a.back, defaults.back, false);
  if (a.reverse) std::swap(look.fore, look.back);
  look.bold = bold;
  look.faint = a.faint;
  look.italic = a.italic;
  look.underline = a.underline;
  look.strikethrough = a.strikethrough;
  return look;
}

}  // namespace

TextAttributes StyleLine(std::string_view line, const TextAttributes& start, const LineDefaults& defaults,
                         std::vector<StyledRun>& runs) {
  runs.clear();
  TextAttributes attributes = start;
  StyledRun look = Look(attributes, defaults);
  ScanLine(
      line,
      [&](std::string_view text) {
        look.text = text;
        runs.push_back(look);
      },
      [&](std::string_view parameters) {
        ApplySgr(parameters, attributes);
        look = Look(attributes, defaults);
      });
  return attributes;
}

bool HoldsControls(std::string_view line) { return NextControl(line, 0) < line.size(); }

void VisibleText(std::string_view line, std::string& out) {
  // Never longer than the line: its pieces are copied into place.
  out.resize(line.size());
  std::size_t at = 0;
  ScanLine(
      line,
      [&](std::string_view text) {
        std::memcpy(out.data() + at, text.data(), text.size());
        at += text.size();
      },
      [](std::string_view) {});
  out.resize(at);
}

}  // namespace kelda
