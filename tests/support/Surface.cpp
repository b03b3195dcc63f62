/*
 * Turns a drawn terminal surface into plain values that tests can compare, either as coloured runs
 * or as rows of text.
 */
#include "support/Surface.h"

#include <ostream>

namespace kelda::test {

std::vector<ColouredText> ColouredRuns(const SurfaceRuns& surface) {
  std::vector<ColouredText> merged;
  for (const SurfaceRuns::Run& run : surface.Runs()) {
    std::string text = run.lineBreak ? std::string("\n") : std::string(run.text);
    if (text.empty()) continue;
    // Red "ab" then red "c" become one run "abc", but a line break stays a run by itself, with
    // colour 0, even between runs of one colour.
    if (!run.lineBreak && !merged.empty() && merged.back().colour == run.fore && merged.back().text != "\n") {
      merged.back().text += text;
    } else {
      merged.push_back({text, run.lineBreak ? 0u : run.fore});
    }
  }
  return merged;
}

std::vector<std::string> DrawnRows(const SurfaceRuns& surface) {
  std::vector<std::string> rows;
  std::string text = surface.DrawnText();
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    rows.push_back(text.substr(at, end - at));
    // A final line break adds no empty row, while one in the middle does: "a\n\nb\n" gives "a", ""
    // and "b".
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return rows;
}

}  // namespace kelda::test
