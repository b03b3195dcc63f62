#include "files/Places.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/RegularFiles.h"
#include "platform/FileNames.h"
#include "platform/UniqueFd.h"

#ifndef KELDA_SHIPPED_FROM_PROGRAM
#define KELDA_SHIPPED_FROM_PROGRAM "../share/kelda"
#endif

namespace kelda {

namespace {

constexpr const char* kOwnFolder = "kelda";

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string Normal(const std::string& path) {
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// The program's own folder in an XDG base folder. The XDG rule: a variable
// that is unset, empty or relative is ignored for its default under the home
// folder. Empty when neither is known.
std::string XdgFolder(const std::string& variable, const std::string& home, const char* fallback) {
  if (IsAbsolute(variable)) return Normal(variable + "/" + kOwnFolder);
  if (IsAbsolute(home)) return Normal(home + fallback + "/" + kOwnFolder);
  return {};
}

// Makes each missing folder of `path` (0700); an existing one may be a link
// to a folder. Returns 0 or the system's reason.
int MakeFolders(const std::string& path) {
  std::size_t end = 0;
  while (end != std::string::npos) {
    end = path.find('/', end + 1);
    const std::string part = path.substr(0, end);
    if (part.empty()) continue;
    if (::mkdir(part.c_str(), 0700) == 0) continue;
    if (errno != EEXIST) return errno;
    struct stat info {};
    if (::stat(part.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  }
  return 0;
}

// Writes a new file `path` holding `text`: whole into a temporary file
// beside it, then put in place only where no file of that name is. Returns 0,
// EEXIST when one was there (it is left as it is), or the system's reason.
int WriteNewFile(const std::string& path, const std::string& text) {
  std::string temporary = FolderOfName(path) + "/.kelda.ini.XXXXXX";
  UniqueFd fd(::mkstemp(temporary.data()));
  if (!fd) return errno;
  int error = 0;
  std::size_t written = 0;
  while (error == 0 && written < text.size()) {
    const ssize_t n = ::write(fd.Get(), text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : EIO;
    else written += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(fd.Get()) != 0) error = errno;
  if (::close(fd.Release()) != 0 && error == 0) error = errno;
  if (error == 0 && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    error = errno;
    // A file system that cannot rename without replacing can still link a
    // name that is free.
    if (error == EINVAL || error == ENOSYS) error = ::link(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
  }
  ::unlink(temporary.c_str());
  return error;
}

}  // namespace

Environment Environment::OfProcess() {
  Environment environment{Variable("HOME"), Variable("XDG_CONFIG_HOME"), Variable("XDG_DATA_HOME")};
  if (environment.home.empty()) {
    if (const passwd* account = ::getpwuid(::getuid()); account != nullptr && account->pw_dir != nullptr) {
      environment.home = account->pw_dir;
    }
  }
  return environment;
}

std::string ProgramFolder(const char* argv0) {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) program = std::filesystem::absolute(argv0 != nullptr ? argv0 : "", error);
  return Normal(program.parent_path().string());
}

Places FindPlaces(const std::string& programFolder, const Environment& environment,
                  const std::string& shippedFromProgram) {
  if (!FindSettingsFile(programFolder).empty()) return Places{true, programFolder, "", programFolder};
  return Places{false, XdgFolder(environment.configHome, environment.home, "/.config"),
                XdgFolder(environment.dataHome, environment.home, "/.local/share"),
                Normal(programFolder + "/" + shippedFromProgram)};
}

Places FindPlaces(const std::string& programFolder, const Environment& environment) {
  return FindPlaces(programFolder, environment, KELDA_SHIPPED_FROM_PROGRAM);
}

std::string SettleIn(const Places& places) {
  if (places.portable) return {};
  if (places.settingsFolder.empty() || places.dataFolder.empty()) {
    return "there is no folder for the settings and the player's files: HOME is not set (nor XDG_CONFIG_HOME "
           "and XDG_DATA_HOME)";
  }
  if (FindSettingsFile(places.settingsFolder).empty()) {
    const std::string settingsPath = places.settingsFolder + "/" + std::string(kSettingsFileName);
    const std::string defaultPath = places.shippedFolder + "/" + std::string(kSettingsFileName);
    int error = 0;
    const std::optional<std::string> text = ReadRegularFile(defaultPath, &error);
    if (!text) {
      return "File " + settingsPath + " not found, nor the default " + defaultPath + " to copy there (" +
             FileErrorText(error) + ")";
    }
    if (const int made = MakeFolders(places.settingsFolder); made != 0) {
      return "the settings folder " + places.settingsFolder + " cannot be made (" + FileErrorText(made) + ")";
    }
    if (const int written = WriteNewFile(settingsPath, *text); written != 0 && written != EEXIST) {
      return "the settings file " + settingsPath + " cannot be written (" + FileErrorText(written) + ")";
    }
  }
  if (const int made = MakeFolders(places.dataFolder); made != 0) {
    return "the folder " + places.dataFolder + " for trigger.txt, history.txt and logs cannot be made (" +
           FileErrorText(made) + ")";
  }
  if (::chdir(places.dataFolder.c_str()) != 0) {
    const int entered = errno;
    return "the folder " + places.dataFolder + " for trigger.txt, history.txt and logs cannot be entered (" +
           FileErrorText(entered) + ")";
  }
  return {};
}

std::string PlacesInWords(const std::string& iniPath, const std::string& filesFolder) {
  return "Settings: " + iniPath + "\nTriggers, history, logs and command files: " + filesFolder;
}

}  // namespace kelda
