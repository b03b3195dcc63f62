/*
 * Copies the desktop keys from the settings into the session's state, and sets up a repeating
 * timer that checks the trigger file when its key is on.
 */
#include "flow/DesktopManners.h"

#include "session/Session.h"
#include "platform/TextRules.h"
#include "settings/SettingsKeys.h"
#include "terminal/TerminalOptions.h"

namespace kelda {

namespace {

constexpr int kTriggerFileLookMs = 1000;

bool On(Session& session, const KeyWithDefault& key) { return ReadTruth(ReadSetting(session.settings, key), false); }

}  // namespace

void LoadDesktopManners(Session& session) {
  DesktopState& desktop = session.state.desktop;
  desktop.captionsInWords = EqualsNoCase(Trim(ReadSetting(session.settings, key::kCaptions)), "Words");
  const std::string title = Trim(ReadSetting(session.settings, key::kBoxTitle));
  desktop.titleFromSettings = !title.empty();
  // An empty or blank title leaves appTitle as it was.
  if (desktop.titleFromSettings) session.state.appTitle = title;
  desktop.primarySelection = On(session, key::kPrimarySelection);
  desktop.helpWindow = On(session, key::kHelpWindow);
  desktop.watchTriggerFile = On(session, key::kWatchTriggerFile);
  // The session owns the watch, which holds a reference back to it.
  if (desktop.watchTriggerFile) session.triggerFileWatch = std::make_unique<TriggerFileWatch>(session);
}

TriggerFileWatch::TriggerFileWatch(Session& session) : session_(session) {
  timer_.setInterval(kTriggerFileLookMs);
  // The lambda holds this object's address; the timer is a member, so its ticks end with the
  // object.
  QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
  timer_.start();
}

}  // namespace kelda
