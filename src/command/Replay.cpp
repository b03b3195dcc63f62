#include "command/Replay.h"

#include <memory>

#include "session/Session.h"
#include "command/Dispatch.h"
#include "command/Runs.h"
#include "files/Editor.h"
#include "platform/RegularFiles.h"
#include "net/Send.h"
#include "platform/Desktop.h"
#include "platform/FieldReader.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "screen/Scrollback.h"

namespace kelda {

namespace {

enum class ReplayOutcome { NotFound, TooLarge, TooDeep, Stopped, ConnectionChanged, CutShort, Played };

std::string ReplayMessage(Session& session, ReplayOutcome outcome, const std::string& path) {
  switch (outcome) {
    case ReplayOutcome::NotFound:
      return "File " + path + " cannot be found.";
    case ReplayOutcome::TooLarge:
      return "File " + path + " not played: it is larger than " + LargestReadFileInWords() + ".";
    case ReplayOutcome::TooDeep:
      return "File " + path + " not played: files may replay one another at most " +
             Decimal(kMaxReplayDepth) + " deep.";
    case ReplayOutcome::Stopped:
      return "File " + path + " not played, and the replay stops: one replay plays at most " +
             Decimal(kMostReplayFiles) + " files and " + LargestReadFileInWords() + ", with every file it replays.";
    case ReplayOutcome::ConnectionChanged:
      return "File " + path + " stopped: " + ConnectionChange(session) + ".";
    case ReplayOutcome::CutShort:
      // The file that stopped the replay has said so.
      return {};
    case ReplayOutcome::Played:
      break;
  }
  return "File " + path + " has been played.";
}

// One replay in progress, one level deeper, until it ends, when an inner
// replay hands back to the outer one as it found it. Its own commands go out
// without a line end; whatever else sends meanwhile (a trigger action, the
// rescue, the timed action, the password, what the player does while a
// PAUSE waits) sends its own, with its own line end.
class ReplayLevel {
 public:
  explicit ReplayLevel(SharedState& state) : state_(state), outerLine_(state.replay.sentLine) {
    ++state_.replay.replayDepth;
    state_.replay.sentLine = SentLine::Nothing;
  }
  ~ReplayLevel() { Leave(); }
  ReplayLevel(const ReplayLevel&) = delete;
  ReplayLevel& operator=(const ReplayLevel&) = delete;

  void Leave() {
    if (left_) return;
    left_ = true;
    --state_.replay.replayDepth;
    // A file that sent nothing leaves the outer one's line as it was.
    if (state_.replay.sentLine == SentLine::Nothing) state_.replay.sentLine = outerLine_;
  }

