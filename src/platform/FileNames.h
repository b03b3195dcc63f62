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

}  // namespace kelda
