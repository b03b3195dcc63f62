#include "terminal/AnsiRenderer.h"

#include "platform/TextRules.h"
#include "terminal/LineKinds.h"
#include "terminal/SurfaceRuns.h"
#include "terminal/Terminal.h"

namespace kelda {

namespace {

// The palette entry of each of the eight ANSI colour numbers 0..7.
constexpr int kAnsiToPalette[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Applies one sequence (ESC up to and including its "m"). Only ESC "[0;" or
// ESC "[1;" followed by 30-37, 40-47, 1, 4 or 0 and "m" have an effect; the
// leading digit selects nothing.
void ApplySequence(const std::array<Colour, 15>& palette, SurfaceRuns& surface, std::string_view sequence) {
  if (sequence.size() < 6 || sequence[1] != '[' || (sequence[2] != '0' && sequence[2] != '1') ||
      sequence[3] != ';') {
    return;
  }
  std::string_view code = sequence.substr(4, sequence.size() - 5);
  if (code.size() == 2 && (code[0] == '3' || code[0] == '4') && code[1] >= '0' && code[1] <= '7') {
    Colour colour = palette[kAnsiToPalette[code[1] - '0']];
    if (code[0] == '3') {
      surface.SetForeColour(colour);
    } else {
      surface.SetBackColour(colour);
    }
  } else if (code == "1") {
    surface.SetBold(true);
  } else if (code == "4") {
    surface.SetUnderline(true);
  } else if (code == "0") {
    surface.SetBackColour(palette[7]);
    surface.SetForeColour(palette[0]);
    surface.SetBold(false);
    surface.SetItalic(false);
    surface.SetStrikethru(false);
    surface.SetUnderline(false);
  }
}

// A control sequence of the form ESC "[" parameters final-letter, which a
// game may send for cursor work this terminal does not do: its length, or 0.
std::size_t ControlSequenceLength(std::string_view text) {
  if (text.size() < 3 || text[1] != '[') return 0;
  for (std::size_t i = 2; i < text.size(); ++i) {
    char c = text[i];
    if ((c >= '0' && c <= '9') || c == ';' || c == '?') continue;
    return (c >= '@' && c <= '~') ? i + 1 : 0;
  }
  return 0;
}

// The rest of a line from an ESC that no "m" follows: no colour applies, so
// the sequences themselves are left out and the text between them is drawn.
void DrawWithoutSequences(SurfaceRuns& surface, std::string_view remainder) {
  std::string visible;
  while (!remainder.empty()) {
    if (remainder.front() == ESC) {
      std::size_t length = ControlSequenceLength(remainder);
      remainder.remove_prefix(length == 0 ? 1 : length);
      continue;
    }
    std::size_t next = remainder.find(ESC);
    visible.append(remainder.substr(0, next));
    remainder.remove_prefix(next == std::string_view::npos ? remainder.size() : next);
  }
  surface.Draw(visible);
}

}  // namespace

int KindPaletteEntry(std::string_view kind) {
  if (kind == kRecv) return 0;
  if (kind == kRecvHighlighted) return 9;
  if (kind == kSend) return 2;
  // The program's messages of old, and its errors where they have their own colour.
  if (kind == kKelda || kind == kKeldaError) return 4;
  if (kind == kKeldaNotice) return 3;
  if (kind == kKeldaEcho) return 6;
  if (kind == kKeldaNoPrefix) return 5;
  return 8;
}

std::string_view RowText(std::string_view text) {
  auto dropEnd = [](std::string_view& view, bool front) {
    if (view.empty()) return;
    char c = front ? view.front() : view.back();
    if (c != CR && c != LF) return;
    std::size_t length = 1;
    if (view.size() >= 2) {
      char other = front ? view[1] : view[view.size() - 2];
      if (front ? (c == CR && other == LF) : (c == LF && other == CR)) length = 2;
    }
    front ? view.remove_prefix(length) : view.remove_suffix(length);
  };
  dropEnd(text, true);
  dropEnd(text, false);
  return text;
}

bool RenderLine(SurfaceRuns& surface, const std::array<Colour, 15>& palette, bool ansi, TerminalOutlet& outlet,
                std::string& text, std::string_view kind, std::optional<Colour> highlight) {
  const bool programLine = IsProgramMessage(kind) || kind == kKeldaNoPrefix;
  if (programLine && (text.empty() || (text.back() != CR && text.back() != LF))) text += CR;
  surface.SetForeColour(highlight ? *highlight : palette[KindPaletteEntry(kind)]);

  std::string_view line = RowText(text);
  if (highlight) {
    if (ansi) {
      DrawWithoutSequences(surface, line);
    } else {
      surface.Draw(line);
    }
    return false;
  }
  std::size_t firstEsc = line.find(ESC);
  if (!ansi || firstEsc == std::string::npos) {
    surface.Draw(line);
    return false;
  }
  surface.Draw(line.substr(0, firstEsc));
  std::string_view remainder = line.substr(firstEsc);
  bool resolved = false;
  for (;;) {
    std::size_t m = remainder.find('m', 1);
    if (m == std::string_view::npos) {
      DrawWithoutSequences(surface, remainder);
      return resolved;
    }
    std::string_view sequence = remainder.substr(0, m + 1);
    std::string_view tail = remainder.substr(m + 1);
    std::size_t nextEsc = tail.find(ESC);
    std::string_view run = tail.substr(0, nextEsc);
    outlet.ShowCaption(kResolvingAnsi);
    resolved = true;
    ApplySequence(palette, surface, sequence);
    surface.Draw(run);
    if (nextEsc == std::string_view::npos || tail.size() == 1) return resolved;
    remainder = tail.substr(nextEsc);
    if (remainder.size() < 5) return resolved;
  }
}

}  // namespace kelda
