/*
 * Each highlight makes one pass over the whole line, cutting runs at its edges and changing only
 * the foreground colour, so other styling survives.
 */
#include "terminal/Highlight.h"

namespace kelda {

void ApplyHighlights(std::vector<StyledRun>& runs, std::span<const Highlight> highlights) {
  if (highlights.empty() || runs.empty()) return;
  std::vector<StyledRun> coloured;
  for (const Highlight& highlight : highlights) {
    coloured.clear();
    coloured.reserve(runs.size() + 2);
    std::size_t at = 0;
    for (const StyledRun& run : runs) {
      const std::size_t start = at;
      const std::size_t end = at + run.text.size();
      at = end;
      const std::size_t from = std::max(start, highlight.begin);
      // An end of npos stops at the run's own end; for a run covering 10 to 16, a highlight 12 to
      // 14 gives pieces of 2, 2 and 2.
      const std::size_t to = std::min(end, highlight.end);
      if (from >= to) {
        coloured.push_back(run);
        continue;
      }
      // Up to three pieces: before the part, the part in its colour, after it.
      if (from > start) {
        StyledRun before = run;
        before.text = run.text.substr(0, from - start);
        coloured.push_back(before);
      }
      StyledRun part = run;
      part.text = run.text.substr(from - start, to - from);
      part.fore = highlight.colour;
      coloured.push_back(part);
      if (to < end) {
        StyledRun after = run;
        after.text = run.text.substr(to - start);
        coloured.push_back(after);
      }
    }
    // The next highlight cuts these already coloured runs; its offsets still fit because the
    // joined text is unchanged.
    runs.swap(coloured);
  }
}

}  // namespace kelda
