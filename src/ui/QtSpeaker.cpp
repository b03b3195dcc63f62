#include "ui/QtSpeaker.h"

#include <QAccessible>
#include <QTextToSpeech>

#include "screen/Scrollback.h"
#include "session/Session.h"
#include "speech/Speech.h"

namespace kelda {

QtSpeaker::QtSpeaker(Session& session, QObject* parent) : QObject(parent), session_(session) {}

bool QtSpeaker::ScreenReaderRunning() { return QAccessible::isActive(); }

bool QtSpeaker::Ready() {
  if (unavailable_) return false;
  if (engine_ == nullptr) {
    engine_ = new QTextToSpeech(QStringLiteral("speechd"), this);
    connect(engine_, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) { StateChanged(state); });
  }
  if (engine_->state() != QTextToSpeech::Error) return true;
  Unavailable();
  return false;
}

void QtSpeaker::Unavailable() {
  unavailable_ = true;
  // Said once, and never spoken: there is no voice to speak it.
  PrintToScreen(session_,
                "Speech is not available: the desktop's speech service (speech-dispatcher) could not be reached.",
                kKeldaError);
}

void QtSpeaker::Say(const QString& text) {
  if (!Ready()) {
    // Nothing can be said: what waits goes by at once rather than for ever.
    session_.speech->narrator.Finished();
    return;
  }
  saying_ = true;
  begun_ = false;
  engine_->say(text);
}

void QtSpeaker::Stop() {
  saying_ = false;
  if (engine_ != nullptr && !unavailable_) engine_->stop();
}

void QtSpeaker::StateChanged(int state) {
  // The engine tells from the speech service's thread, after the fact: the
  // end of an utterance stopped before this one began is not this one's.
  if (state == QTextToSpeech::Speaking) {
    begun_ = saying_;
    return;
  }
  if (state == QTextToSpeech::Error) {
    if (!unavailable_) Unavailable();
  } else if (state != QTextToSpeech::Ready || !begun_) {
    return;
  }
  if (!saying_) return;
  saying_ = false;
  begun_ = false;
  session_.speech->narrator.Finished();
}

}  // namespace kelda
