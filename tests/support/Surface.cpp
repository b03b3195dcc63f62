#include "support/Surface.h"

#include <ostream>

namespace kelda::test {

std::vector<ColouredText> ColouredRuns(const TerminalSurface& surface) {
  std::vector<ColouredText> merged;
  for (const TerminalSurface::Run& run : surface.Runs()) {
    std::string text = run.lineBreak ? std::string("\n") : std::string(run.text);
    if (text.empty()) continue;
    if (!run.lineBreak && !merged.empty() && merged.back().colour == run.fore && merged.back().text != "\n") {
      merged.back().text += text;
    } else {
      merged.push_back({text, run.lineBreak ? 0u : run.fore});
    }
  }
  return merged;
}

}  // namespace kelda::test
