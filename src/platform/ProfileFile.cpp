#include "platform/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/TextRules.h"

namespace kelda::profile {

namespace {

// One line of the file as it stands, with its own line end, so that a write
// can give back every line it does not change byte for byte.
struct Line {
  std::string text;
  std::string eol;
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

std::optional<std::string> ReadWholeFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back({content.substr(start), ""});
      break;
    }
    std::size_t eolLength = (content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n') ? 2 : 1;
    lines.push_back({content.substr(start, end - start), content.substr(end, eolLength)});
    start = end + eolLength;
  }
  return lines;
}

std::vector<Line> ReadLines(const std::string& file) {
  std::optional<std::string> content = ReadWholeFile(file);
  return content ? SplitLines(*content) : std::vector<Line>{};
}

// Index of the header line of the first section named `section`, if any.
// Reads, key lists and writes all find their section here, so a name means
// the same on every path: blanks and tabs around it never count.
std::optional<std::size_t> FindSection(const std::vector<Line>& lines, std::string_view section) {
  section = TrimBlanksAndTabs(section);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Parsed parsed = ParseLine(lines[i].text);
    if (parsed.kind == LineKind::Section && EqualsNoCase(parsed.name, section)) return i;
  }
  return std::nullopt;
}

// Calls visit(index, parsed) for each key line of the section whose header
// stands at `header`, until the next section.
template <typename Visit>
void ForEachKey(const std::vector<Line>& lines, std::size_t header, Visit visit) {
  for (std::size_t i = header + 1; i < lines.size(); ++i) {
    Parsed parsed = ParseLine(lines[i].text);
    if (parsed.kind == LineKind::Section) return;
    if (parsed.kind == LineKind::Key && !visit(i, parsed)) return;
  }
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

std::string DominantLineEnd(const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    if (!line.eol.empty()) return line.eol;
  }
  return "\n";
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

// Writes the content to a temporary file in the same folder and renames it
// over the target, keeping the target's permissions.
bool ReplaceFile(const std::string& file, const std::string& content) {
  std::string target = file;
  char resolved[PATH_MAX];
  if (::realpath(file.c_str(), resolved) != nullptr) target = resolved;
  if (!MayReplace(target)) return false;

  std::string pattern = target + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  struct stat old {};
  ::fchmod(fd, ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);

  bool ok = true;
  std::size_t written = 0;
  while (ok && written < content.size()) {
    ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false; else written += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(name.data(), target.c_str()) == 0;
  if (!ok) ::unlink(name.data());
  return ok;
}

}  // namespace

std::size_t GetString(const std::string& section, const std::string& key,
                      const std::string& defaultText, std::string& out, std::size_t bufferSize,
                      const std::string& file) {
  out.clear();
  if (bufferSize == 0) return 0;
  std::vector<Line> lines = ReadLines(file);
  std::optional<std::string_view> found;
  if (auto header = FindSection(lines, section)) {
    ForEachKey(lines, *header, [&](std::size_t, const Parsed& parsed) {
      if (!EqualsNoCase(parsed.name, TrimBlanksAndTabs(key))) return true;
      found = parsed.value;
      return false;
    });
  }
  std::string_view value = found ? WithoutQuotes(UpToNul(*found)) : UpToNul(defaultText);
  out.assign(Left(value, bufferSize - 1));
  return out.size();
}

std::size_t GetKeyNames(const std::string& section, std::string& out, std::size_t bufferSize,
                        const std::string& file) {
  out.clear();
  std::vector<Line> lines = ReadLines(file);
  if (auto header = FindSection(lines, section)) {
    ForEachKey(lines, *header, [&](std::size_t, const Parsed& parsed) {
      std::string_view name = UpToNul(parsed.name);
      // The name, its NUL and the list's final NUL must all fit.
      if (out.size() + name.size() + 2 > bufferSize) return false;
      out.append(name);
      out.push_back('\0');
      return true;
    });
  }
  std::size_t count = out.size();
  out.push_back('\0');
  return count;
}

bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& file) {
  if (!IsStorableName(section, false) || !IsStorableName(key, true)) return false;
  std::string trimmedSection(TrimBlanksAndTabs(section));
  std::string trimmedKey(TrimBlanksAndTabs(key));
  std::string keyLine = trimmedKey + "=" + StorableValue(value);

  std::vector<Line> lines = ReadLines(file);
  std::string eol = DominantLineEnd(lines);
  // A last line without its line end would otherwise run into what we add.
  if (!lines.empty() && lines.back().eol.empty()) lines.back().eol = eol;

  if (auto header = FindSection(lines, trimmedSection)) {
    std::optional<std::size_t> existing;
    std::size_t lastKey = *header;
    ForEachKey(lines, *header, [&](std::size_t index, const Parsed& parsed) {
      if (EqualsNoCase(parsed.name, trimmedKey)) {
        existing = index;
        return false;
      }
      lastKey = index;
      return true;
    });
    if (existing) {
      lines[*existing].text = keyLine;
    } else {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastKey) + 1, Line{keyLine, eol});
    }
  } else {
    lines.push_back({"[" + trimmedSection + "]", eol});
    lines.push_back({keyLine, eol});
  }

  std::string content;
  for (const Line& line : lines) {
    content += line.text;
    content += line.eol;
  }
  return ReplaceFile(file, content);
}

}  // namespace kelda::profile
