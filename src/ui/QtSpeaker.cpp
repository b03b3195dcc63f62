#include "ui/QtSpeaker.h"

#include <QAccessible>
#include <QTextToSpeech>
#include <QTimer>

#include "screen/Scrollback.h"
#include "session/Session.h"
#include "speech/Speech.h"

namespace kelda {

namespace {

// A speech service that never begins to speak is as good as none.
constexpr int kBeginWithinMs = 5000;

}  // namespace

QtSpeaker::QtSpeaker(Session& session, QObject* parent) : QObject(parent), session_(session) {
  beginWait_ = new QTimer(this);
  beginWait_->setSingleShot(true);
  beginWait_->setInterval(kBeginWithinMs);
  connect(beginWait_, &QTimer::timeout, this, [this] {
    if (!saying_ || begun_) return;
    Unavailable();
    Done();
  });
}

bool QtSpeaker::ScreenReaderRunning() { return QAccessible::isActive(); }

bool QtSpeaker::Ready() {
  if (engine_ != nullptr) return true;
  if (QTextToSpeech::availableEngines().isEmpty()) {
    Unavailable();
    return false;
  }
  // The service's engine may say it found no voice for the locale and
  // still speak with the one it has: only not speaking counts as failing.
  engine_ = new QTextToSpeech(QStringLiteral("speechd"), this);
  connect(engine_, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) { StateChanged(state); });
  return true;
}

void QtSpeaker::Unavailable() {
  if (told_) return;
  told_ = true;
  // Shown once; there may be no voice to speak it.
  PrintToScreen(session_,
                "Speech is not available: the desktop's speech service (speech-dispatcher, with Qt's speechd "
                "plugin) did not speak.",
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
  beginWait_->start();
  engine_->say(text);
}

void QtSpeaker::Stop() {
  saying_ = false;
  beginWait_->stop();
  if (engine_ != nullptr) engine_->stop();
}

void QtSpeaker::Done() {
  saying_ = false;
  begun_ = false;
  beginWait_->stop();
  session_.speech->narrator.Finished();
}

void QtSpeaker::StateChanged(int state) {
  // The engine tells from the speech service's thread, after the fact: the
  // end of an utterance stopped before this one began is not this one's.
  if (state == QTextToSpeech::Speaking) {
    begun_ = saying_;
    if (begun_) beginWait_->stop();
    return;
  }
  if (!saying_) return;
  if (state == QTextToSpeech::Error || (state == QTextToSpeech::Ready && begun_)) Done();
}

}  // namespace kelda
