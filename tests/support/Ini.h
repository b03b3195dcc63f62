#pragma once
// Small helpers for kelda.ini texts in tests.

#include <string>

namespace kelda::test {

// The default kelda.ini with `key` of `section` set to `value` (added when
// missing), or removed when `value` is null.
std::string IniWith(const std::string& section, const std::string& key, const char* value,
                    std::string ini);

// Gives the file a modification time long past, as a kelda.ini that nothing
// has changed for a while has: the settings store then trusts its time
// stamps instead of reading it again.
void AgeFile(const std::string& path);

}  // namespace kelda::test
