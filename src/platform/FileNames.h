#pragma once
// Names that the program's files go by whatever their letter case: on a file
// system that tells cases apart, "kelda.ini" and "KELDA.INI" are both the
// program's settings file.

#include <string>
#include <string_view>

namespace kelda {

// The name, as it is spelt on disk, of the entry of `folder` that is `name`
// without regard to letter case and not a folder; the exact spelling wins.
// Empty when there is none.
std::string FindNameNoCase(const std::string& folder, std::string_view name);

inline constexpr std::string_view kSettingsFileName = "kelda.ini";

// The settings file that start-up takes in the program's folder: its name as
// spelt on disk (FindNameNoCase of kelda.ini), or empty.
std::string FindSettingsFile(const std::string& programFolder);

// Whether start-up could take a file of this name for the settings file of
// `programFolder`, now or once it exists: kelda.ini in any letter case, in
// that folder.
bool NamesSettingsFile(const std::string& path, const std::string& programFolder);

// Whether a file (not a folder) of that name exists: the desktop's test,
// shared by the real and the scripted desktop.
bool RegularFileExists(const std::string& path);

}  // namespace kelda
