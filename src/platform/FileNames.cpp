/*
 * Finds files by name without regard to letter case and follows symbolic links one step at a time.
 * The link walk yields each name passed on the way, so a caller can test them all or take the
 * last. Folders are compared by identity on disk, not by spelling.
 */
#include "platform/FileNames.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/TextRules.h"

namespace kelda {

namespace {

// The one rule by which two names are taken for one file.
bool SameName(std::string_view a, std::string_view b) { return EqualsNoCase(a, b); }

// The system follows no more links than this in one name.
constexpr std::size_t kMostLinksFollowed = 40;

// Where the link `path` leads, read from the link's own folder; nothing when
// it is no link.
std::optional<std::string> LinkTarget(const std::string& path) {
  char target[PATH_MAX];
  const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
  // readlink adds no NUL and cuts a long target short without an error, so a full buffer may hold
  // half a name and is treated as no link.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return std::nullopt;
  const std::string text(target, static_cast<std::size_t>(length));
  if (text.front() == '/' || path.find('/') == std::string::npos) return text;
  return FolderOfName(path) + "/" + text;
}

// The names that opening `path` goes through: itself, then each link's target.
std::vector<std::string> LinkWay(const std::string& path) {
  std::vector<std::string> way{path};
  // Holds at most 41 names, the path and 40 targets, so links that lead in a circle still end.
  while (way.size() <= kMostLinksFollowed) {
    std::optional<std::string> next = LinkTarget(way.back());
    if (!next) break;
    way.push_back(std::move(*next));
  }
  return way;
}

bool SameFolder(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  // stat follows links, so two spellings of one folder match; a folder that is missing matches
  // nothing, not even itself.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && S_ISDIR(first.st_mode) &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

std::string FolderOfName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FindNameNoCase(const std::string& folder, std::string_view name) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path base(folder);
  if (fs::exists(base / name, error) && !fs::is_directory(base / name, error)) return std::string(name);
  // A folder that cannot be opened gives an empty range here, and so an empty name. Among several
  // spellings, the first the directory lists wins.
  for (const auto& entry : fs::directory_iterator(base, error)) {
    std::string found = entry.path().filename().string();
    if (SameName(found, name) && !entry.is_directory(error)) return found;
  }
  return {};
}

std::string FindSettingsFile(const std::string& programFolder) {
  return FindNameNoCase(programFolder, kSettingsFileName);
}

namespace {

bool IsSettingsFileName(const std::string& path, const std::string& programFolder) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name =
      slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  return SameName(name, kSettingsFileName) && SameFolder(FolderOfName(path), programFolder);
}

}  // namespace

bool NamesSettingsFile(const std::string& path, const std::string& programFolder) {
  // Each step counts, not just the last: kelda.ini may itself be a link to a file elsewhere, under
  // another name.
  for (const std::string& name : LinkWay(path)) {
    if (IsSettingsFileName(name, programFolder)) return true;
  }
  return false;
}

// The way begins with `path` itself, so it is never empty.
std::string LinkedName(const std::string& path) { return LinkWay(path).back(); }

bool RegularFileExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace kelda
