#pragma once
// Reading the terminal surface in tests.

#include <string>
#include <vector>

#include "platform/Colour.h"
#include "terminal/SurfaceRuns.h"

namespace kelda::test {

// A run of drawn text in one colour; line breaks read as "\n" runs.
struct ColouredText {
  std::string text;
  Colour colour = 0;
  bool operator==(const ColouredText&) const = default;
};

// The drawn runs, neighbours of one colour merged, empty runs left out.
std::vector<ColouredText> ColouredRuns(const SurfaceRuns& surface);

// The text of each row drawn, top to bottom.
std::vector<std::string> DrawnRows(const SurfaceRuns& surface);

}  // namespace kelda::test
