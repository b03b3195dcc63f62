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
#include "ui/MDIForm1.h"
#include "ui/Statform.h"
#include "ui/Windows.h"
#include "ui/dialogs/DialogWindow.h"

namespace kelda {

namespace {

constexpr const char* kHistoryFile = "history.txt";
constexpr int kMaxHistoryLimit = 1000;
const QSize kDesignedSize(Twips(4500), Twips(6375));

}  // namespace

History::History(Windows& windows) : QWidget(nullptr), windows_(windows), session_(windows.session) {
  QMdiArea* area = windows.mdiForm1->mdiArea;
  setObjectName("History");
  UsePanelLook(this, session_);

  ChgHistoryValue = new QPushButton("&Change amount of History", this);
  ChgHistoryValue->setObjectName("ChgHistoryValue");
  HistoryBox = new QListWidget(this);
  HistoryBox->setObjectName("HistoryBox");
  HistoryBox->setAccessibleName("Command history");
  HistoryBox->setSelectionMode(QAbstractItemView::SingleSelection);
  Label1 = new QLabel("Double-Click on a line to place it on the command line", this);
  Label1->setObjectName("Label1");
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setWordWrap(true);
  Label1->setFrameShape(QFrame::Box);
  SaveHistory = new QPushButton("&Append History to History.txt", this);
  SaveHistory->setObjectName("SaveHistory");
  DoHistory = new QPushButton("&Do the Command", this);
  DoHistory->setObjectName("DoHistory");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);
  layout->addWidget(ChgHistoryValue);
  layout->addWidget(HistoryBox, 1);
  layout->addWidget(Label1);
  layout->addWidget(SaveHistory);
  layout->addWidget(DoHistory);

  connect(HistoryBox, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { PlaceOnCommandLine(HistoryBox->row(item)); });
  connect(DoHistory, &QPushButton::clicked, this, [this] { SubmitCommandLine(session_); });
  connect(ChgHistoryValue, &QPushButton::clicked, this, [this] { ChangeAmount(); });
  connect(SaveHistory, &QPushButton::clicked, this, [this] { AppendToFile(); });

  // A fixed border with a title and no buttons of its own.
  subWindow_ = area->addSubWindow(this, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  subWindow_->setObjectName("HistoryWindow");
  subWindow_->setWindowTitle("Command History");
  subWindow_->setFixedSize(kDesignedSize);
}

void History::Append(const std::string& line, int limit) {
  if (HistoryBox->count() > limit) delete HistoryBox->takeItem(0);
  // Shown in the coding it went out in; history.txt gets the bytes as sent.
  auto* item = new QListWidgetItem(windows_.FromGameBytes(line));
  item->setData(Qt::UserRole, QByteArray::fromStdString(line));
  HistoryBox->addItem(item);
  HistoryBox->setCurrentRow(HistoryBox->count() - 1);
  HistoryBox->scrollToBottom();
}

void History::PlaceOnCommandLine(int row) {
  if (row < 0) return;
  windows_.statform->sendtextbox->setText(HistoryBox->item(row)->text());
}

void History::ChangeAmount() {
  SharedState& state = session_.state;
  const std::string answer = session_.desktop.InputBox(
      "Enter the new number of lines to be saved as history. Current history is set to " +
          Decimal(state.commandLine.historyLimit) + ". Maximum is " + Decimal(kMaxHistoryLimit) + ".",
      "Change History Value", DecimalWithSign(state.commandLine.historyLimit), false);
  const double amount = LeadingNumber(answer);
  if (!(amount >= 1.0 && amount <= kMaxHistoryLimit)) {
    session_.desktop.MessageBox("You're being silly.", state.appTitle, MessageButtons::Ok,
                                MessageIcon::None);
    return;
  }
  state.commandLine.historyLimit = static_cast<std::int16_t>(RoundHalfEven(amount));
}

void History::AppendToFile() {
  const int count = HistoryBox->count();
  if (count == 0) return;
  Desktop& desktop = session_.desktop;
  desktop.SetMousePointer(MousePointer::Hourglass);
  std::string lines;
  for (int row = 0; row < count; ++row) {
    HistoryBox->setCurrentRow(row);
    lines += HistoryBox->item(row)->data(Qt::UserRole).toByteArray().toStdString();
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
  windows.mdiForm1->mnuHistory->setChecked(window->Wanted());
  window->SubWindow()->setVisible(window->Wanted());
  // A terminal that fills the workspace takes what is left, or all of it.
  if (windows.statform != nullptr) windows.statform->FillWorkspace();
}

}  // namespace

void LoadHistoryWindow(Windows& windows) {
  auto* window = new History(windows);
  windows.history = window;
  window->wanted_ = ReadTruth(ReadSetting(windows.session.settings, key::kShowHistory), true);
  // Beside the terminal window, at the same height, so neither hides the other.
  int left = 0;
  if (windows.statform != nullptr) left = windows.statform->SubWindow()->frameGeometry().right() + 1;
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
