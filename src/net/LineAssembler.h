#pragma once
// Received bytes into whole lines. A receive may end anywhere, in the middle
// of a line or between the two characters of a line end, so nothing looks at
// received text until a line is complete: the password check, the health
// gauges, the triggers, the terminal and the log all see each game line once
// and whole.
//
// A line ends at CR LF, LF CR, a lone CR or a lone LF; the line end belongs
// to no line. With Alternate CR handling, CR alone ends a line and every LF
// is dropped. A line still waiting for its end when the game stops sending
// (a prompt) is handed on by TakePrompt; when its end arrives later, only
// what came after the handed-on part makes a line of its own.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelda {

class LineAssembler {
 public:
  // Longer than any real line; a game that sends this much without a line
  // end gets it cut here rather than held without limit. Nothing is lost.
  static constexpr std::size_t kLongestLine = 32768;

  // Adds received text; each line it completes is appended to `lines`.
  void Feed(std::string_view text, std::vector<std::string>& lines);
  // Hands on the unfinished line as a prompt: appends what has not been
  // handed on yet to `lines`, unless that holds nothing but blanks. The game
  // marked a prompt (IAC GA or EOR), or nothing more is waiting.
  void TakePrompt(std::vector<std::string>& lines);
  // The connection is gone: whatever is still waiting becomes the last line.
  void TakeRest(std::vector<std::string>& lines);
  // What is waiting for its line end and has not been handed on.
  std::string_view Waiting() const { return std::string_view(pending_).substr(handedOn_); }

  void SetAlternateCr(bool on) { alternateCr_ = on; }
  // A new connection starts with nothing waiting.
  void Reset();

 private:
  void EndLine(std::vector<std::string>& lines);

  std::string pending_;
  std::size_t handedOn_ = 0;  // bytes of pending_ already handed on as a prompt
  char partner_ = 0;          // the other half of the last line end, skipped if it comes next
  bool alternateCr_ = false;
};

}  // namespace kelda
