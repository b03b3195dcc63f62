#include "platform/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/EventTurns.h"
#include "platform/RegularFiles.h"
#include "platform/TextRules.h"

namespace kelda::profile {

namespace {

// Where one line of the file stands in its text, and how long its own line
// end is, so that a write can give back every line it does not change byte
// for byte.
struct LineSpan {
  std::size_t start = 0;
  std::size_t length = 0;
  std::size_t eolLength = 0;
};

enum class LineKind { Other, Section, Key };

struct Parsed {
  LineKind kind = LineKind::Other;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed, quotes not yet removed
};

std::string_view TrimBlanksAndTabs(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The one rule by which a section or key name is looked up.
std::string LookupName(std::string_view name) { return ToUpper(TrimBlanksAndTabs(name)); }

Parsed ParseLine(std::string_view text) {
  Parsed parsed;
  std::string_view trimmed = TrimBlanksAndTabs(text);
  if (trimmed.empty() || trimmed.front() == ';') return parsed;
  if (trimmed.front() == '[') {
    std::size_t close = trimmed.find(']');
    if (close != std::string_view::npos) {
      parsed.kind = LineKind::Section;
      parsed.name = TrimBlanksAndTabs(trimmed.substr(1, close - 1));
    }
    return parsed;
  }
  std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.kind = LineKind::Key;
  parsed.name = TrimBlanksAndTabs(trimmed.substr(0, equals));
  parsed.value = TrimBlanksAndTabs(trimmed.substr(equals + 1));
  return parsed;
}

// What tells one state of a file from the next without reading it.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::chrono::nanoseconds modified{};
  std::chrono::nanoseconds changed{};
  bool operator==(const Stamp&) const = default;
};

std::chrono::nanoseconds SinceEpoch(const struct timespec& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// Nothing for a file that is not there.
std::optional<Stamp> StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return Stamp{info.st_dev, info.st_ino, info.st_size, SinceEpoch(info.st_mtim),
               SinceEpoch(info.st_ctim)};
}

std::string_view WithoutQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// A value reaches the caller as a C string would: it ends at a NUL byte.
std::string_view UpToNul(std::string_view value) {
  std::size_t nul = value.find('\0');
  return nul == std::string_view::npos ? value : value.substr(0, nul);
}

bool IsStorableName(std::string_view name, bool isKey) {
  if (TrimBlanksAndTabs(name).empty()) return false;
  if (name.find_first_of(std::string_view("\r\n\0=[]", 7)) != std::string_view::npos) return false;
  if (isKey && TrimBlanksAndTabs(name).front() == ';') return false;
  return true;
}

std::string StorableValue(std::string value) {
  for (char& c : value) {
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
  return value;
}

// A file the player has made read-only stays as it is, even where the folder
// would let a rename replace it. Write permission alone is not enough, since
// it is granted to root whatever the file's mode: a file without any write
// bit counts as read-only for everyone.
bool MayReplace(const std::string& target) {
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) return errno == ENOENT;
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(target.c_str(), W_OK) == 0;
}

// The file a name stands for, links followed, so that a link stays a link.
std::string Target(const std::string& file) {
  char resolved[PATH_MAX];
  return ::realpath(file.c_str(), resolved) != nullptr ? std::string(resolved) : file;
}

// Writes the content to a temporary file in the same folder and renames it
// over the target, keeping the target's permissions.
bool ReplaceFile(const std::string& file, const std::string& content) { return ReplaceWholeFile(file, content) == 0; }

}  // namespace

// One file as last read: its text, where its lines stand, and an index of its
// sections and keys by look-up name.
class ProfileFiles::File {
 public:
  struct Section {
    std::size_t header = 0;
    std::vector<std::size_t> keyLines;                       // file order, repeats included
    std::unordered_map<std::string, std::size_t> firstKey;  // look-up name -> line
  };

  // Takes the file's text, indexing it unless it is the text already held.
  void Take(std::string text) {
    if (indexed_ && text == text_) return;
    text_ = std::move(text);
    Index();
  }

  std::string_view LineText(std::size_t line) const {
    return std::string_view(text_).substr(lines_[line].start, lines_[line].length);
  }
  Parsed ParsedLine(std::size_t line) const { return ParseLine(LineText(line)); }

  const Section* FindSection(std::string_view name) const {
    auto found = sections_.find(LookupName(name));
    return found == sections_.end() ? nullptr : &found->second;
  }
  std::optional<std::size_t> FindKey(const Section& section, std::string_view key) const {
    auto found = section.firstKey.find(LookupName(key));
    if (found == section.firstKey.end()) return std::nullopt;
    return found->second;
  }

