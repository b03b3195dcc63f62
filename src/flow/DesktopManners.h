#pragma once
// How the program behaves on today's desktops, switched on by keys an older
// kelda.ini lacks: captions in words, message boxes with the program's
// name, the X primary selection, help in a window of the program, and a
// trigger file read again when it changes.

#include <QTimer>

#include "automation/Triggers.h"

namespace kelda {

class Session;

// Reads the keys into state.desktop, the box title into appTitle, and starts
// watching trigger.txt when asked to.
void LoadDesktopManners(Session& session);

// Looks at trigger.txt once a second and reads it again when it changed.
class TriggerFileWatch {
 public:
  explicit TriggerFileWatch(Session& session);
  void Check() { ReadTriggersIfChanged(session_); }

 private:
  Session& session_;
  QTimer timer_;
};

}  // namespace kelda
