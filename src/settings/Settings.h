#pragma once
// The settings store over kelda.ini: a lower layer that works on a selected
// section and file, and the two calls every other part uses.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "settings/SettingsKeys.h"

namespace kelda {

class Desktop;
namespace profile {
class ProfileFiles;
}

// The settings store: kelda.ini, the profile functions that read and write
// it, and the section and file the lower layer has selected. It needs no
// session; what it has to tell the player it hands to `notice`, which the
// session shows in its terminal. It holds what it read of kelda.ini and
// looks at the file on disk at most once for each turn of the window's
// events, so that a change by another program is seen from the next one.
class SettingsStore {
 public:
  explicit SettingsStore(Desktop& desktop);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The settings file: the program's folder and "kelda.ini", spelt as the
  // file in that folder is spelt when one matches without regard to case.
  std::string iniPath;
  // The profile functions over it, with its parse.
  std::unique_ptr<profile::ProfileFiles> files;
  // The lower layer's current section and file.
  std::string iniSection;
  std::string iniFile;
  std::int16_t iniRegistered = 0;
  // Where the message boxes of the store go.
  Desktop& desktop;
  // What the store tells the player in the terminal (an error), when set.
  std::function<void(const std::string&)> notice;
};

// The text a missing key reads as.
inline constexpr const char* kNoDefault = "No default";
// A value comes back through a buffer of 255 characters (at most 254 of them
// text); a section's key list through one of 4096.
inline constexpr std::size_t kValueBufferSize = 255;
inline constexpr std::size_t kKeyListBufferSize = 4096;

// Lower layer.
void SelectIniTarget(SettingsStore& store, const std::string& section, const std::string& file);
std::int16_t WriteIniKey(SettingsStore& store, const std::string& key, const std::string& value);
std::string ReadIniKey(SettingsStore& store, const std::string& key, const std::string& defaultText);
// Every key name of `section` followed by one NUL, then one more NUL.
std::string ReadIniSection(SettingsStore& store, const std::string& section);
void ReportIniNotRegistered(SettingsStore& store);

// Upper layer: always kelda.ini in the program's folder.
std::string ReadSetting(SettingsStore& store, const std::string& section, const std::string& key);
void WriteSetting(SettingsStore& store, const std::string& section, const std::string& key,
                  const std::string& value);

// Takes a key out of kelda.ini (an alias, a variable); true when it is not
// there afterwards, false when the file would not take the change.
bool DeleteSetting(SettingsStore& store, const std::string& section, const std::string& key);

inline std::string ReadSetting(SettingsStore& store, SettingKey key) {
  return ReadSetting(store, key.section, key.key);
}
inline void WriteSetting(SettingsStore& store, SettingKey key, const std::string& value) {
  WriteSetting(store, key.section, key.key, value);
}

// While one lives, what is written to kelda.ini is held in memory and read
// back at once, and reaches the file in one write when the last one goes.
// The receive path holds the writes of each batch of received lines, so that
// a trigger that sets a variable on every line writes the file once a batch.
// When the file cannot take them, the terminal says so once, and they stay
// held and are tried again.
class HeldSettings {
 public:
  explicit HeldSettings(SettingsStore& store);
  ~HeldSettings();
  HeldSettings(const HeldSettings&) = delete;
  HeldSettings& operator=(const HeldSettings&) = delete;

 private:
  SettingsStore& store_;
};

// What start-up tells the player, in one line, when kelda.ini says a section
// or a key of a section a second time: only the first is read, so what is
// written under the second does nothing. Empty when nothing is said twice.
std::string RepeatsNotice(SettingsStore& store);

// A setting's value, or what an older kelda.ini that lacks it means.
std::string ReadSetting(SettingsStore& store, const KeyWithDefault& key);

// "True" and "False" in any case, or a number (not 0 is true); anything else
// gives `otherwise`.
bool ReadTruth(const std::string& value, bool otherwise);

// Whether a value read means "the key is missing": "No default" in any case.
bool IsNoDefault(const std::string& value);

}  // namespace kelda