  // The text with `keyLine` written in: in place of the key's line, after the
  // last key of its section, or in a new section at the end.
  std::string With(std::string_view section, std::string_view key, const std::string& keyLine) const {
    std::string text = text_;
    const std::string eol = DominantLineEnd();
    // A last line without its line end would otherwise run into what we add.
    if (!lines_.empty() && lines_.back().eolLength == 0) text += eol;
    const Section* found = FindSection(section);
    if (found == nullptr) return text + "[" + std::string(section) + "]" + eol + keyLine + eol;
    if (auto line = FindKey(*found, key)) {
      return text.replace(lines_[*line].start, lines_[*line].length, keyLine);
    }
    // The added line ends as the line before it does: a lone CR before a
    // line that begins with LF would join the two into one line end.
    const LineSpan& after = lines_[found->keyLines.empty() ? found->header : found->keyLines.back()];
    std::size_t end = after.start + after.length;
    std::string afterEol = after.eolLength != 0 ? text.substr(end, after.eolLength) : eol;
    return text.insert(end + afterEol.size(), keyLine + afterEol);
  }

  // The text without the key's line, its line end included; the text as it
  // is when the key is not there.
  std::string Without(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    if (found == nullptr) return text_;
    const std::optional<std::size_t> line = FindKey(*found, key);
    if (!line) return text_;
    std::string text = text_;
    return text.erase(lines_[*line].start, lines_[*line].length + lines_[*line].eolLength);
  }

  std::string_view Text() const { return text_; }

  // A write held until the hold ends, in the order the keys were first
  // written, each with the last line written for it.
  struct Held {
    std::string section;  // trimmed, as written
    std::string name;     // the key, trimmed, as written
    std::string keyLine;
    bool removed = false;  // the key is taken out
  };
  static std::string HeldName(std::string_view section, std::string_view key) {
    return LookupName(section) + '\n' + LookupName(key);
  }
  void Hold(Held write) {
    auto [at, added] = heldAt_.try_emplace(HeldName(write.section, write.name), held_.size());
    if (added) {
      held_.push_back(std::move(write));
    } else {
      held_[at->second] = std::move(write);
    }
  }
  const std::vector<Held>& HeldWrites() const { return held_; }
  const Held* HeldFor(std::string_view section, std::string_view key) const {
    if (held_.empty()) return nullptr;
    auto found = heldAt_.find(HeldName(section, key));
    return found == heldAt_.end() ? nullptr : &held_[found->second];
  }
  void ForgetHeld() {
    held_.clear();
    heldAt_.clear();
  }

  // The hold and the turn in which the file was last looked at on disk, and
  // the hold in which it was last found replaceable.
  std::uint64_t seenInHold = 0;
  std::uint64_t seenInTurn = 0;
  std::uint64_t replaceableInHold = 0;

  std::optional<Stamp> stamp;
  // Whether the stamp is old enough that any later change shows in it.
  bool settled = false;
  // False while the file is there but could not be read (not a regular
  // file, too large, unreadable): its keys then read as missing, and no
  // write replaces it with the little that was known of it.
  bool readable = true;

