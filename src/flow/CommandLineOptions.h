#pragma once
// The two options that answer on the terminal and end, before anything
// needs a window or a display: --help (or -h) and --version. Everything else
// on the command line is the server to connect to, as it always was.

#include <optional>
#include <string>
#include <vector>

#include "files/Places.h"

namespace kelda {

// The text to print for the program's arguments (without its own name),
// ending in a line end, after which the program ends; nothing when they ask
// to play. `places` are where this run would keep its files.
std::optional<std::string> AnswerOnTerminal(const std::vector<std::string>& arguments, const Places& places);

}  // namespace kelda
