/*
 * Keeps the scroll bar's state and the bar on screen in step for both kinds of terminal, and makes
 * the kind the options ask for.
 */
#include "terminal/Terminal.h"

#include "terminal/ClassicTerminal.h"
#include "terminal/FullColourTerminal.h"

namespace kelda {

// The parts are kept as references, so what they refer to must outlive the terminal.
Terminal::Terminal(const TerminalParts& parts, const TerminalOptions& options)
    : options(options),
      gameEncoding(options.encoding),
      display_(parts.display),
      runs_(parts.surface),
      palette_(parts.palette),
      outlet_(parts.outlet) {}

Terminal::~Terminal() = default;

FindOptions Terminal::ShownAs() const { return {false, display_.ansiHandling != 0, options.encoding}; }

void Terminal::SetScrollValue(int position) {
  ScrollBarState& bar = display_.scrollBar;
  const int was = bar.value;
  bar.SetValue(position);
  outlet_.ShowScrollBar(bar);
  // Compared after SetValue, so a position that leaves the value as it was brings no redraw.
  if (bar.value != was) ScrollTo(bar.value);
}

void Terminal::SetLinesPerScreen(std::int16_t lines) {
  display_.linesPerScreen = lines;
  display_.scrollBar.pageStep = lines;
  outlet_.ShowScrollBar(display_.scrollBar);
}

std::unique_ptr<Terminal> MakeTerminal(const TerminalParts& parts, const TerminalOptions& options) {
  if (options.fullColour) return std::make_unique<FullColourTerminal>(parts, options);
  return std::make_unique<ClassicTerminal>(parts, options);
}

}  // namespace kelda
