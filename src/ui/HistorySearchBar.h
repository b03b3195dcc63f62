#pragma once
// The history search over the foot of the terminal (Ctrl+R in the command
// line): as the player types, the newest recalled line holding the text
// stands on the command line. Ctrl+R again looks further back, Enter sends
// the line found, Escape puts back what was typed, and any other way out
// (an arrow key, a click) leaves the line found to edit.

#include <QFrame>

class QLabel;
class QLineEdit;

namespace kelda {

class HistorySearchBar : public QFrame {
  Q_OBJECT

 public:
  explicit HistorySearchBar(QWidget* parent);

  void Open();
  // Found or not, for the player.
  void SetFound(bool found);

  QLineEdit* searchText = nullptr;
  QLabel* status = nullptr;

 signals:
  // The text changed: look from the newest line; or look further back.
  void changed();
  void older();
  void accepted();   // Enter
  void cancelled();  // Escape
  void left();       // the bar closed any other way

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kelda
