#pragma once
// A command line that starts a program, cut into the program and its
// arguments. Programs are started directly with these arguments, never
// through a shell, so no text from the game or a file can add shell syntax.

#include <string>
#include <string_view>
#include <vector>

namespace kelda {

enum class Quotes {
  // Quotes have no meaning: every piece is passed as written.
  AsText,
  // A double quote starts or ends a stretch in which blanks do not cut; the
  // quotes themselves are left out, so "my file.txt" is one argument and ""
  // an empty one. A quote that is never closed runs to the end.
  GroupWords,
};

// Cut at blanks; a run of blanks separates like one, and no argument is
// empty unless quotes make it so.
std::vector<std::string> SplitProgramLine(std::string_view line, Quotes quotes = Quotes::AsText);

}  // namespace kelda
