#pragma once
// The terminal window "Status": the surface `terminalSurface` with its scroll bar
// `scrollBar`, the command line `commandBox` and the invisible default button
// `enterButton`.

#include <QLineEdit>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/SharedState.h"
#include "terminal/Find.h"

class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QMenu;
class QScrollBar;

namespace kelda {

class FindBar;
class HistorySearchBar;
class LiveTail;
class Session;
class TerminalSurface;
class Windows;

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

class TerminalWindow : public QWidget {
  Q_OBJECT

 public:
  // Made hidden in the main window's workspace; it shows once the terminal
  // has loaded.
  explicit TerminalWindow(Windows& windows);
  ~TerminalWindow() override;

  // The window caption, the session's status line, changes many times within
  // one event; the title bar is brought up to date once the event is done.
  void CaptionChanged();
  const std::string& Caption() const;

  // The session's terminal is loaded: the window takes its size and its
  // place, and shows.
  void Loaded();
  // Typing goes to the command line again, after a click elsewhere or a
  // window that closed, so that function keys work at once.
  void FocusCommandLine();
  QMdiSubWindow* SubWindow() const { return subWindow_; }
  // The scroll bar as the terminal has set it.
  void ShowScrollBar(const ScrollBarState& bar);
  // With [Display] FollowWindow the window fills the workspace beside the
  // history window; nothing otherwise.
  bool FollowsWindow() const;
  void FillWorkspace();

  TerminalSurface* terminalSurface = nullptr;
  QScrollBar* scrollBar = nullptr;
  CommandLineBox* commandBox = nullptr;
  QPushButton* enterButton = nullptr;
  FindBar* findBar = nullptr;
  HistorySearchBar* historySearch = nullptr;
  // The newest lines under the lines read back (the full-colour terminal).
  LiveTail* liveTail = nullptr;
  // Splits the window while the player reads back, joins it at the newest
  // line, and keeps the tail up to date.
  void ShowLiveTail();

  // The selected text as the player sees it, lines joined by line ends.
  QString SelectedText() const;
  void CopySelection();
  void OpenFindBar();
  // The surface's context menu: copy, find.
  std::unique_ptr<QMenu> ContextMenu();
  // Forgets the selection and the find match (their lines are gone).
  void ForgetMarks();
  // Whether the find bar's search is still under way, and how long each of
  // its slices may hold the window.
  bool Finding() const { return search_ != nullptr; }
  std::chrono::nanoseconds findSlice = std::chrono::milliseconds(4);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayOut();
  // The surface and its scroll bar in the area they share with the tail.
  void PlaceSurfaces(int top, int areaHeight);
  void FlushCaption();
  bool TerminalKey(QKeyEvent* event);
  void Select(LinePlace place, bool extend);
  // Gives the selected text to the X primary selection, when the settings ask.
  void ShareSelection();
  void ShowMarks();
  void Find(bool older, bool again);
  void GoOnFinding();
  // What the find found is said (with speech on): the line, "Wrapped",
  // "Not found".
  void SpeakFound();
  void Reveal(LinePlace place);
  void ShowContextMenu(QPoint at);
  void OpenHistorySearch();
  void PlaceHistorySearch();
  // Shows the first recalled line from slot `from` on that holds the search text.
  void SearchHistory(int from);
  // Tab: the word before the cursor completed; false when there is none.
  bool CompleteWord();

  Windows& windows_;
  Session& session_;
  QMdiSubWindow* subWindow_ = nullptr;
  QWidget* workspace_ = nullptr;  // the main window's area for child windows
  bool captionFlushPending_ = false;
  bool split_ = false;
  QString typedBeforeSearch_;  // the command line as it was before Ctrl+R
  // The selection runs from its anchor (where the mouse went down) to its caret.
  std::optional<LinePlace> selectionAnchor_;
  LinePlace selectionCaret_;
  std::optional<FoundText> match_;
  // The find bar's search under way, in slices, and which search it is.
  std::unique_ptr<TextSearch> search_;
  std::uint64_t searchNumber_ = 0;
};

// The windows were designed in fifteenths of a pixel: a designed size in
// pixels, rounded to the nearest.
constexpr int DesignedSize(int designed) { return (designed * 2 + 15) / 30; }

}  // namespace kelda
