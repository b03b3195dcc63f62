// The profile functions over a file that the input writes, rewrites from
// outside and makes read-only as it goes. Every read and key list agrees
// with a plain reading of the file as it stands on disk, so a kept parse is
// never stale. A write is refused exactly when a name could break the file
// apart or the file is read-only, and a refused write leaves the file as it
// was. An accepted write changes one line (or adds a key, or a section and a
// key), keeps every other line byte for byte, reads back as the value
// stored, and leaves the value of any other key as it was.
//
// Input: the first text of the file, then operations, each a byte and its
// texts: write (section, key, value, and another section and key), read
// (section, key), list (section), rewrite (the new text), read-only on or off.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ProfileFile.h"
#include "platform/TextRules.h"
#include "support/FuzzInput.h"

using kelda::fuzz::Require;

namespace {

constexpr std::size_t kValueBuffer = 255;
constexpr std::size_t kKeyListBuffer = 4096;
constexpr const char* kMissing = "No default";

std::string_view TrimBlanksAndTabs(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

struct Line {
  std::string text;
  std::string eol;
  bool operator==(const Line&) const = default;
};

std::vector<Line> Lines(const std::string& content) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back({content.substr(start), ""});
      break;
    }
    std::size_t length = content.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    lines.push_back({content.substr(start, end - start), content.substr(end, length)});
    start = end + length;
  }
  return lines;
}

// A plain reading of the file format, line by line, without any index.
struct Reading {
  enum Kind { Other, Section, Key } kind = Other;
  std::string_view name;
  std::string_view value;
};

Reading Read(std::string_view line) {
  std::string_view trimmed = TrimBlanksAndTabs(line);
  if (trimmed.empty() || trimmed.front() == ';') return {};
  if (trimmed.front() == '[') {
    std::size_t close = trimmed.find(']');
    if (close == std::string_view::npos) return {};
    return {Reading::Section, TrimBlanksAndTabs(trimmed.substr(1, close - 1)), {}};
  }
  std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return {};
  return {Reading::Key, TrimBlanksAndTabs(trimmed.substr(0, equals)),
          TrimBlanksAndTabs(trimmed.substr(equals + 1))};
}

bool SameName(std::string_view a, std::string_view b) {
  return kelda::EqualsNoCase(TrimBlanksAndTabs(a), TrimBlanksAndTabs(b));
}

// The key lines of the first section of that name.
std::vector<Reading> KeysOf(const std::vector<Line>& lines, std::string_view section) {
  std::vector<Reading> keys;
  auto isTheSection = [&](const Line& line) {
    Reading reading = Read(line.text);
    return reading.kind == Reading::Section && SameName(reading.name, section);
  };
  std::size_t i = 0;
  while (i < lines.size() && !isTheSection(lines[i])) ++i;
  for (++i; i < lines.size(); ++i) {
    Reading reading = Read(lines[i].text);
    if (reading.kind == Reading::Section) break;
    if (reading.kind == Reading::Key) keys.push_back(reading);
  }
  return keys;
}

std::string_view WithoutQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::string PlainGet(const std::string& content, const std::string& section, const std::string& key) {
  std::vector<Line> lines = Lines(content);
  for (const Reading& reading : KeysOf(lines, section)) {
    if (SameName(reading.name, key)) {
      return std::string(kelda::Left(WithoutQuotes(UpToNul(reading.value)), kValueBuffer - 1));
    }
  }
  return kMissing;
}

std::string PlainKeyNames(const std::string& content, const std::string& section) {
  std::string names;
  std::vector<Line> lines = Lines(content);
  for (const Reading& reading : KeysOf(lines, section)) {
    std::string_view name = UpToNul(reading.name);
    if (names.size() + name.size() + 2 > kKeyListBuffer) break;
    names.append(name);
    names.push_back('\0');
  }
  return names + '\0';
}

bool Storable(std::string_view name, bool isKey) {
  std::string_view trimmed = TrimBlanksAndTabs(name);
  if (trimmed.empty()) return false;
  if (name.find_first_of(std::string_view("\r\n\0=[]", 7)) != std::string_view::npos) return false;
  return !(isKey && trimmed.front() == ';');
}

