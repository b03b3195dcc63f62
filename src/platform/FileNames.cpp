/*
 * Matches file names without regard to letter case, asking the file system anew on each call and
 * keeping no state. FindSettingsFile searches a folder for the name. NamesSettingsFile goes the
 * other way: it splits a path and tests the name and the folder apart, so the file itself need not
 * exist.
 */
#include "platform/FileNames.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/TextRules.h"

namespace kelda {

namespace {

// The one rule by which two names are taken for one file.
bool SameName(std::string_view a, std::string_view b) { return EqualsNoCase(a, b); }

// Device and inode numbers decide, so two spellings of one folder, such as "." and its full path,
// match. If stat fails for either, the answer is false.
bool SameFolder(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && S_ISDIR(first.st_mode) &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

std::string FindNameNoCase(const std::string& folder, std::string_view name) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path base(folder);
  // Tried before the scan, since directory entries come in no set order and another spelling might
  // turn up first.
  if (fs::exists(base / name, error) && !fs::is_directory(base / name, error)) return std::string(name);
  for (const auto& entry : fs::directory_iterator(base, error)) {
    std::string found = entry.path().filename().string();
    if (SameName(found, name) && !entry.is_directory(error)) return found;
  }
  return {};
}

std::string FindSettingsFile(const std::string& programFolder) {
  return FindNameNoCase(programFolder, kSettingsFileName);
}

bool NamesSettingsFile(const std::string& path, const std::string& programFolder) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name =
      slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  if (!SameName(name, kSettingsFileName)) return false;
  // "kelda.ini" gives "." and "/kelda.ini" gives "/", as cutting at slash 0 would leave an empty
  // folder name.
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return SameFolder(folder, programFolder);
}

bool RegularFileExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace kelda
