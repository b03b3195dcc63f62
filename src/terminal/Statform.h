#pragma once
// The terminal window "Status": the surface `statdata` with its scroll bar
// `VScroll1`, the command line `sendtextbox` and the invisible default button
// `HitEnter`.

#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/Scrollback.h"

class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QScrollBar;

namespace kelda {

class Session;

// The command line: keys go to the command-line handler before ordinary
// editing, and Enter never reaches the text.
class CommandLineBox : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
  std::function<bool(int key)> onKey;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

class Statform : public QWidget {
  Q_OBJECT

 public:
  Statform(Session& session, QMdiArea* area);

  // The window caption serves as a status line and changes many times within
  // one event; the title bar is brought up to date once the event is done.
  void SetCaption(std::string_view caption);
  // The caption made of several pieces, without building a text for it.
  void SetCaption(std::initializer_list<std::string_view> pieces);
  const std::string& Caption() const { return caption_; }
  // When set, every caption is also appended here (for tests that follow a
  // sequence of progress texts).
  std::vector<std::string>* captionLog = nullptr;

  // The window's own Load: font and line count from [Display].
  void Load();
  // Typing goes to the command line again, after a click elsewhere or a
  // window that closed, so that function keys work at once.
  void FocusCommandLine();
  QMdiSubWindow* SubWindow() const { return subWindow_; }

  TerminalSurface* statdata = nullptr;
  // What statdata shows, kept by the scrollback's drawing.
  DrawnLines drawnLines;
  QScrollBar* VScroll1 = nullptr;
  CommandLineBox* sendtextbox = nullptr;
  QPushButton* HitEnter = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LayOut();
  void CaptionChanged();
  void FlushCaption();

  Session& session_;
  QMdiSubWindow* subWindow_ = nullptr;
  std::string caption_;
  bool captionFlushPending_ = false;
};

// Sizes are designed in twips; fifteen twips make a pixel here.
constexpr int Twips(int twips) { return (twips * 2 + 15) / 30; }

}  // namespace kelda
