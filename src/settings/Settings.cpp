/*
 * Reads and writes settings in two steps: a section and file are selected into the store, then a
 * key call works on that selection. The upper calls select anew before each access, so whatever a
 * caller had selected is replaced. A missing key travels up as a marker text, which the overload
 * with a default turns into that key's own fallback.
 */
#include "settings/Settings.h"

#include <exception>

#include "platform/Desktop.h"
#include "platform/ProfileFile.h"
#include "platform/TextRules.h"

namespace kelda {

SettingsStore::SettingsStore(Desktop& desktop)
    : files(std::make_unique<profile::ProfileFiles>()), desktop(desktop) {
  // Settings are read at every line and command; the disk is looked at
  // once a turn of the window's events.
  files->LookOncePerTurn();
}

// Defined here because the unique_ptr can only delete ProfileFiles where that type is complete.
SettingsStore::~SettingsStore() = default;

// The -1 marks a selection as made. The field starts at 0, so a key call before the first
// selection shows the error box and gives 0 or an empty string.
void SelectIniTarget(SettingsStore& store, const std::string& section, const std::string& file) {
  store.iniSection = Trim(section);
  store.iniFile = Trim(file);
  store.iniRegistered = -1;
}

std::int16_t WriteIniKey(SettingsStore& store, const std::string& key, const std::string& value) {
  if (store.iniRegistered != -1) {
    ReportIniNotRegistered(store);
    return 0;
  }
  bool written =
      store.files->WriteString(store.iniSection, key, value, store.iniFile);
  return written ? 1 : 0;
}

std::string ReadIniKey(SettingsStore& store, const std::string& key, const std::string& defaultText) {
  if (store.iniRegistered != -1) {
    ReportIniNotRegistered(store);
    return {};
  }
  std::string value;
  store.files->GetString(store.iniSection, key, defaultText, value,
                                  kValueBufferSize, store.iniFile);
  return value;
}

// Only the file comes from the selection; the section is the caller's, used untrimmed.
std::string ReadIniSection(SettingsStore& store, const std::string& section) {
  if (store.iniRegistered != -1) {
    ReportIniNotRegistered(store);
    return {};
  }
  std::string names;
  std::size_t count =
      store.files->GetKeyNames(section, names, kKeyListBufferSize, store.iniFile);
  // The one extra character is the closing NUL: keys "a" and "bc" count 2 + 3, and 6 characters
  // are returned.
  return names.substr(0, count + 1);
}

void ReportIniNotRegistered(SettingsStore& store) {
  store.desktop.MessageBox("[Section] and FileName Not Registered in kelda.ini!",
                             "IniFile Logic Error", MessageButtons::Ok, MessageIcon::Critical);
}

std::string ReadSetting(SettingsStore& store, const std::string& section, const std::string& key) {
  SelectIniTarget(store, section, store.iniPath);
  return ReadIniKey(store, key, kNoDefault);
}

void WriteSetting(SettingsStore& store, const std::string& section, const std::string& key,
                  const std::string& value) {
  SelectIniTarget(store, section, store.iniPath);
  WriteIniKey(store, key, value);
}

bool DeleteSetting(SettingsStore& store, const std::string& section, const std::string& key) {
  SelectIniTarget(store, section, store.iniPath);
  // The trimmed section from the selection is used, so the key is sought where a write would have
  // put it.
  return store.files->DeleteKey(store.iniSection, key, store.iniFile);
}

HeldSettings::HeldSettings(SettingsStore& store) : store_(store) { store_.files->HoldWrites(); }

HeldSettings::~HeldSettings() {
  profile::ProfileFiles& files = *store_.files;
  // Taken before the release tries the file, so that only the first of several failing batches
  // speaks.
  const bool failedBefore = files.WritingFails();
  // Nothing is said while the stack unwinds (a test's end of the program).
  if (!files.ReleaseWrites() && !failedBefore && std::uncaught_exceptions() == 0) {
    std::string notice = "kelda.ini could not be written: the settings changed since are kept, and written when it can be";
    if (store_.notice) store_.notice(notice);
  }
}

std::string RepeatsNotice(SettingsStore& store) {
  const std::vector<profile::ProfileFiles::Repeat> repeats = store.files->Repeats(store.iniPath);
  if (repeats.empty()) return {};
  // A file that says hundreds of things twice needs only the first few.
  constexpr std::size_t kMostNamed = 5;
  std::string said;
  for (std::size_t i = 0; i < repeats.size() && i < kMostNamed; ++i) {
    const profile::ProfileFiles::Repeat& repeat = repeats[i];
    const std::string section = "[" + repeat.section + "]";
    if (i > 0) said += "; ";
    // An empty key means that the section heading itself is repeated.
    said += repeat.key.empty()
                ? section + " again at line " + Decimal(static_cast<long long>(repeat.line)) +
                      " (its keys are not read: move them into the first " + section + ")"
                : section + " " + repeat.key + " again at line " + Decimal(static_cast<long long>(repeat.line)) +
                      " (not read: the first one counts)";
  }
  // With seven repeats, five are named and this adds "; and 2 more".
  if (repeats.size() > kMostNamed) said += "; and " + Decimal(static_cast<long long>(repeats.size() - kMostNamed)) + " more";
  const std::size_t slash = store.iniPath.rfind('/');
  return store.iniPath.substr(slash == std::string::npos ? 0 : slash + 1) + " says " + said + ".";
}

std::string ReadSetting(SettingsStore& store, const KeyWithDefault& key) {
  std::string value = ReadSetting(store, key.key);
  return IsNoDefault(value) ? key.missing : value;
}

// "yes", an empty value and the missing-key marker all give `otherwise`, so callers need no
// separate test for a missing key; "0" is false and "2" true.
bool ReadTruth(const std::string& value, bool otherwise) {
  std::string text = ToUpper(Trim(value));
  if (text == "TRUE") return true;
  if (text == "FALSE") return false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9'))) {
    return LeadingNumber(text) != 0.0;
  }
  return otherwise;
}

bool IsNoDefault(const std::string& value) { return ToUpper(value) == "NO DEFAULT"; }

}  // namespace kelda
