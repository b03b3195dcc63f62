#pragma once
// The colours triggers give a line, or parts of it, laid over its runs.

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "session/LineFate.h"
#include "terminal/ControlSequences.h"

namespace kelda {

// The runs of a line with each highlight's part in its colour, later
// highlights over earlier ones; runs are cut where a part begins or ends.
void ApplyHighlights(std::vector<StyledRun>& runs, std::span<const Highlight> highlights);

}  // namespace kelda
