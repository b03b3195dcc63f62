#include "automation/Triggers.h"

#include <sys/stat.h>

#include <cerrno>

#include "session/Session.h"
#include "session/View.h"
#include "automation/TriggerGroups.h"
#include "automation/TriggerMatcher.h"
#include "automation/TriggerTable.h"
#include "files/Editor.h"
#include "platform/RegularFiles.h"
#include "platform/Desktop.h"
#include "platform/FileNames.h"
#include "platform/FieldReader.h"
#include "platform/TextRules.h"
#include "screen/Caption.h"
#include "screen/Scrollback.h"
#include "terminal/Terminal.h"

namespace kelda {

namespace {

constexpr const char* kTriggerFile = "trigger.txt";
// The name the editor is given when no trigger file exists yet.
constexpr const char* kTriggerFileToEdit = "Trigger.txt";
// The code the player is told means "locked by another program".
constexpr int kPermissionDenied = 70;

// The trigger file in the current folder, spelt as it is on disk: the name
// is the same file in any letter case.
std::string FindTriggerFile() { return FindNameNoCase(".", kTriggerFile); }

int OpenErrorCode(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case ETXTBSY:
      return kPermissionDenied;
    case ENOENT:
      return 53;  // file not found: it went away since the existence test
    default:
      return 75;  // any other path or file access error
  }
}

// The whole file, or nothing for something that is not a plain file (a pipe
// or a device named trigger.txt must not stall the program) or is larger
// than any trigger file, with `refusal` saying why. Read errors keep what
// was read before them. Returns false with `error` set when the file cannot
// be opened.
bool ReadWholeFile(const std::string& name, std::string& text, int& error, int& refusal) {
  UniqueFd fd = OpenToRead(name, &error);
  if (!fd) return false;
  if (std::optional<std::string> read = ReadOpenFile(fd.Get(), &refusal)) {
    text = std::move(*read);
    refusal = 0;
  }
  return true;
}

// What the loader does with a trigger file that is there but cannot be opened.
enum class OpenFailure {
  EndsProgram,  // as at start-up and from the menu
  KeepsTable,   // the watch: a file in the middle of being saved must not end the game
};

// What the player is told of patterns that do not compile.
void SayRefusals(Session& session, const std::string& name, std::vector<std::string>& notices) {
  const TriggersState& triggers = session.state.triggers;
  for (int slot = 1; slot <= triggers.triggerCount; ++slot) {
    if (const std::optional<PatternRefusal>& refusal = session.triggerTable->Refusal(slot)) {
      notices.push_back(name + ": trigger " + Decimal(slot) + " never fires, its pattern does not compile: " +
                        refusal->Text(triggers.triggerPatterns[static_cast<std::size_t>(slot)]));
    }
  }
}

// LoadTriggers, with `kept` set when the watch left the table as it was.
std::vector<std::string> Load(Session& session, OpenFailure onOpenFailure, bool* kept = nullptr) {
  SharedState& state = session.state;
  const FileStamp stamp = StampOfTriggerFile();

  std::string name = FindTriggerFile();
  if (name.empty() || !session.desktop.FileExists(name)) {
    for (std::string& slot : state.triggers.triggerPatterns) slot.clear();
    for (std::string& slot : state.triggers.triggerActions) slot.clear();
    state.triggers.loadedFile = stamp;
    state.triggers.triggerCount = 0;
    LoadTriggerGroups(session);
    CompileTriggers(session);
    session.view->ShowMainCaption("No Trigger.txt file in current directory");
    return {};
  }

  std::string text;
  int error = 0;
  int refusal = 0;
  if (!ReadWholeFile(name, text, error, refusal)) {
    // Not looked at again until it changes.
    state.triggers.loadedFile = stamp;
    if (onOpenFailure == OpenFailure::KeepsTable) {
      if (kept != nullptr) *kept = true;
      return {name + " cannot be opened (" + FileErrorText(error) + "): the triggers stay as they were."};
    }
    int code = OpenErrorCode(error);
    session.desktop.MessageBox(DecimalWithSign(code) + " while opening file trigger.txt. " +
                                   (code == kPermissionDenied
                                        ? "File is already open. Close file and then restart KELDA."
                                        : "Don't know why. Try again."),
                               state.appTitle, MessageButtons::Ok, MessageIcon::None);
    session.desktop.EndProgram(1);
  }
  for (std::string& slot : state.triggers.triggerPatterns) slot.clear();
  for (std::string& slot : state.triggers.triggerActions) slot.clear();
  state.triggers.loadedFile = stamp;
  session.desktop.SetMousePointer(MousePointer::Hourglass);

  // Two fields make a trigger; the table holds the first 255 and a last
  // pattern without an action is no trigger.
  std::size_t unclosedQuoteLine = 0;
  std::vector<std::string> fields = ReadFields(text, unclosedQuoteLine);
  int n = 0;
  for (std::size_t field = 0; field + 1 < fields.size() && n < kTableSlots; field += 2) {
    ++n;
    // A phrase matches without regard to case either way; an expression
    // keeps its case, in which \d and \D differ.
    std::string pattern = Trim(fields[field]);
    const bool expression = state.rules.triggerExpressions && IsExpressionPattern(pattern);
    state.triggers.triggerPatterns[n] = expression ? std::move(pattern) : ToLower(pattern);
    // Matching ignores case either way; the action runs as stored.
    state.triggers.triggerActions[n] =
        state.rules.keepCase ? Trim(fields[field + 1]) : ToLower(TrimView(fields[field + 1]));
  }

  session.view->ShowMainCaption(Decimal(n) + " Triggers defined");
  state.triggers.triggerCount = static_cast<std::int16_t>(n);
  LoadTriggerGroups(session);
  CompileTriggers(session);
  session.desktop.SetMousePointer(MousePointer::Default);
  // A file that is too large or no plain file leaves an empty table; the
  // player is told why rather than left with "0 Triggers defined".
  if (refusal != 0) return {name + " not read (" + FileErrorText(refusal) + "): no triggers defined."};
  std::vector<std::string> notices;
  if (unclosedQuoteLine != 0) {
    // The file is read as it stands, but the field that took in the rest of
    // it would send every later line to the game when its trigger fires. Short
    // enough for a row of the classic terminal, which does not wrap.
    notices.push_back(name + ": line " + Decimal(static_cast<long long>(unclosedQuoteLine)) +
                      " opens a quote that never closes; " + Decimal(n) + (n == 1 ? " trigger" : " triggers") +
                      " read.");
  }
  SayRefusals(session, name, notices);
  return notices;
}

}  // namespace