 private:
  void Index() {
    lines_.clear();
    sections_.clear();
    std::size_t start = 0;
    while (start < text_.size()) {
      std::size_t end = text_.find_first_of("\r\n", start);
      if (end == std::string::npos) {
        lines_.push_back({start, text_.size() - start, 0});
        break;
      }
      std::size_t eolLength = (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ? 2 : 1;
      lines_.push_back({start, end - start, eolLength});
      start = end + eolLength;
    }
    // Keys count only under the first section of a name.
    repeats_.clear();
    Section* current = nullptr;
    std::string_view currentName;
    for (std::size_t line = 0; line < lines_.size(); ++line) {
      Parsed parsed = ParsedLine(line);
      if (parsed.kind == LineKind::Section) {
        auto [entry, first] = sections_.try_emplace(LookupName(parsed.name));
        current = first ? &entry->second : nullptr;
        currentName = parsed.name;
        if (current != nullptr) {
          current->header = line;
        } else {
          repeats_.push_back({std::string(parsed.name), {}, line + 1});
        }
      } else if (parsed.kind == LineKind::Key && current != nullptr) {
        current->keyLines.push_back(line);
        if (!current->firstKey.try_emplace(LookupName(parsed.name), line).second) {
          repeats_.push_back({std::string(currentName), std::string(parsed.name), line + 1});
        }
      }
    }
    indexed_ = true;
  }

 public:
  const std::vector<Repeat>& Repeats() const { return repeats_; }

 private:

  std::string DominantLineEnd() const {
    for (const LineSpan& line : lines_) {
      if (line.eolLength != 0) return text_.substr(line.start + line.length, line.eolLength);
    }
    return "\n";
  }

  std::string text_;
  bool indexed_ = false;
  std::vector<Repeat> repeats_;
  std::vector<LineSpan> lines_;
  std::unordered_map<std::string, Section> sections_;
  std::vector<Held> held_;
  std::unordered_map<std::string, std::size_t> heldAt_;  // HeldName -> index in held_
};

namespace {

// Every ProfileFiles alive, so that what they hold is written when the
// program ends by std::exit, which unwinds nothing.
std::vector<ProfileFiles*>& Living() {
  static std::vector<ProfileFiles*> living;
  // Registered after the list is made, so run before it goes.
  static const bool registered = std::atexit([] {
    for (ProfileFiles* files : Living()) files->Flush();
  }) == 0;
  (void)registered;
  return living;
}

}  // namespace

ProfileFiles::ProfileFiles() { Living().push_back(this); }

ProfileFiles::~ProfileFiles() {
  Flush();
  std::vector<ProfileFiles*>& living = Living();
  living.erase(std::remove(living.begin(), living.end(), this), living.end());
}

void ProfileFiles::LookOncePerTurn() {
  if (!turns_) turns_ = std::make_unique<EventTurns>();
}

ProfileFiles::File& ProfileFiles::Current(const std::string& path, Look look) {
  std::unique_ptr<File>& slot = files_[path];
  if (!slot) slot = std::make_unique<File>();
  File& file = *slot;
  const std::uint64_t turn = turns_ ? turns_->Now() : 0;
  if (look == Look::WhenDue) {
    if (holds_ > 0 && file.seenInHold == hold_) return file;
    if (turn != 0 && file.seenInTurn == turn) return file;
  }
  if (holds_ > 0) file.seenInHold = hold_;
  file.seenInTurn = turn;
  ++diskLooks_;
  std::optional<Stamp> stamp = StampOf(path);
  if (file.settled && stamp == file.stamp) return file;

  // The stamp is taken again after the read, so that a change during the read
  // shows as a stamp too young to settle.
  const auto readAt = std::chrono::system_clock::now().time_since_epoch();
  int error = 0;
  std::optional<std::string> text = stamp ? ReadRegularFile(path, &error) : std::nullopt;
  if (stamp) ++fileReads_;
  // Half a file read is no file to write back.
  if (error != 0) text.reset();
  file.readable = !stamp || text.has_value();
  file.Take(text ? std::move(*text) : std::string());
  file.stamp = StampOf(path);
  // A missing file shows its next change by being there.
  file.settled = !file.stamp || file.stamp->modified + kSettleTime < readAt;
  return file;
}

std::size_t ProfileFiles::GetString(const std::string& section, const std::string& key,
                                    const std::string& defaultText, std::string& out,
                                    std::size_t bufferSize, const std::string& path) {
  out.clear();
  if (bufferSize == 0) return 0;
  const File& file = Current(path);
  std::string_view value = UpToNul(defaultText);
  if (const File::Held* held = file.HeldFor(section, key)) {
    if (!held->removed) value = WithoutQuotes(UpToNul(ParseLine(held->keyLine).value));
  } else if (const File::Section* found = file.FindSection(section)) {
    if (auto line = file.FindKey(*found, key)) {
      value = WithoutQuotes(UpToNul(file.ParsedLine(*line).value));
    }
  }
  out.assign(Left(value, bufferSize - 1));
  return out.size();
}

std::size_t ProfileFiles::GetKeyNames(const std::string& section, std::string& out,
                                      std::size_t bufferSize, const std::string& path) {
  out.clear();
  const File& file = Current(path);
  // The names in file order as the held writes will leave them: a key
  // written again takes the spelling of the write, a new one comes last.
  std::vector<std::string_view> names;
  const File::Section* found = file.FindSection(section);
  if (found != nullptr) {
    for (std::size_t line : found->keyLines) {
      std::string_view name = file.ParsedLine(line).name;
      if (const File::Held* held = file.HeldFor(section, name); held != nullptr && file.FindKey(*found, name) == line) {
        if (held->removed) continue;
        name = held->name;
      }
      names.push_back(name);
    }
  }
  const std::string sectionName = LookupName(section);
  for (const File::Held& held : file.HeldWrites()) {
    if (LookupName(held.section) != sectionName || held.removed) continue;
    if (found == nullptr || !file.FindKey(*found, held.name)) names.push_back(held.name);
  }
  for (std::string_view name : names) {
    name = UpToNul(name);
    // The name, its NUL and the list's final NUL must all fit.
    if (out.size() + name.size() + 2 > bufferSize) break;
    out.append(name);
    out.push_back('\0');
  }
  std::size_t count = out.size();
  out.push_back('\0');
  return count;
}

bool ProfileFiles::WriteString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path) {
  if (!IsStorableName(section, false) || !IsStorableName(key, true)) return false;
  std::string_view name = TrimBlanksAndTabs(key);
  // A write held goes onto the file as it stands when the hold ends; one
  // written now, onto the file as it stands now.
  File& file = Current(path, holds_ > 0 ? Look::WhenDue : Look::Always);
  if (!file.readable) return false;
  std::string keyLine = std::string(name) + "=" + StorableValue(value);
  if (holds_ > 0 || !file.HeldWrites().empty()) {
    // A file that refuses the write now refuses it held too.
    if (holds_ == 0 || file.replaceableInHold != hold_) {
      if (!MayReplace(Target(path))) return false;
      if (holds_ > 0) file.replaceableInHold = hold_;
    }
    file.Hold({std::string(TrimBlanksAndTabs(section)), std::string(name), std::move(keyLine)});
    if (holds_ > 0) return true;
    writingFails_ = !FlushFile(path);
    return !writingFails_;
  }
  return Replace(path, file, file.With(TrimBlanksAndTabs(section), name, keyLine));
}

bool ProfileFiles::DeleteKey(const std::string& section, const std::string& key, const std::string& path) {
  if (!IsStorableName(section, false) || !IsStorableName(key, true)) return false;
  std::string_view name = TrimBlanksAndTabs(key);
  File& file = Current(path);
  if (!file.readable) return false;
  if (holds_ > 0 || !file.HeldWrites().empty()) {
    if (holds_ == 0 || file.replaceableInHold != hold_) {
      if (!MayReplace(Target(path))) return false;
      if (holds_ > 0) file.replaceableInHold = hold_;
    }
    file.Hold({std::string(TrimBlanksAndTabs(section)), std::string(name), {}, true});
    if (holds_ > 0) return true;
    writingFails_ = !FlushFile(path);
    return !writingFails_;
  }
  std::string text = file.Without(TrimBlanksAndTabs(section), name);
  if (text == file.Text()) return true;  // not there: nothing to take out
  return Replace(path, file, std::move(text));
}

bool ProfileFiles::Replace(const std::string& path, File& file, std::string text) {
  if (!ReplaceFile(path, text)) return false;
  ++fileWrites_;
  // What was written is what the file holds; the stamp is new, so it is not
  // settled yet.
  file.Take(std::move(text));
  file.stamp = StampOf(path);
  file.settled = false;
  return true;
}

bool ProfileFiles::FlushFile(const std::string& path) {
  // Onto the file as it stands now, which may have changed since.
  File& file = Current(path, Look::Always);
  if (file.HeldWrites().empty()) return true;
  if (!file.readable) return false;
  File next;
  next.Take(std::string(file.Text()));
  for (const File::Held& held : file.HeldWrites()) {
    next.Take(held.removed ? next.Without(held.section, held.name) : next.With(held.section, held.name, held.keyLine));
  }
  if (!Replace(path, file, std::string(next.Text()))) return false;
  file.ForgetHeld();
  return true;
}

bool ProfileFiles::Flush() {
  bool written = true;
  for (auto& [path, file] : files_) {
    if (!file->HeldWrites().empty()) written = FlushFile(path) && written;
  }
  writingFails_ = !written;
  return written;
}

std::vector<ProfileFiles::Repeat> ProfileFiles::Repeats(const std::string& path) { return Current(path).Repeats(); }

bool ProfileFiles::ReleaseWrites() {
  if (holds_ > 0) --holds_;
  return holds_ > 0 || Flush();
}

bool ProfileFiles::HasHeldWrites() const {
  for (const auto& [path, file] : files_) {
    if (!file->HeldWrites().empty()) return true;
  }
  return false;
}

}  // namespace kelda::profile
