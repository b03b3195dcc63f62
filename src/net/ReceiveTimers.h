#pragma once
// The receive path's timers and the socket's notifications that wait for
// them. They belong to the session, not to a window: the receive path runs
// the same with no window at all. What each timer starts is wired in
// flow/Wiring.

#include <QObject>
#include <QTimer>
#include <deque>

namespace kelda {

class ReceiveTimers : public QObject {
 public:
  ReceiveTimers();

  // The poll: idle until a connection starts it.
  QTimer Reader;
  // A Reader tick as soon as the events are done.
  QTimer ReadNow;
  // The receive made after a command is sent, once the command's run is
  // over: one for all the commands a run sends.
  QTimer ReceiveAfterSend;
  // Started whenever the game stops in the middle of a line; when it runs
  // out, the unfinished line is shown.
  QTimer PromptWait;
  // Started with PromptWait, for longer; when it runs out, a game that never
  // marks its prompts has ended one, and the unfinished line is handed on.
  QTimer UnmarkedPromptWait;

  // The sockets layer posts here and the Reader tick takes one message off
  // per tick. A notification also starts a tick at once, so that game text
  // never waits for the next poll.
  void PostNotification(int message);
  bool TakeNotification(int* message);

  // The connection has ended: no tick is due and no notification waits.
  void Stop();

 private:
  std::deque<int> pending_;
};

}  // namespace kelda
