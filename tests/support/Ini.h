#pragma once
// Small helpers for kelda.ini texts in tests.

#include <string>

namespace kelda::test {

// The default kelda.ini with `key` of `section` set to `value` (added when
// missing), or removed when `value` is null.
std::string IniWith(const std::string& section, const std::string& key, const char* value,
                    std::string ini);

// `ini` with logging on and the log written a line a record (Plain): the
// log as a witness that every line arrived once and whole, however the
// receives cut the game's text. The log of old writes a record a receive.
std::string WithLineLog(std::string ini);

// Gives the file a modification time long past, as a kelda.ini that nothing
// has changed for a while has: the settings store then trusts its time
// stamps instead of reading it again.
void AgeFile(const std::string& path);

}  // namespace kelda::test
