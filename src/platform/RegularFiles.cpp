#include "platform/RegularFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/EventTurns.h"
#include "platform/FileNames.h"
#include "platform/TextRules.h"

namespace kelda {

namespace {

// How every file is opened: a FIFO or a device never holds up the open, a
// terminal never becomes the program's controlling one, and no program
// started later inherits the file.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool SameIdentity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether a write to `path` could change the settings file, by its name or
// where its links lead.
bool LeadsToSettingsFile(const std::string& path, const std::string& settingsPath) {
  return !settingsPath.empty() && NamesSettingsFile(path, FolderOfName(settingsPath));
}

bool IsSettingsFile(const struct stat& file, const std::string& settingsPath) {
  struct stat settings {};
  return !settingsPath.empty() && ::stat(settingsPath.c_str(), &settings) == 0 && SameIdentity(file, settings);
}

int ReadRefusalOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return ENXIO;
  if (info.st_size > kLargestReadFile) return kTooLargeToRead;
  return 0;
}

int WriteRefusalOf(const struct stat& info, const std::string& settingsPath) {
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return ENXIO;
  if (IsSettingsFile(info, settingsPath)) return kSettingsFileRefused;
  return 0;
}

// Writes the pieces one after the other, in one call when the system takes
// them all at once (so that a record another program appends meanwhile
// never lands inside it); `written` counts the bytes written. False on an
// error, with errno saying which.
bool WritePieces(int fd, std::initializer_list<std::string_view> pieces, std::size_t& written) {
  constexpr std::size_t kMostPieces = 8;
  iovec vectors[kMostPieces];
  std::size_t count = 0;
  for (std::string_view piece : pieces) {
    if (piece.empty()) continue;
    if (count == kMostPieces) {
      errno = EINVAL;
      return false;
    }
    vectors[count++] = {const_cast<char*>(piece.data()), piece.size()};
  }
  std::size_t first = 0;
  while (first < count) {
    const ssize_t wrote = ::writev(fd, vectors + first, static_cast<int>(count - first));
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(wrote);
    // What a short write left goes in the next call.
    auto left = static_cast<std::size_t>(wrote);
    while (first < count && left >= vectors[first].iov_len) left -= vectors[first++].iov_len;
    if (first < count) {
      vectors[first].iov_base = static_cast<char*>(vectors[first].iov_base) + left;
      vectors[first].iov_len -= left;
    }
  }
  return true;
}

void CutBack(int fd, off_t size) {
  while (::ftruncate(fd, size) != 0 && errno == EINTR) {
  }
}

std::optional<std::string> Refused(int reason, int* error) {
  if (error != nullptr) *error = reason;
  return std::nullopt;
}

// Opens an existing file to write, or makes one where the name leads. The
// file is made with O_EXCL, which follows no link: a name that leads nowhere
// makes the file it names, after that name is checked, and a link put in its
// place meanwhile is opened as it then is on the next round.
UniqueFd OpenToWrite(const std::string& path, WriteMode mode, const std::string& settingsPath, int& error) {
  const int flags = O_WRONLY | kOpenFlags | (mode == WriteMode::Append ? O_APPEND : 0);
  for (int round = 0; round < 3; ++round) {
    UniqueFd fd(::open(path.c_str(), flags));
    if (fd || errno != ENOENT) {
      error = fd ? 0 : errno;
      return fd;
    }
    const std::string made = LinkedName(path);
    if (LeadsToSettingsFile(made, settingsPath)) {
      error = kSettingsFileRefused;
      return {};
    }
    fd.Reset(::open(made.c_str(), flags | O_CREAT | O_EXCL, 0666));
    if (fd || errno != EEXIST) {
      error = fd ? 0 : errno;
      return fd;
    }
  }
  error = EEXIST;
  return {};
}

}  // namespace

UniqueFd OpenToRead(const std::string& path, int* error) {
  UniqueFd fd(path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | kOpenFlags));
  if (!fd && error != nullptr) *error = path.empty() ? ENOENT : errno;
  return fd;
}

int ReadRefusal(const std::string& path) {
  int error = 0;
  UniqueFd fd = OpenToRead(path, &error);
  if (!fd) return error;
  struct stat info {};
  return ::fstat(fd.Get(), &info) != 0 ? errno : ReadRefusalOf(info);
}

std::optional<std::string> ReadOpenFile(int fd, int* error) {
  // The name may have been swapped for something else since it was looked at.
  struct stat info {};
  int refusal = ::fstat(fd, &info) != 0 ? errno : ReadRefusalOf(info);
  int readError = 0;
  std::string text;
  if (refusal == 0) {
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    // A file that grows while it is read is still held to the bound.
    while (refusal == 0) {
      ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) readError = errno;
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
      if (static_cast<std::int64_t>(text.size()) > kLargestReadFile) refusal = kTooLargeToRead;
    }
  }
  if (refusal != 0) return Refused(refusal, error);
  if (error != nullptr) *error = readError;
  return text;
}

std::optional<std::string> ReadRegularFile(const std::string& path, int* error) {
  int openError = 0;
  UniqueFd fd = OpenToRead(path, &openError);
  if (!fd) return Refused(openError, error);
  return ReadOpenFile(fd.Get(), error);
}

