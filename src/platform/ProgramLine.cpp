/*
 * Cuts a command line in one pass, one character at a time; a blank ends a piece only outside
 * quotes, and a tab is ordinary text.
 */
#include "platform/ProgramLine.h"

namespace kelda {

std::vector<std::string> SplitProgramLine(std::string_view line, Quotes quotes) {
  const bool grouping = quotes == Quotes::GroupWords;
  std::vector<std::string> pieces;
  std::string piece;
  bool inPiece = false;  // a piece has begun, even if it is still empty ("")
  bool quoted = false;
  for (char c : line) {
    if (grouping && c == '"') {
      quoted = !quoted;
      inPiece = true;
    } else if (c == ' ' && !quoted) {
      if (inPiece) pieces.push_back(std::move(piece));
      // A moved-from string may hold anything, so it is emptied before reuse.
      piece.clear();
      inPiece = false;
    } else {
      piece += c;
      inPiece = true;
    }
  }
  if (inPiece) pieces.push_back(std::move(piece));
  return pieces;
}

}  // namespace kelda
