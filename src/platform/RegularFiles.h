#pragma once
// Every file the program opens (kelda.ini, trigger.txt, history.txt, the log
// and the files that commands name: TYPE, WRITE, APPEND, PLAY, READ, the
// replay menu, the startup sequence) is opened as named, but only used when
// it is a regular file: a FIFO, a device or a folder could stall the one
// thread of the program, fill its memory or swallow what is written. A name
// is opened first, without blocking and never as the controlling terminal,
// and then the open file is looked at: a name looked at before the open
// could be swapped for a FIFO in between. Files are read whole and never
// when larger than kLargestReadFile. None of these writes ever changes
// kelda.ini, which only the settings writer changes, safely.

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/UniqueFd.h"

namespace kelda {

class EventTurns;

// No file of the program's own (settings, triggers, commands) comes near
// this; a larger one is a mistaken name, and reading it whole would only
// fill the memory.
inline constexpr std::int64_t kLargestReadFile = std::int64_t{64} << 20;

// kLargestReadFile in words, as the player is told it: "64 MB".
std::string LargestReadFileInWords();

// Reasons of our own beside the system's error numbers (which are positive).
inline constexpr int kSettingsFileRefused = -1;  // a write would change kelda.ini
inline constexpr int kTooLargeToRead = -2;       // larger than kLargestReadFile

// The whole file; nothing for an empty name, a name that does not exist, is
// not a regular file, is larger than kLargestReadFile or cannot be opened,
// with the reason in `error` when asked for (ENXIO for something that is not
// a regular file). A read error keeps what was read before it, and gives its
// number in `error` all the same.
std::optional<std::string> ReadRegularFile(const std::string& path, int* error = nullptr);

// Opens `path` to read, as every file is opened; an invalid one, with the
// system's reason in `error` when asked for, when it cannot be opened.
UniqueFd OpenToRead(const std::string& path, int* error = nullptr);

// The same as ReadRegularFile for a file already opened by OpenToRead: the
// rule applies to what `fd` is. The caller closes it.
std::optional<std::string> ReadOpenFile(int fd, int* error = nullptr);

// Why ReadRegularFile would refuse `path` now, by opening it and looking at
// what it is, without reading it; 0 when it would read it.
int ReadRefusal(const std::string& path);

enum class WriteMode { Replace, Append };

// Writes the pieces, one after the other, to the file named `path`, creating
// it when missing (where its links lead, when it is a link to nothing yet).
// What one call adds is written whole or not at all: after a failed write (a
// full disk, say) the file is cut back to where it was, so the next write
// never runs into half of this one. Returns 0 when written;
// kSettingsFileRefused when the name leads to `settingsPath` (by any spelling
// or link) or is one that start-up would take for the settings file, or
// links to such a name; otherwise the system's error number (ENXIO for
// something that is not a regular file).
int WriteRegularFile(const std::string& path, std::initializer_list<std::string_view> pieces,
                     WriteMode mode, const std::string& settingsPath);

// A file kept open between records, so that a record costs one write (the
// game log, which takes one for every receive and every command sent). It
// is opened as WriteRegularFile opens a file to append to, under the same
// rules, and a record is whole or not at all in it too. Once a turn of the
// event loop, at its first record, the name is looked at again: a file the
// player renamed, deleted or replaced since (by another file, a folder, a
// link, a FIFO) is let go, and the name opened afresh as a record opened
// and closed would find it.
class KeptFile {
 public:
  KeptFile();
  ~KeptFile();
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;

  // Appends the pieces to the file named `path`, as WriteRegularFile does,
  // with its results.
  int Append(const std::string& path, std::initializer_list<std::string_view> pieces,
             const std::string& settingsPath);
  // Whether the file `path` names holds nothing yet, as far as the open file
  // tells (a name not open is looked at).
  bool Empty(const std::string& path);
  // Lets the file go; the next record opens it again.
  void Close();
  bool IsOpen() const { return fd_.Get() >= 0; }

 private:
  // The open file is still what `path` names, looked at once a turn.
  bool StillNamed(const std::string& path);

  UniqueFd fd_;
  std::string path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  off_t size_ = 0;  // what it held when last looked at, and what was added since
  std::uint64_t lookedInTurn_ = 0;
  std::unique_ptr<EventTurns> turns_;
};

// Replaces the whole file that `path` names (where its links lead) by
// `content`: written to a temporary file beside it and renamed over it, so a
// crash or a full disk never leaves half of it and the old file stays as it
// was when anything fails; nothing is left behind then. The file keeps its
// permissions, and one without any write bit (made read-only by the player)
// is never replaced, not even by root. Returns 0 when replaced;
// kSettingsFileRefused as WriteRegularFile does; ENXIO for something that is
// not a regular file; EACCES for a read-only file; otherwise the system's
// error number.
int ReplaceRegularFile(const std::string& path, std::string_view content, const std::string& settingsPath);
// The same without the settings rule: the settings writer's own.
int ReplaceWholeFile(const std::string& path, std::string_view content);

// Why WriteRegularFile would refuse `path` before writing a byte, by what
// can be seen of the name now; 0 when it would try.
int WriteRefusal(const std::string& path, const std::string& settingsPath);

// The reason for one of the errors above, in words.
std::string FileErrorText(int error);

}  // namespace kelda
