#include "ui/dialogs/HistoryWindow.h"

#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "session/Session.h"
#include "command/CommandLine.h"
#include "platform/RegularFiles.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "terminal/TerminalOptions.h"
#include "ui/Latin1.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"
#include "ui/Windows.h"
#include "ui/dialogs/DialogWindow.h"

namespace kelda {

namespace {

constexpr const char* kHistoryFile = "history.txt";
constexpr int kMaxHistoryLimit = 1000;
const QSize kDesignedSize(DesignedSize(4500), DesignedSize(6375));

// Each command sent becomes the list's current entry, and Qt's list view
// tells assistive technology that its current entry has the focus even
// while the command line has it: a screen reader then reads the list and
// takes the keys typed next for the list's (a password letter by letter).
// Only a list that has the focus says so.
class HistoryList : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    if (hasFocus()) {
      QListWidget::currentChanged(current, previous);
    } else {
      QAbstractItemView::currentChanged(current, previous);
    }
  }
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override {
    if (hasFocus()) {
      QListWidget::selectionChanged(selected, deselected);
    } else {
      QAbstractItemView::selectionChanged(selected, deselected);
    }
  }
};

}  // namespace

History::History(Windows& windows) : QWidget(nullptr), windows_(windows), session_(windows.session) {
  QMdiArea* area = windows.mainWindow->mdiArea;
  setObjectName("History");
  UsePanelLook(this, session_);

  changeLimitButton = new QPushButton("&Change amount of History", this);
  changeLimitButton->setObjectName("changeLimitButton");
  historyList = new HistoryList(this);
  historyList->setObjectName("historyList");
  historyList->setAccessibleName("Command history");
  historyList->setSelectionMode(QAbstractItemView::SingleSelection);
  hintLabel = new QLabel("Double-Click on a line to place it on the command line", this);
  hintLabel->setObjectName("hintLabel");
  hintLabel->setAlignment(Qt::AlignCenter);
  hintLabel->setWordWrap(true);
  hintLabel->setFrameShape(QFrame::Box);
  saveButton = new QPushButton("&Append History to History.txt", this);
  saveButton->setObjectName("saveButton");
  sendButton = new QPushButton("&Do the Command", this);
  sendButton->setObjectName("sendButton");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);
  layout->addWidget(changeLimitButton);
  layout->addWidget(historyList, 1);
  layout->addWidget(hintLabel);
  layout->addWidget(saveButton);
  layout->addWidget(sendButton);

  connect(historyList, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { PlaceOnCommandLine(historyList->row(item)); });
  connect(sendButton, &QPushButton::clicked, this, [this] { SubmitCommandLine(session_); });
  connect(changeLimitButton, &QPushButton::clicked, this, [this] { ChangeAmount(); });
  connect(saveButton, &QPushButton::clicked, this, [this] { AppendToFile(); });

  // A fixed border with a title and no buttons of its own.
  subWindow_ = area->addSubWindow(this, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  subWindow_->setObjectName("HistoryWindow");
  subWindow_->setWindowTitle("Command History");
  subWindow_->setFixedSize(kDesignedSize);
}

void History::Append(const std::string& line, int limit) {
  if (historyList->count() > limit) delete historyList->takeItem(0);
  // Shown in the coding it went out in; history.txt gets the bytes as sent.
  auto* item = new QListWidgetItem(windows_.FromGameBytes(line));
  item->setData(Qt::UserRole, QByteArray::fromStdString(line));
  historyList->addItem(item);
  historyList->setCurrentRow(historyList->count() - 1);
  historyList->scrollToBottom();
}

void History::PlaceOnCommandLine(int row) {
  if (row < 0) return;
  windows_.terminalWindow->commandBox->setText(historyList->item(row)->text());
}

