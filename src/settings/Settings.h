#pragma once
// The settings store over kelda.ini: a lower layer that works on a selected
// section and file, and the two calls every other part uses.

#include <cstdint>
#include <string>

#include "settings/SettingsKeys.h"

namespace kelda {

class Session;

// The text a missing key reads as.
inline constexpr const char* kNoDefault = "No default";
// A value comes back through a buffer of 255 characters (at most 254 of them
// text); a section's key list through one of 4096.
inline constexpr std::size_t kValueBufferSize = 255;
inline constexpr std::size_t kKeyListBufferSize = 4096;

// Lower layer.
void SelectIniTarget(Session& session, const std::string& section, const std::string& file);
std::int16_t WriteIniKey(Session& session, const std::string& key, const std::string& value);
std::string ReadIniKey(Session& session, const std::string& key, const std::string& defaultText);
// Every key name of `section` followed by one NUL, then one more NUL.
std::string ReadIniSection(Session& session, const std::string& section);
void ReportIniNotRegistered(Session& session);

// Upper layer: always kelda.ini in the program's folder.
std::string ReadSetting(Session& session, const std::string& section, const std::string& key);
void WriteSetting(Session& session, const std::string& section, const std::string& key,
                  const std::string& value);

inline std::string ReadSetting(Session& session, SettingKey key) {
  return ReadSetting(session, key.section, key.key);
}
inline void WriteSetting(Session& session, SettingKey key, const std::string& value) {
  WriteSetting(session, key.section, key.key, value);
}

// While one lives, what is written to kelda.ini is held in memory and read
// back at once, and reaches the file in one write when the last one goes.
// The receive path holds the writes of each batch of received lines, so that
// a trigger that sets a variable on every line writes the file once a batch.
// When the file cannot take them, the terminal says so once, and they stay
// held and are tried again.
class HeldSettings {
 public:
  explicit HeldSettings(Session& session);
  ~HeldSettings();
  HeldSettings(const HeldSettings&) = delete;
  HeldSettings& operator=(const HeldSettings&) = delete;

 private:
  Session& session_;
};

// What start-up tells the player, in one line, when kelda.ini says a section
// or a key of a section a second time: only the first is read, so what is
// written under the second does nothing. Empty when nothing is said twice.
std::string RepeatsNotice(Session& session);

// Whether a value read means "the key is missing": "No default" in any case.
bool IsNoDefault(const std::string& value);

}  // namespace kelda
