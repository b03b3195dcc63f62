#pragma once
// Received bytes into whole lines. A receive may end anywhere, in the middle
// of a line or between the two characters of a line end, and a game may
// pause anywhere inside a line, so nothing looks at received text until a
// line is complete: the password check, the health gauges, the triggers and
// the log all see each game line once and whole.
//
// A line ends at CR LF, LF CR, a lone CR or a lone LF; the line end belongs
// to no line. With Alternate CR handling, CR alone ends a line and every LF
// is dropped.
//
// A prompt has no line end: it is complete where the game marks it (IAC GA
// or EOR). A game that has never marked a prompt on this connection gives no
// such sign, so there a long quiet stands for the mark; once the game has
// marked one, a quiet proves nothing and unmarked text waits for its line
// end or its mark. A prompt handed on is a line of its own: its own line end
// adds nothing, and what follows it on the same line is the next line.
//
// Each call that may complete lines can also give the text they came in as
// (`asSent`, appended to; the log of old writes it): the lines with their
// line ends as the game sent them (with Alternate CR handling, CR LF for each
// CR, and no LF), a prompt without one, and a line end's second half where it
// comes, which may be at the start of the next receive. Every byte of the
// text goes there once, as soon as the line it belongs to is complete.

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
  void Feed(std::string_view text, std::vector<std::string>& lines, std::string* asSent = nullptr);
  // The game marked a prompt (IAC GA or EOR) where the text fed so far ends:
  // what waits is handed on as a line.
  void MarkPrompt(std::vector<std::string>& lines, std::string* asSent = nullptr);
  // The game has been quiet for long: for a game that has never marked a
  // prompt, what waits is taken for a prompt and handed on.
  void Quiet(std::vector<std::string>& lines, std::string* asSent = nullptr);
  // The connection is gone: whatever is still waiting becomes the last line.
  void TakeRest(std::vector<std::string>& lines, std::string* asSent = nullptr);
  // What is waiting for its line end or its mark.
  std::string_view Waiting() const { return pending_; }

  void SetAlternateCr(bool on) { alternateCr_ = on; }
  // A new connection starts with nothing waiting and a game not yet known
  // to mark its prompts.
  void Reset();

 private:
  void FeedLines(std::string_view text, std::vector<std::string>& lines);
  void EndLine(std::vector<std::string>& lines);
  // Hands on what waits, unless it holds nothing but blanks.
  void HandOnPrompt(std::vector<std::string>& lines, std::string* asSent);
  // The text as the lines are read from it: with Alternate CR handling, CR
  // as CR LF and no LF.
  void AppendAsRead(std::string_view text, std::string& out) const;

  // Always the end of the text fed so far, as read: what was fed before it
  // belongs to lines already handed on.
  std::string pending_;
  bool promptHandedOn_ = false;  // the line so far went out as a prompt
  char partner_ = 0;             // the other half of the last line end, skipped if it comes next
  bool alternateCr_ = false;
  bool marksPrompts_ = false;    // the game has marked a prompt on this connection
};

}  // namespace kelda
