#pragma once
// A colour a trigger gives a line, or a part of it, as the terminal shows it.

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/Colour.h"
#include "terminal/ControlSequences.h"

namespace kelda {

struct Highlight {
  Colour colour = 0;
  // The part coloured, in bytes of the line as the player sees it (its
  // escape sequences left out); the whole line from `begin` when `end` is npos.
  std::size_t begin = 0;
  std::size_t end = std::string::npos;
  bool operator==(const Highlight&) const = default;
};

// The runs of a line with each highlight's part in its colour, later
// highlights over earlier ones; runs are cut where a part begins or ends.
void ApplyHighlights(std::vector<StyledRun>& runs, std::span<const Highlight> highlights);

}  // namespace kelda
