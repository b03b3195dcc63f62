/*
 * Lets the player edit the definitions of F1 to F16 and moves them between the settings and one
 * line box per key. The constructor builds the empty boxes and the sub-window, so Load has to
 * follow before the window is shown. Edits live in the boxes alone until Done writes all of them
 * back; Cancel closes the window without writing. windows.functionKeys points to the open editor:
 * the command sets it, and both Forget and the destructor clear it.
 */
#include "ui/dialogs/FunctionKeyDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "session/Session.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "settings/StoredText.h"
#include "ui/Latin1.h"
#include "ui/MainWindow.h"
#include "ui/Windows.h"
#include "ui/dialogs/DialogWindow.h"
#include "ui/dialogs/SettingsTextValidator.h"

namespace kelda {

namespace {

constexpr int kKeysPerColumn = 8;

// The same text is the settings key, the frame's caption and the box's object name, so changing it
// would lose the stored definitions.
std::string KeyName(int number) { return "F" + Decimal(number); }

}  // namespace

FunctionKeyDialog::FunctionKeyDialog(Windows& windows) : DialogWindow(windows, "FunctionKeyDialog") {
  QMdiArea* area = windows.mainWindow->mdiArea;
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(4);
  // Made in key order, so the Tab key runs down the left column, then the right.
  for (int number = 1; number <= kFunctionKeyCount; ++number) {
    QString name = ToQt(KeyName(number));
    auto* frame = new QGroupBox(name, this);
    frame->setObjectName("keyFrame" + QString::number(number));
    auto* box = new QLineEdit(frame);
    box->setObjectName(name);
    box->setAccessibleName(name);  // its frame's caption, which readers do not join to it
    // A box holds no more than kelda.ini keeps, so Done saves what is seen.
    box->setMaxLength(kMaxStoredLength);
    box->setValidator(new SettingsTextValidator(box));
    box->setMinimumWidth(250);
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(6, 2, 6, 6);
    inside->addWidget(box);
    // Fills the left column first: F8 lands in row 7, column 0, F9 in row 0, column 1, and F16 in
    // row 7, column 1.
    grid->addWidget(frame, (number - 1) % kKeysPerColumn, (number - 1) / kKeysPerColumn);
    // The arrays count from 0, while KeyFrame and F take the key's own number from 1.
    frames_[number - 1] = frame;
    keys_[number - 1] = box;
  }

  doneButton = new QPushButton("&Done", this);
  doneButton->setObjectName("doneButton");
  cancelButton = new QPushButton("&Cancel", this);
  cancelButton->setObjectName("cancelButton");
  UseKeys(doneButton, cancelButton);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(doneButton);
  buttons->addStretch(1);
  buttons->addWidget(cancelButton);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 10);
  layout->setSpacing(10);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(doneButton, &QPushButton::clicked, this, [this] { DoneFuncsClick(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { subWindow_->close(); });

  // A fixed border with a title and no buttons of its own: Done or Cancel
  // closes it.
  MakeSubWindow(area, "Define Function Keys", false);
  // Comes last because the size hint depends on the finished layout.
  subWindow_->setFixedSize(subWindow_->sizeHint());
}

FunctionKeyDialog::~FunctionKeyDialog() {
  // The comparison keeps the pointer to a newer editor when this one is destroyed late.
  if (windows_.functionKeys == this) windows_.functionKeys = nullptr;
}

void FunctionKeyDialog::Load() {
  Desktop& desktop = session_.desktop;
  desktop.SetMousePointer(MousePointer::Hourglass);
  for (int number = 1; number <= kFunctionKeyCount; ++number) {
    F(number)->setText(ToQt(ReadSetting(session_.settings, section::kFunctionKeys, KeyName(number))));
  }
  desktop.SetMousePointer(MousePointer::Default);
}

void FunctionKeyDialog::DoneFuncsClick() {
  Desktop& desktop = session_.desktop;
  desktop.SetMousePointer(MousePointer::Hourglass);
  for (int number = 1; number <= kFunctionKeyCount; ++number) {
    // Each key is written, changed or not, so a box the player emptied replaces its old definition
    // too.
    WriteSetting(session_.settings, section::kFunctionKeys, KeyName(number), StoredForm(FromQt(F(number)->text())));
  }
  desktop.SetMousePointer(MousePointer::Default);
  subWindow_->close();
}

void FunctionKeyDialog::Forget() {
  // Once this is cleared, the command builds a new editor instead of activating this one. The
  // destructor's second check then does nothing.
  if (windows_.functionKeys == this) windows_.functionKeys = nullptr;
}

void EditFunctionKeysCommand(Windows& windows) {
  if (windows.functionKeys != nullptr) {
    // Load is not run again here, since it would overwrite edits that are not yet saved.
    windows.mainWindow->mdiArea->setActiveSubWindow(windows.functionKeys->SubWindow());
    return;
  }
  windows.functionKeys = new FunctionKeyDialog(windows);
  windows.functionKeys->Load();
  ShowInWorkspace(windows, windows.functionKeys->SubWindow());
  // The player can type F1's new definition at once.
  windows.functionKeys->F(1)->setFocus();
  windows.functionKeys->F(1)->selectAll();
}

}  // namespace kelda