 private:
  SharedState& state_;
  const SentLine outerLine_;
  bool left_ = false;
};

// Whether one more file of `size` bytes fits what the replay under way may
// still play; a replay that starts here starts a count of its own.
bool FitsTheReplay(SharedState& state, std::size_t size) {
  if (state.replay.replayDepth == 0) {
    state.replay.replayFiles = 0;
    state.replay.replayBytes = 0;
    state.replay.replayStopped = false;
  }
  state.replay.replayFiles += 1;
  state.replay.replayBytes += static_cast<long long>(size);
  if (state.replay.replayFiles > kMostReplayFiles || state.replay.replayBytes > kMostReplayBytes) {
    state.replay.replayStopped = true;
  }
  return !state.replay.replayStopped;
}

// The file's commands go out with no line end of their own; the last one
// sent gets one, so that what is sent next is a command of its own.
void EndOpenLine(Session& session) {
  SharedState& state = session.state;
  if (!state.connection.connected || state.replay.sentLine != SentLine::Open) return;
  // A failure ends the connection and says so; nothing more to do here.
  SendWithRetry(session, state.connection.lineEnd, {});
}

// The file's text, or why it is not played.
ReplayOutcome OpenReplay(SharedState& state, const std::string& path, std::optional<std::string>& text) {
  int error = 0;
  text = ReadRegularFile(path, &error);
  if (!text) return error == kTooLargeToRead ? ReplayOutcome::TooLarge : ReplayOutcome::NotFound;
  if (state.replay.replayDepth >= kMaxReplayDepth) return ReplayOutcome::TooDeep;
  if (!FitsTheReplay(state, text->size())) return ReplayOutcome::Stopped;
  return ReplayOutcome::Played;
}

template <typename Run>
ReplayOutcome ReplayFile(Session& session, const std::string& path, Run run) {
  SharedState& state = session.state;
  std::optional<std::string> text;
  if (ReplayOutcome refused = OpenReplay(state, path, text); refused != ReplayOutcome::Played) return refused;
  ReplayLevel level(state);
  // A replay belongs to the connection it began under: nothing of it goes
  // into another.
  const std::uint64_t generation = state.connection.generation;
  for (std::string& command : CutReplayCommands(*text, state.rules.anyLineEnd)) {
    if (state.replay.replayStopped) break;
    run(command);
    if (state.connection.generation != generation) {
      // The files it is inside stop with it, without a word of their own.
      state.replay.replayStopped = true;
      return ReplayOutcome::ConnectionChanged;
    }
  }
  EndOpenLine(session);
  return state.replay.replayStopped ? ReplayOutcome::CutShort : ReplayOutcome::Played;
}

// A file cut at any line end holds clean commands, each ending its own line;
// one cut at CR carries its line end into the next command.
LineEnd FileLineEnd(const SharedState& state) { return state.rules.anyLineEnd ? LineEnd::Add : LineEnd::None; }

ReplayOutcome SendRaw(Session& session, const std::string& path) {
  const LineEnd lineEnd = FileLineEnd(session.state);
  return ReplayFile(session, path, [&session, lineEnd](std::string& command) {
    SendToMud(session, std::move(command), lineEnd);
  });
}

// The answer as a byte value: a whole number from 0 to 255, blanks around it
// allowed, and nothing else.
std::optional<int> ByteValue(const std::string& answer) {
  std::optional<long> value = WholeNumberFrom(answer, 0, 255);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

}  // namespace

std::vector<std::string> CutReplayCommands(std::string_view text, bool anyLineEnd) {
  std::vector<std::string> commands;
  if (anyLineEnd) {
    while (!text.empty()) {
      std::size_t end = text.find_first_of("\r\n");
      commands.emplace_back(text.substr(0, end));
      if (end == std::string_view::npos) break;
      const bool crLf = text[end] == CR && end + 1 < text.size() && text[end + 1] == LF;
      text.remove_prefix(end + (crLf ? 2 : 1));
    }
    return commands;
  }
  while (true) {
    std::size_t cr = text.find(CR);
    if (cr == std::string_view::npos) break;
    commands.emplace_back(text.substr(0, cr));
    text.remove_prefix(cr + 1);
  }
  return commands;
}

std::string SendFile(Session& session, const std::string& path) {
  return ReplayMessage(session, SendRaw(session, path), path);
}

void PlayFile(Session& session, const std::string& path, Step after) {
  SharedState& state = session.state;
  std::optional<std::string> text;
  if (ReplayOutcome refused = OpenReplay(state, path, text); refused != ReplayOutcome::Played) {
    PrintToScreen(session, ReplayMessage(session, refused, path), kKeldaError);
    if (after) after();
    return;
  }
  // The file's commands are steps of the run that played it, so that a
  // PAUSE among them holds the rest of the file and of the run alike.
  struct Played {
    explicit Played(SharedState& state) : level(state), generation(state.connection.generation) {}
    ReplayLevel level;
    const std::uint64_t generation;
  };
  auto played = std::make_shared<Played>(state);
  const LineEnd lineEnd = FileLineEnd(state);
  Frame frame;
  for (std::string& command : CutReplayCommands(*text, state.rules.anyLineEnd)) {
    frame.steps.push_back([&session, played, command = std::move(command), lineEnd] {
      SharedState& state = session.state;
      if (state.replay.replayStopped || state.connection.generation != played->generation) return;
      std::string sent = command;
      ProcessCommand(session, sent, lineEnd);
      // A replay belongs to the connection it began under: nothing of it goes
      // into another; the files it is inside stop with it.
      if (state.connection.generation != played->generation) state.replay.replayStopped = true;
    });
  }
  frame.atEnd = [&session, played, path, after = std::move(after)] {
    SharedState& state = session.state;
    ReplayOutcome outcome = ReplayOutcome::ConnectionChanged;
    if (state.connection.generation == played->generation) {
      EndOpenLine(session);
      outcome = state.replay.replayStopped ? ReplayOutcome::CutShort : ReplayOutcome::Played;
    } else {
      state.replay.replayStopped = true;
    }
    played->level.Leave();
    if (outcome != ReplayOutcome::CutShort) {
      PrintToScreen(session, ReplayMessage(session, outcome, path),
                    outcome == ReplayOutcome::Played ? kKelda : kKeldaError);
    }
    if (after) after();
  };
  session.runs->Enter(std::move(frame));
}

void PlayStartupSequence(Session& session) {
  const std::string name = ReadSetting(session.settings, key::kStartupSequenceFile);
  int error = 0;
  std::optional<std::string> text = ReadRegularFile(name, &error);
  if (!text) {
    PrintToScreen(session,
                  error == kTooLargeToRead
                      ? "Unable to send startup sequence - file " + name + " is larger than " +
                            LargestReadFileInWords()
                      : "Unable to send startup sequence - couldn't find file " + name,
                  kKeldaError);
    return;
  }
  // Each command gets its line end, as if typed.
  session.desktop.SetMousePointer(MousePointer::Hourglass);
  Frame frame = CommandsFrame(session, ReadFields(*text));
  frame.atEnd = [&session] { session.desktop.SetMousePointer(MousePointer::Default); };
  session.runs->Start(std::move(frame));
}

void EditStartupSequenceCommand(Session& session) {
  EditFile(session, ReadSetting(session.settings, key::kStartupSequenceFile));
}

void ReplayFileCommand(Session& session) {
  std::string name = session.desktop.InputBox("Enter the name and path of the text file you wish to send",
                                              "Replay a Text file to Mud", "startup.txt", false);
  ReplayOutcome outcome = SendRaw(session, name);
  if (outcome == ReplayOutcome::Played) return;
  session.desktop.MessageBox(ReplayMessage(session, outcome, name), session.state.appTitle, MessageButtons::Ok,
                             MessageIcon::None);
}

void SendOneCharacterCommand(Session& session) {
  std::string answer = session.desktop.InputBox("Enter a value from 0-255 to pass to the Mud",
                                                "PF Key Simulation", "255", false);
  std::optional<int> code = ByteValue(answer);
  if (!code) {
    PrintToScreen(session, "Nothing sent: '" + answer + "' is not a whole number from 0 to 255.", kKeldaError);
    return;
  }
  SendToMud(session, std::string(1, static_cast<char>(*code)));
}

}  // namespace kelda
