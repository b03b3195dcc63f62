#pragma once
// The command history window: the lines submitted in this run, with buttons
// to run the command line again, change how many lines are kept and append
// the list to history.txt.

#include <QSize>
#include <QWidget>
#include <string>

class QLabel;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;

namespace kelda {

class Session;
class Windows;

class History : public QWidget {
  Q_OBJECT

 public:
  explicit History(Windows& windows);

  // Adds a submitted line as the last entry and selects it, first dropping
  // the oldest entry when more than `limit` are held (so the list settles at
  // limit + 1, and lowering the limit never shortens it by more than one).
  void Append(const std::string& line, int limit);

  QMdiSubWindow* SubWindow() const { return subWindow_; }

  // Whether the player has the window shown (Window > Command History,
  // kept in [Display] ShowHistory).
  bool Wanted() const { return wanted_; }
  // Whether it last gave way to the terminal, the workspace being too small
  // for both.
  bool GaveWay() const { return gaveWay_; }
  // For a terminal that fills the workspace: stands at the right of the
  // workspace `area`, its whole height, a quarter of its width at most; or,
  // where that leaves it too small for its buttons, gives way and hides.
  // The width it takes.
  int StandAtRight(QSize area);

  QPushButton* changeLimitButton = nullptr;
  QListWidget* historyList = nullptr;
  QLabel* hintLabel = nullptr;
  QPushButton* saveButton = nullptr;
  QPushButton* sendButton = nullptr;

 private:
  void PlaceOnCommandLine(int row);
  void ChangeAmount();
  void AppendToFile();

  Windows& windows_;
  Session& session_;
  QMdiSubWindow* subWindow_ = nullptr;
  bool wanted_ = true;
  bool gaveWay_ = false;

  friend void LoadHistoryWindow(Windows& windows);
  friend void ShowHistoryWindow(Windows& windows, bool shown);
};

// Loads the window `History` as a child of the main window, beside the
// terminal window, and shows it unless the player hid it.
void LoadHistoryWindow(Windows& windows);

// Window > Command History: shows or hides the window and keeps the choice.
void ShowHistoryWindow(Windows& windows, bool shown);

}  // namespace kelda
