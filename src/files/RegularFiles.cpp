/*
 * Reads and writes whole files by name, letting data through only when the name leads to a regular
 * file. Both directions look twice: stat on the name before the open, then fstat on the
 * descriptor, which later calls use, so a swapped name cannot slip past the first look. Writing
 * also compares the file's identity with the settings file at both looks and refuses a match.
 */
#include "files/RegularFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kelda {

namespace {

// Inode numbers repeat across file systems, so the device must match too. Hard links, symbolic
// links and other spellings of one file compare equal.
bool SameIdentity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsSettingsFile(const struct stat& file, const std::string& settingsPath) {
  struct stat settings {};
  return !settingsPath.empty() && ::stat(settingsPath.c_str(), &settings) == 0 && SameIdentity(file, settings);
}

// A write may take part of the data: of 10 bytes it may accept 4, and the next round offers the
// other 6. On false, errno still holds the reason for the caller.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::optional<std::string> ReadRegularFile(const std::string& path) {
  struct stat info {};
  // Looked at before opening, so that opening a device has no effect on it.
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // O_NONBLOCK keeps the open from waiting for a writer if a FIFO has taken the name since the
  // stat.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // The name may have been swapped for something else since the look.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  while (true) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

int WriteRegularFile(const std::string& path, std::initializer_list<std::string_view> pieces,
                     WriteMode mode, const std::string& settingsPath) {
  if (path.empty()) return ENOENT;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return ENXIO;
    if (IsSettingsFile(info, settingsPath)) return kSettingsFileRefused;
  }
  // Not truncated on opening: the file opened is looked at first, so that a
  // name swapped since the look above still never empties kelda.ini.
  int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (mode == WriteMode::Append ? O_APPEND : 0);
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return errno;
  int error = 0;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = ENXIO;
  } else if (IsSettingsFile(info, settingsPath)) {
    // Truncation comes after this check, so a refused settings file keeps its contents.
    error = kSettingsFileRefused;
  } else if (mode == WriteMode::Replace && ::ftruncate(fd, 0) != 0) {
    error = errno;
  } else {
    for (std::string_view piece : pieces) {
      if (!WriteAll(fd, piece)) {
        error = errno;
        break;
      }
    }
  }
  // A close can report a late write failure; an earlier error takes precedence.
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return !a.empty() && !b.empty() && ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         SameIdentity(first, second);
}

}  // namespace kelda
