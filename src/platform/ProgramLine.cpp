#include "platform/ProgramLine.h"

namespace kelda {

std::vector<std::string> SplitProgramLine(std::string_view line) {
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (true) {
    i = line.find_first_not_of(' ', i);
    if (i == std::string_view::npos) break;
    std::size_t end = line.find(' ', i);
    pieces.emplace_back(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
    if (end == std::string_view::npos) break;
    i = end;
  }
  return pieces;
}

}  // namespace kelda
