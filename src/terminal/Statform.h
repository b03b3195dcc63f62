#pragma once
// The terminal window "Status": the surface `statdata` with its scroll bar
// `VScroll1`, the command line `sendtextbox` and the invisible default button
// `HitEnter`.

#include <QLineEdit>
#include <QWidget>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextEncoding.h"
#include "terminal/Find.h"
#include "terminal/Scrollback.h"
#include "terminal/TerminalOptions.h"

class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QMenu;
class QScrollBar;

namespace kelda {

class FindBar;
class Session;
class TerminalView;

// The command line: keys go to the command-line handler before ordinary
// editing, and Enter never reaches the text.
class CommandLineBox : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
  std::function<bool(QKeyEvent* event)> onKey;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

class Statform : public QWidget {
  Q_OBJECT

 public:
  Statform(Session& session, QMdiArea* area);
  ~Statform() override;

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
  // The slot showing the game's line still waiting for its end; 0 for none.
  int waitingSlot = 0;
  QScrollBar* VScroll1 = nullptr;
  CommandLineBox* sendtextbox = nullptr;
  QPushButton* HitEnter = nullptr;
  FindBar* findBar = nullptr;

  // The [Display] keys of the terminal for today's games, as loaded.
  TerminalOptions options;
  // The full-colour terminal; none while the terminal is the classic one.
  std::unique_ptr<TerminalView> view;
  // Which coding the game writes in, so that typed text goes out in it.
  GameEncoding gameEncoding;

  // The text the per-line stages work on: with full colour, what the player
  // sees of the line (its escape sequences left out); otherwise the line.
  const std::string& SeenText(const std::string& line, std::string& scratch) const;

  // Scrolling as the keys do it: a screen back or forward, the newest line.
  void PageBack();
  void PageForward();
  void ScrollToNewest();
  // The selected text as the player sees it, lines joined by line ends.
  QString SelectedText() const;
  void CopySelection();
  void OpenFindBar();
  // The surface's context menu: copy, find.
  std::unique_ptr<QMenu> ContextMenu();
  // Forgets the selection and the find match (their lines are gone).
  void ForgetMarks();
  // The terminal's lines, as the player sees them, for finding and copying.
  SearchedLines ShownLines() const;
  FindOptions ShownAs() const;
  // The size of the surface, the font, the line count or ANSI handling
  // changed: the full-colour terminal fits itself to them again.
  void Fit();
  // Whether the find bar's search is still under way, and how long each of
  // its slices may hold the window.
  bool Finding() const { return search_ != nullptr; }
  std::chrono::nanoseconds findSlice = std::chrono::milliseconds(4);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayOut();
  void FillWorkspace();
  void CaptionChanged();
  void FlushCaption();
  bool TerminalKey(QKeyEvent* event);
  void Select(LinePlace place, bool extend);
  void ShowMarks();
  void Find(bool older, bool again);
  void GoOnFinding();
  void Reveal(LinePlace place);
  void ShowContextMenu(QPoint at);

  Session& session_;
  QMdiSubWindow* subWindow_ = nullptr;
  QWidget* workspace_ = nullptr;  // the main window's area for child windows
  std::string caption_;
  bool captionFlushPending_ = false;
  // The selection runs from its anchor (where the mouse went down) to its caret.
  std::optional<LinePlace> selectionAnchor_;
  LinePlace selectionCaret_;
  std::optional<FoundText> match_;
  // The find bar's search under way, in slices, and which search it is.
  std::unique_ptr<TextSearch> search_;
  std::uint64_t searchNumber_ = 0;
};

// Sizes are designed in twips; fifteen twips make a pixel here.
constexpr int Twips(int twips) { return (twips * 2 + 15) / 30; }

}  // namespace kelda
