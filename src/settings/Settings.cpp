#include "settings/Settings.h"

#include <exception>

#include "session/Session.h"
#include "platform/Desktop.h"
#include "platform/ProfileFile.h"
#include "platform/TextRules.h"
#include "terminal/Scrollback.h"

namespace kelda {

void SelectIniTarget(Session& session, const std::string& section, const std::string& file) {
  session.state.settings.iniSection = Trim(section);
  session.state.settings.iniFile = Trim(file);
  session.state.settings.iniRegistered = -1;
}

std::int16_t WriteIniKey(Session& session, const std::string& key, const std::string& value) {
  if (session.state.settings.iniRegistered != -1) {
    ReportIniNotRegistered(session);
    return 0;
  }
  bool written =
      session.profileFiles->WriteString(session.state.settings.iniSection, key, value, session.state.settings.iniFile);
  return written ? 1 : 0;
}

std::string ReadIniKey(Session& session, const std::string& key, const std::string& defaultText) {
  if (session.state.settings.iniRegistered != -1) {
    ReportIniNotRegistered(session);
    return {};
  }
  std::string value;
  session.profileFiles->GetString(session.state.settings.iniSection, key, defaultText, value,
                                  kValueBufferSize, session.state.settings.iniFile);
  return value;
}

std::string ReadIniSection(Session& session, const std::string& section) {
  if (session.state.settings.iniRegistered != -1) {
    ReportIniNotRegistered(session);
    return {};
  }
  std::string names;
  std::size_t count =
      session.profileFiles->GetKeyNames(section, names, kKeyListBufferSize, session.state.settings.iniFile);
  return names.substr(0, count + 1);
}

void ReportIniNotRegistered(Session& session) {
  session.desktop.MessageBox("[Section] and FileName Not Registered in kelda.ini!",
                             "IniFile Logic Error", MessageButtons::Ok, MessageIcon::Critical);
}

std::string ReadSetting(Session& session, const std::string& section, const std::string& key) {
  SelectIniTarget(session, section, session.iniPath);
  return ReadIniKey(session, key, kNoDefault);
}

void WriteSetting(Session& session, const std::string& section, const std::string& key,
                  const std::string& value) {
  SelectIniTarget(session, section, session.iniPath);
  WriteIniKey(session, key, value);
}

HeldSettings::HeldSettings(Session& session) : session_(session) { session_.profileFiles->HoldWrites(); }

HeldSettings::~HeldSettings() {
  profile::ProfileFiles& files = *session_.profileFiles;
  const bool failedBefore = files.WritingFails();
  // Nothing is said while the stack unwinds (a test's end of the program).
  if (!files.ReleaseWrites() && !failedBefore && std::uncaught_exceptions() == 0) {
    std::string notice = "kelda.ini could not be written: the settings changed since are kept, and written when it can be";
    PrintToScreen(session_, notice, kKeldaError);
  }
}

std::string RepeatsNotice(Session& session) {
  const std::vector<profile::ProfileFiles::Repeat> repeats = session.profileFiles->Repeats(session.iniPath);
  if (repeats.empty()) return {};
  // A file that says hundreds of things twice needs only the first few.
  constexpr std::size_t kMostNamed = 5;
  std::string said;
  for (std::size_t i = 0; i < repeats.size() && i < kMostNamed; ++i) {
    const profile::ProfileFiles::Repeat& repeat = repeats[i];
    const std::string section = "[" + repeat.section + "]";
    if (i > 0) said += "; ";
    said += repeat.key.empty()
                ? section + " again at line " + Decimal(static_cast<long long>(repeat.line)) +
                      " (its keys are not read: move them into the first " + section + ")"
                : section + " " + repeat.key + " again at line " + Decimal(static_cast<long long>(repeat.line)) +
                      " (not read: the first one counts)";
  }
  if (repeats.size() > kMostNamed) said += "; and " + Decimal(static_cast<long long>(repeats.size() - kMostNamed)) + " more";
  const std::size_t slash = session.iniPath.rfind('/');
  return session.iniPath.substr(slash == std::string::npos ? 0 : slash + 1) + " says " + said + ".";
}

bool IsNoDefault(const std::string& value) { return ToUpper(value) == "NO DEFAULT"; }

}  // namespace kelda
