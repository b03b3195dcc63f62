/*
 * Keeps socket messages in the order posted and wakes the reading through a zero-interval single
 * shot, due once the events already waiting are handled.
 */
#include "net/ReceiveTimers.h"


namespace kelda {

ReceiveTimers::ReceiveTimers() {
  ReadNow.setSingleShot(true);
  ReadNow.setInterval(0);
  ReceiveAfterSend.setSingleShot(true);
  ReceiveAfterSend.setInterval(0);
  PromptWait.setSingleShot(true);
  UnmarkedPromptWait.setSingleShot(true);
}

void ReceiveTimers::PostNotification(int message) {
  pending_.push_back(message);
  // Messages posted while a shot is due share it, and wait in the queue.
  if (!ReadNow.isActive()) ReadNow.start();
}

bool ReceiveTimers::TakeNotification(int* message) {
  if (pending_.empty()) return false;
  *message = pending_.front();
  pending_.pop_front();
  return true;
}

void ReceiveTimers::Stop() {
  Reader.stop();
  ReadNow.stop();
  ReceiveAfterSend.stop();
  PromptWait.stop();
  pending_.clear();
}

}  // namespace kelda
