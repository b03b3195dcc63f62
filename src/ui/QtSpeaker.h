#pragma once
// The program's voice: Qt's speech module, which speaks through the
// desktop's speech service (speech-dispatcher, the one Orca uses). The
// engine is made the first time something is to be said, so a player who
// never hears anything never starts the service.

#include <QObject>
#include <QString>

#include "speech/Speaker.h"

class QTextToSpeech;
class QTimer;

namespace kelda {

class Session;

class QtSpeaker : public QObject, public Speaker {
  Q_OBJECT

 public:
  QtSpeaker(Session& session, QObject* parent);

  void Say(const QString& text) override;
  void Stop() override;
  // The desktop's accessibility is on: a screen reader such as Orca
  // switches it on when it starts.
  bool ScreenReaderRunning() override;

 private:
  bool Ready();
  void StateChanged(int state);
  void Unavailable();
  // The utterance under way is over, spoken or not.
  void Done();

  Session& session_;
  QTextToSpeech* engine_ = nullptr;
  QTimer* beginWait_ = nullptr;
  bool told_ = false;  // the player was told speech is not available
  // What was said is under way, and the engine has said it began.
  bool saying_ = false;
  bool begun_ = false;
};

}  // namespace kelda
