#pragma once
// Command files fed to the game: file replays (PLAY, READ and the replay
// menu), the startup sequence, and sending one character by its code.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegularFiles.h"

namespace kelda {

class Session;

// Replays nest (a READ file may READ another, or itself) at most this deep.
inline constexpr int kMaxReplayDepth = 16;
// One replay, with every replay inside it, plays at most this many files and
// bytes in all; then it stops. Depth alone does not bound the work: a file
// that reads itself three times would replay 3^16 times.
inline constexpr long kMostReplayFiles = 1000;
inline constexpr long long kMostReplayBytes = kLargestReadFile;

// The commands of a replay file: a CR ends a command, every other byte (LF
// included) belongs to the next one, and the text after the last CR is never
// used. With `anyLineEnd`, CR LF, a lone LF or a lone CR ends a command, and
// a last line without a line end is a command too.
std::vector<std::string> CutReplayCommands(std::string_view text, bool anyLineEnd = false);

// Sends each command of the file raw to the game, with no line end of its
// own, but the last text it sends ends its line. Returns the message that
// tells how it went; shows nothing.
std::string SendFile(Session& session, const std::string& path);
// Runs each command of the file as a command of the run under way, with no
// line end of its own, but the last text it sends ends its line; shows how
// it went, then does `after`.
void PlayFile(Session& session, const std::string& path, std::function<void()> after);
// Runs each field of the startup sequence file as a typed command.
void PlayStartupSequence(Session& session);

// Menu "A&utomation": "E&dit Startup Sequence", "Re&play a file to the Mud"
// and "Send one AS&CII character to Mud".
void EditStartupSequenceCommand(Session& session);
void ReplayFileCommand(Session& session);
void SendOneCharacterCommand(Session& session);

}  // namespace kelda