std::vector<std::string> LoadTriggers(Session& session) { return Load(session, OpenFailure::EndsProgram); }

void RefreshTriggersCommand(Session& session) {
  for (const std::string& problem : LoadTriggers(session)) PrintToScreen(session, problem, kKeldaError);
}

void CompileTriggers(Session& session) {
  const TriggersState& triggers = session.state.triggers;
  if (!session.triggerTable) session.triggerTable = std::make_unique<TriggerTable>();
  session.triggerTable->SetFileTriggers(triggers.triggerPatterns, triggers.triggerCount,
                                        session.state.rules.triggerExpressions);
  ApplyTriggerSwitches(session);
}

std::vector<TriggerMatcher::Hit> MatchTriggers(Session& session, const std::string& line) {
  if (line.find('}') != std::string::npos && FindNoCase(line, "}S}") != std::string::npos) {
    SetCaption(session, "Sound Not supported in this release, sorry :(..");
  }
  std::vector<TriggerMatcher::Hit> hits;
  if (!session.triggerTable) return hits;
  const EncodingSetting encoding = session.terminal ? session.terminal->options.encoding : EncodingSetting::SingleBytes;
  session.triggerTable->Match(line, encoding, hits);
  return hits;
}

void EditTriggersCommand(Session& session) {
  std::string name = FindTriggerFile();
  EditFile(session, name.empty() ? kTriggerFileToEdit : name,
           session.state.desktop.watchTriggerFile ? MainWindowWhileEditing::Stays : MainWindowWhileEditing::Minimised);
}

std::string TriggerFileName() {
  const std::string name = FindTriggerFile();
  return name.empty() ? kTriggerFile : name;
}

FileStamp StampOfTriggerFile() {
  const std::string name = FindTriggerFile();
  struct stat info {};
  if (name.empty() || ::stat(name.c_str(), &info) != 0) return {};
  return {true, static_cast<long long>(info.st_size),
          static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

void ReadTriggersIfChanged(Session& session) {
  const FileStamp now = StampOfTriggerFile();
  if (now == session.state.triggers.loadedFile) return;
  // A file gone says nothing: the table stays until one is saved again.
  if (!now.exists) {
    session.state.triggers.loadedFile = now;
    return;
  }
  bool kept = false;
  for (const std::string& problem : Load(session, OpenFailure::KeepsTable, &kept)) {
    PrintToScreen(session, problem, kKeldaError);
  }
  if (kept) return;
  const int count = session.state.triggers.triggerCount;
  PrintToScreen(session,
                "trigger.txt changed: " + Decimal(count) + (count == 1 ? " trigger" : " triggers") + " read.",
                kKelda);
}

}  // namespace kelda
