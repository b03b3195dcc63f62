#pragma once
// The voice the program speaks with: the windows give it the desktop's
// speech service, tests a fake that writes down what it was asked to say.

#include <QString>

namespace kelda {

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Starts speaking `text`; nothing else is being spoken when it is called.
  // When the text has been spoken the speaker tells its narrator
  // (Narrator::Finished).
  virtual void Say(const QString& text) = 0;
  // Stops what is being spoken at once.
  virtual void Stop() = 0;
  // A screen reader listens on the desktop's accessibility bus, which is
  // what Speech=Auto waits for.
  virtual bool ScreenReaderRunning() = 0;
};

}  // namespace kelda
