#pragma once
// The find bar over the terminal (Ctrl+F): a text to look for in the
// scrollback, the previous and next match, case-insensitive unless asked.
// Enter looks further back, Shift+Enter forward, Escape closes the bar.

#include <QFrame>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelda {

class FindBar : public QFrame {
  Q_OBJECT

 public:
  explicit FindBar(QWidget* parent);

  // Shows the bar with its text selected, ready for typing.
  void Open();
  void Close();
  std::string Text() const;  // as UTF-8
  bool MatchCase() const;
  // What the last search found, for the player.
  void SetStatus(const QString& status);

  QLineEdit* findText = nullptr;
  QPushButton* findPrevious = nullptr;
  QPushButton* findNext = nullptr;
  QCheckBox* matchCase = nullptr;
  QLabel* status = nullptr;
  QPushButton* closeButton = nullptr;

 signals:
  // Look for the text: towards older lines (previous) or newer ones.
  void find(bool older);
  // The text changed: look again from the newest line.
  void changed();
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kelda
