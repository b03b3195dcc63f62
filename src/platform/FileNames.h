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

// The folder a name is in, as written: "." for a bare name, "/" for one at
// the root.
std::string FolderOfName(const std::string& path);

inline constexpr std::string_view kSettingsFileName = "kelda.ini";

// The settings file that start-up takes in the program's folder: its name as
// spelt on disk (FindNameNoCase of kelda.ini), or empty.
std::string FindSettingsFile(const std::string& programFolder);

// Whether start-up could take a file of this name for the settings file of
// `programFolder`, now or once it exists: kelda.ini in any letter case, in
// that folder, or a link that leads there (through further links too, a
// link's relative target read from the link's own folder), even one that
// leads to no file yet, since writing through it would make one.
bool NamesSettingsFile(const std::string& path, const std::string& programFolder);

// The name that opening `path` reaches: `path` itself, or where its links
// lead, link after link, when it is a link. A name that is no link, or leads
// nowhere, ends the way.
std::string LinkedName(const std::string& path);

// Whether a file (not a folder) of that name exists: the desktop's test,
// shared by the real and the scripted desktop.
bool RegularFileExists(const std::string& path);

}  // namespace kelda