// Changes the limit for the running session only and leaves the list as it is; entries are dropped
// later, in Append.
void History::ChangeAmount() {
  SharedState& state = session_.state;
  const std::string answer = session_.desktop.InputBox(
      "Enter the new number of lines to be saved as history. Current history is set to " +
          Decimal(state.commandLine.historyLimit) + ". Maximum is " + Decimal(kMaxHistoryLimit) + ".",
      "Change History Value", DecimalWithSign(state.commandLine.historyLimit), false);
  const double amount = LeadingNumber(answer);
  // The negated range test also refuses a value that is not a number, and it comes before the
  // narrowing cast so that only 1 to 1000 gets there.
  if (!(amount >= 1.0 && amount <= kMaxHistoryLimit)) {
    session_.desktop.MessageBox("You're being silly.", state.appTitle, MessageButtons::Ok,
                                MessageIcon::None);
    return;
  }
  state.commandLine.historyLimit = static_cast<std::int16_t>(RoundHalfEven(amount));
}

void History::AppendToFile() {
  const int count = historyList->count();
  if (count == 0) return;
  Desktop& desktop = session_.desktop;
  desktop.SetMousePointer(MousePointer::Hourglass);
  std::string lines;
  for (int row = 0; row < count; ++row) {
    historyList->setCurrentRow(row);
    lines += historyList->item(row)->data(Qt::UserRole).toByteArray().toStdString();
    lines += "\r\n";
  }
  // A FIFO of that name would hold the window until someone reads it.
  const int error = WriteRegularFile(kHistoryFile, {lines}, WriteMode::Append, session_.settings.iniPath);
  desktop.SetMousePointer(MousePointer::Default);
  if (error != 0) {
    desktop.MessageBox("The history was not saved: " + std::string(kHistoryFile) +
                           " could not be written (" + FileErrorText(error) + ").",
                       session_.state.appTitle, MessageButtons::Ok, MessageIcon::None);
    return;
  }
  desktop.MessageBox(Decimal(count) + " Lines written to file " + kHistoryFile,
                     session_.state.appTitle, MessageButtons::Ok, MessageIcon::None);
}

int History::StandAtRight(QSize area) {
  gaveWay_ = false;
  if (!wanted_) {
    subWindow_->hide();
    return 0;
  }
  if (subWindow_->isMinimized() || subWindow_->isMaximized()) return 0;
  // The terminal comes first: on a small window its columns matter more
  // than the list.
  const QSize least = subWindow_->minimumSizeHint();
  const int width = std::min(kDesignedSize.width(), area.width() / 4);
  if (width < least.width() || area.height() < least.height()) {
    gaveWay_ = true;
    subWindow_->hide();
    return 0;
  }
  subWindow_->setFixedSize(width, area.height());
  subWindow_->move(area.width() - width, 0);
  subWindow_->show();
  return width;
}

namespace {

// The window shows where there is room for it, and the menu's check mark
// says the player's choice.
void ShowChoice(Windows& windows) {
  History* window = windows.history;
  windows.mainWindow->historyAction->setChecked(window->Wanted());
  window->SubWindow()->setVisible(window->Wanted());
  // A terminal that fills the workspace takes what is left, or all of it.
  if (windows.terminalWindow != nullptr) windows.terminalWindow->FillWorkspace();
}

}  // namespace

void LoadHistoryWindow(Windows& windows) {
  auto* window = new History(windows);
  windows.history = window;
  window->wanted_ = ReadTruth(ReadSetting(windows.session.settings, key::kShowHistory), true);
  // Beside the terminal window, at the same height, so neither hides the other.
  int left = 0;
  if (windows.terminalWindow != nullptr) left = windows.terminalWindow->SubWindow()->frameGeometry().right() + 1;
  window->SubWindow()->move(left, 0);
  ShowChoice(windows);
}

void ShowHistoryWindow(Windows& windows, bool shown) {
  History* window = windows.history;
  if (window == nullptr) return;
  window->wanted_ = shown;
  WriteSetting(windows.session.settings, key::kShowHistory.key, shown ? "1" : "0");
  ShowChoice(windows);
  if (!shown) BackToCommandLine(windows);
}

}  // namespace kelda
