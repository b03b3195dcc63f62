#pragma once
// The files that commands name (TYPE, WRITE, APPEND, PLAY, READ, the replay
// menu, the startup sequence, the log) are opened as named, but only when
// they are regular files: a FIFO, a device or a folder could stall the one
// thread of the program or swallow what is written. None of them ever
// writes kelda.ini, which only the settings writer changes, safely.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace kelda {

// The whole file; nothing for an empty name, a name that does not exist, is
// not a regular file or cannot be opened. Read errors keep what was read.
std::optional<std::string> ReadRegularFile(const std::string& path);

enum class WriteMode { Replace, Append };

// What WriteRegularFile gives when the name is the settings file.
inline constexpr int kSettingsFileRefused = -1;

// Writes the pieces, one after the other, to the file named `path`, creating
// it when missing. Returns 0 when written; kSettingsFileRefused when the name
// leads to `settingsPath` (by any spelling or link); otherwise the system's
// error number (ENXIO for something that is not a regular file).
int WriteRegularFile(const std::string& path, std::initializer_list<std::string_view> pieces,
                     WriteMode mode, const std::string& settingsPath);

// Whether both names lead to one existing file.
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace kelda
