#pragma once
// The command history window: the lines submitted in this run, with buttons
// to run the command line again, change how many lines are kept and append
// the list to history.txt.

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

  QPushButton* ChgHistoryValue = nullptr;
  QListWidget* HistoryBox = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* SaveHistory = nullptr;
  QPushButton* DoHistory = nullptr;

 private:
  void PlaceOnCommandLine(int row);
  void ChangeAmount();
  void AppendToFile();

  Windows& windows_;
  Session& session_;
  QMdiSubWindow* subWindow_ = nullptr;
};

// Loads and shows the window `History` as a child of the main window, beside
// the terminal window.
void LoadHistoryWindow(Windows& windows);

}  // namespace kelda
