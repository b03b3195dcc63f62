#pragma once
// A command line that starts a program, cut into the program and its
// arguments. Programs are started directly with these arguments, never
// through a shell, so no text from the game or a file can add shell syntax.

#include <string>
#include <string_view>
#include <vector>

namespace kelda {

// Cut at blanks; a run of blanks separates like one, and no argument is
// empty. Quotes have no meaning: every piece is passed as written.
std::vector<std::string> SplitProgramLine(std::string_view line);

}  // namespace kelda
