/*
 * Socket notifications wait here in the order they were posted, and a zero-length one-shot timer
 * runs a Reader tick for them once the event loop is free, beside the regular poll.
 */
#include "net/ReceiveTimers.h"

#include "net/Receive.h"

namespace kelda {

ReceiveTimers::ReceiveTimers(Session& session) {
  ReadNow.setSingleShot(true);
  ReadNow.setInterval(0);
  PromptWait.setSingleShot(true);
  UnmarkedPromptWait.setSingleShot(true);
  // The lambdas hold the session by reference, so it must outlive these timers.
  connect(&Reader, &QTimer::timeout, this, [&session] { ReaderTick(session); });
  connect(&ReadNow, &QTimer::timeout, this, [&session] { ReaderTick(session); });
  connect(&PromptWait, &QTimer::timeout, this, [&session] { PromptQuiet(session); });
  connect(&UnmarkedPromptWait, &QTimer::timeout, this, [&session] { UnmarkedPromptQuiet(session); });
}

void ReceiveTimers::PostNotification(int message) {
  pending_.push_back(message);
  if (!ReadNow.isActive()) ReadNow.start();
}

bool ReceiveTimers::TakeNotification(int* message) {
  // With nothing waiting, `*message` is left untouched.
  if (pending_.empty()) return false;
  *message = pending_.front();
  pending_.pop_front();
  return true;
}

void ReceiveTimers::Stop() {
  Reader.stop();
  ReadNow.stop();
  PromptWait.stop();
  pending_.clear();
}

}  // namespace kelda