int WriteRefusal(const std::string& path, const std::string& settingsPath) {
  if (path.empty()) return ENOENT;
  if (LeadsToSettingsFile(path, settingsPath)) return kSettingsFileRefused;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;  // opening tells why, or makes it
  return WriteRefusalOf(info, settingsPath);
}

int WriteRegularFile(const std::string& path, std::initializer_list<std::string_view> pieces,
                     WriteMode mode, const std::string& settingsPath) {
  if (path.empty()) return ENOENT;
  if (LeadsToSettingsFile(path, settingsPath)) return kSettingsFileRefused;
  // Not truncated on opening: the file opened is looked at first, so that a
  // name swapped since the look above still never empties kelda.ini.
  int error = 0;
  UniqueFd fd = OpenToWrite(path, mode, settingsPath, error);
  if (!fd) return error;
  struct stat info {};
  error = ::fstat(fd.Get(), &info) != 0 ? errno : WriteRefusalOf(info, settingsPath);
  if (error == 0 && mode == WriteMode::Replace && ::ftruncate(fd.Get(), 0) != 0) error = errno;
  if (error == 0) {
    const off_t before = mode == WriteMode::Append ? info.st_size : 0;
    std::size_t written = 0;
    // Half a record left behind would run into the next one.
    if (!WritePieces(fd.Get(), pieces, written)) {
      error = errno;
      CutBack(fd.Get(), before);
    }
  }
  if (::close(fd.Release()) != 0 && error == 0) error = errno;
  return error;
}

KeptFile::KeptFile() : turns_(std::make_unique<EventTurns>()) {}

KeptFile::~KeptFile() = default;

void KeptFile::Close() {
  fd_.Reset();
  path_.clear();
}

bool KeptFile::StillNamed(const std::string& path) {
  if (path != path_) return false;
  const std::uint64_t turn = turns_->Now();
  if (turn != 0 && turn == lookedInTurn_) return true;
  lookedInTurn_ = turn;
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0 || named.st_dev != device_ || named.st_ino != inode_) return false;
  size_ = named.st_size;
  return true;
}

bool KeptFile::Empty(const std::string& path) {
  if (IsOpen() && !StillNamed(path)) Close();
  if (IsOpen()) return size_ == 0;
  struct stat named {};
  return ::stat(path.c_str(), &named) != 0 || named.st_size == 0;
}

int KeptFile::Append(const std::string& path, std::initializer_list<std::string_view> pieces,
                     const std::string& settingsPath) {
  if (IsOpen() && !StillNamed(path)) Close();
  if (!IsOpen()) {
    if (path.empty()) return ENOENT;
    if (LeadsToSettingsFile(path, settingsPath)) return kSettingsFileRefused;
    int error = 0;
    UniqueFd fd = OpenToWrite(path, WriteMode::Append, settingsPath, error);
    if (!fd) return error;
    struct stat info {};
    error = ::fstat(fd.Get(), &info) != 0 ? errno : WriteRefusalOf(info, settingsPath);
    if (error != 0) return error;
    fd_ = std::move(fd);
    path_ = path;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    size_ = info.st_size;
    lookedInTurn_ = turns_->Now();
  }
  std::size_t written = 0;
  if (!WritePieces(fd_.Get(), pieces, written)) {
    const int error = errno;
    // Half a record left behind would run into the next one.
    struct stat info {};
    if (written > 0 && ::fstat(fd_.Get(), &info) == 0) CutBack(fd_.Get(), info.st_size - static_cast<off_t>(written));
    return error;
  }
  size_ += static_cast<off_t>(written);
  return 0;
}

int ReplaceWholeFile(const std::string& path, std::string_view content) {
  if (path.empty()) return ENOENT;
  // The file a name stands for, links followed, so that a link stays a link.
  char resolved[PATH_MAX];
  const std::string target = ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return errno;
  if (exists && !S_ISREG(old.st_mode)) return S_ISDIR(old.st_mode) ? EISDIR : ENXIO;
  // Write permission alone is not enough, since root has it whatever the
  // file's mode: a file without any write bit counts as read-only for everyone.
  if (exists && ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)) {
    return EACCES;
  }

  std::string name = target + ".XXXXXX";
  UniqueFd fd(::mkstemp(name.data()));
  if (!fd) return errno;
  int error = 0;
  if (::fchmod(fd.Get(), exists ? (old.st_mode & 07777) : 0644) != 0) error = errno;
  std::size_t written = 0;
  if (error == 0 && !WritePieces(fd.Get(), {content}, written)) error = errno;
  if (error == 0 && ::fsync(fd.Get()) != 0) error = errno;
  if (::close(fd.Release()) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(name.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(name.c_str());
  return error;
}

int ReplaceRegularFile(const std::string& path, std::string_view content, const std::string& settingsPath) {
  if (const int refusal = WriteRefusal(path, settingsPath); refusal != 0) return refusal;
  return ReplaceWholeFile(path, content);
}

std::string LargestReadFileInWords() { return Decimal(kLargestReadFile >> 20) + " MB"; }

std::string FileErrorText(int error) {
  switch (error) {
    case kSettingsFileRefused:
      return "It is the settings file " + std::string(kSettingsFileName);
    case kTooLargeToRead:
      return "Larger than " + LargestReadFileInWords();
    case ENXIO:
      return "Not a regular file";
    default:
      return std::strerror(error);
  }
}

}  // namespace kelda
