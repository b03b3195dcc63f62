#pragma once
// The live tail of the full-colour terminal: while the player reads back,
// the foot of the terminal window keeps showing the newest rows, under a
// marker that says how many lines have come since. The marker is also the
// handle that makes the tail taller or shorter. The tail draws from the
// terminal's model into runs of its own; the terminal itself is untouched.

#include <QWidget>
#include <cstdint>
#include <memory>

#include "terminal/Wrap.h"

class QLabel;

namespace kelda {

class Session;
class SurfaceRuns;
class TerminalModel;
class TerminalSurface;

class LiveTail : public QWidget {
  Q_OBJECT

 public:
  LiveTail(Session& session, TerminalModel& model, QWidget* parent);
  ~LiveTail() override;

  // The player has just scrolled back: lines from now on count as new.
  void Begin();
  // Draws the newest rows and the marker again.
  void Update();
  // The height the tail wants for its rows and marker.
  int WantedHeight() const;
  // Lines stored since Begin.
  std::uint64_t LinesSince() const;

  int rows = 5;  // the rows the tail shows; the marker's drag changes them
  QLabel* marker = nullptr;
  TerminalSurface* surface = nullptr;

 signals:
  // The player dragged the marker: the window lays the tail out again.
  void resized();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Session& session_;
  TerminalModel& model_;
  std::unique_ptr<SurfaceRuns> runs_;
  WrappedLine wrapped_;
  std::uint64_t endAtBegin_ = 0;
  int dragFrom_ = -1;  // the pointer's height when the drag began
  int rowsAtDrag_ = 0;
};

}  // namespace kelda