std::string Stored(std::string value) {
  for (char& c : value) {
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
  return std::string(kelda::Left(WithoutQuotes(TrimBlanksAndTabs(value)), kValueBuffer - 1));
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The one file every run works on, in a folder of its own for the process.
struct ScratchFolder {
  ScratchFolder() : path((std::filesystem::temp_directory_path() / "kelda-fuzz-profile-XXXXXX").string()) {
    if (::mkdtemp(path.data()) == nullptr) std::abort();
  }
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  std::string path;
};

const std::string& FilePath() {
  static const ScratchFolder folder;
  static const std::string path = folder.path + "/kelda.ini";
  return path;
}

void Rewrite(const std::string& content) {
  std::ofstream(FilePath(), std::ios::binary | std::ios::trunc) << content;
}

// The lines before and after a write: every old line is still there, in
// order, and at most one was replaced or two were added.
void RequireOtherLinesKept(const std::string& before, const std::string& after, const std::string& key) {
  std::vector<Line> old = Lines(before);
  // A last line without its line end gains one, so that added lines do not
  // run into it.
  if (!old.empty() && old.back().eol.empty()) {
    std::string eol = "\n";
    for (const Line& line : old) {
      if (!line.eol.empty()) {
        eol = line.eol;
        break;
      }
    }
    old.back().eol = eol;
  }
  std::vector<Line> now = Lines(after);
  std::size_t same = 0;
  while (same < old.size() && same < now.size() && old[same] == now[same]) ++same;
  std::size_t sameAtEnd = 0;
  while (sameAtEnd < old.size() - same && sameAtEnd < now.size() - same &&
         old[old.size() - 1 - sameAtEnd] == now[now.size() - 1 - sameAtEnd]) {
    ++sameAtEnd;
  }
  const std::size_t gone = old.size() - same - sameAtEnd;
  const std::size_t added = now.size() - same - sameAtEnd;
  // The key's line written again as it stood changes nothing.
  if (gone == 0 && added == 0) return;
  bool kept = (gone == 0 && added <= 2) || (gone == 1 && added == 1);
  Require(kept, "a write changes one line or adds one or two, and keeps the rest",
          {{"before", before}, {"after", after}});
  Reading changed = Read(now[same + added - 1].text);
  Require(changed.kind == Reading::Key && SameName(changed.name, key), "the line written holds the key",
          {{"before", before}, {"after", after}, {"key", key}});
  if (gone == 1) {
    Reading replaced = Read(old[same].text);
    Require(replaced.kind == Reading::Key && SameName(replaced.name, key), "only the key's own line is replaced",
            {{"before", before}, {"after", after}, {"key", key}});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelda::fuzz::FuzzInput input(data, size);
  const std::string& path = FilePath();
  ::chmod(path.c_str(), 0644);
  Rewrite(input.LongText());
  bool readOnly = false;

  kelda::profile::ProfileFiles profiles;
  auto requireRead = [&](const std::string& section, const std::string& key) {
    std::string value;
    profiles.GetString(section, key, kMissing, value, kValueBuffer, path);
    const std::string content = Slurp(path);
    Require(value == PlainGet(content, section, key), "a read gives the value the file holds now",
            {{"section", section}, {"key", key}, {"read", value}, {"file", content}});
  };

  while (!input.Empty()) {
    switch (input.Byte() % 5) {
      case 0: {
        const std::string section = input.Text();
        const std::string key = input.Text();
        const std::string value = input.Text();
        const std::string otherSection = input.Text();
        const std::string otherKey = input.Text();
        const std::string before = Slurp(path);
        const std::string otherBefore = PlainGet(before, otherSection, otherKey);

        const bool refused = !Storable(section, false) || !Storable(key, true) || readOnly;
        const bool written = profiles.WriteString(section, key, value, path);
        const std::string after = Slurp(path);
        Require(written != refused, refused ? "the write is refused" : "the write is made",
                {{"section", section}, {"key", key}, {"file", before}});
        if (!written) {
          Require(after == before, "a refused write leaves the file as it was",
                  {{"before", before}, {"after", after}});
          break;
        }
        RequireOtherLinesKept(before, after, key);
        Require(PlainGet(after, section, key) == Stored(value), "the value written is stored",
                {{"value", value}, {"file", after}});
        requireRead(section, key);
        if (!(SameName(otherSection, section) && SameName(otherKey, key))) {
          Require(PlainGet(after, otherSection, otherKey) == otherBefore, "other keys keep their values",
                  {{"section", otherSection}, {"key", otherKey}, {"before", before}, {"after", after}});
        }
        break;
      }
      case 1: {
        const std::string section = input.Text();
        const std::string key = input.Text();
        requireRead(section, key);
        break;
      }
      case 2: {
        const std::string section = input.Text();
        std::string names;
        std::size_t count = profiles.GetKeyNames(section, names, kKeyListBuffer, path);
        const std::string content = Slurp(path);
        Require(names == PlainKeyNames(content, section) && count + 1 == names.size(),
                "a key list names the keys the file holds now", {{"section", section}, {"file", content}});
        break;
      }
      case 3:
        Rewrite(input.LongText());
        break;
      case 4:
        readOnly = !readOnly;
        ::chmod(path.c_str(), readOnly ? 0444 : 0644);
        break;
    }
  }
  return 0;
}
