/*
 * Shows the saved worlds in a list and lets the player connect to, add, edit or delete them. The
 * list holds only names: each action takes the chosen name from its item, and the details and the
 * editor look that name up in worlds read anew from the settings. Load rebuilds the list after an
 * editor saves or a world is deleted, and a change of row refreshes the details. One window is
 * open at a time, through windows.worlds, which the window itself clears when it goes.
 */
#include "ui/dialogs/WorldsWindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "flow/Worlds.h"
#include "net/Connect.h"
#include "platform/Desktop.h"
#include "session/Session.h"
#include "settings/Worlds.h"
#include "ui/MainWindow.h"
#include "ui/Windows.h"
#include "ui/dialogs/WorldEditor.h"

namespace kelda {

namespace {

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

// What the list says of a world beside its name, for the eye and the ear.
QString Details(const World& world) {
  // The text grows in three parts: address, login, password. A Command login for Ann with the
  // command "connect" reads as the address, then ", Ann with connect", and the password's part
  // follows only if one is needed.
  QString text = FromUtf8(world.address);
  switch (world.login) {
    case LoginKind::None: text += ", logged in by hand"; break;
    case LoginKind::Prompts: text += ", " + FromUtf8(world.character) + " at the game's prompts"; break;
    case LoginKind::Command:
      text += ", " + FromUtf8(world.character) + " with " + FromUtf8(world.loginCommand);
      break;
  }
  if (NeedsPassword(world)) {
    text += world.keepPassword ? "; the keyring keeps the password" : "; the password is asked at each connect";
  }
  return text;
}

}  // namespace

WorldsWindow::WorldsWindow(Windows& windows) : DialogWindow(windows, "WorldsWindow") {
  auto* label = new QLabel("&Worlds:", this);
  worldList = new QListWidget(this);
  worldList->setObjectName("worldList");
  worldList->setAccessibleName("Worlds");
  worldList->setMinimumSize(300, 180);
  label->setBuddy(worldList);
  // The filter sees the list's keys before the list does, which is how eventFilter catches Delete.
  worldList->installEventFilter(this);
  detailsLabel = new QLabel(this);
  detailsLabel->setObjectName("detailsLabel");
  // The address and the character are the player's own text; without this the label would guess at
  // markup and might draw them as rich text.
  detailsLabel->setTextFormat(Qt::PlainText);
  detailsLabel->setWordWrap(true);

  connectButton = Button(this, "connectButton", "&Connect");
  addButton = Button(this, "addButton", "&Add...");
  editButton = Button(this, "editButton", "&Edit...");
  deleteButton = Button(this, "deleteButton", "&Delete");
  serverButton = Button(this, "serverButton", "Connect to a &Server...");
  closeButton = Button(this, "closeButton", "C&lose");
  UseKeys(connectButton, closeButton);

  auto* side = new QVBoxLayout;
  for (QPushButton* button : {connectButton, addButton, editButton, deleteButton}) side->addWidget(button);
  side->addStretch(1);
  auto* top = new QHBoxLayout;
  auto* listColumn = new QVBoxLayout;
  listColumn->addWidget(label);
  listColumn->addWidget(worldList, 1);
  listColumn->addWidget(detailsLabel);
  top->addLayout(listColumn, 1);
  top->addLayout(side);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(serverButton);
  bottom->addStretch(1);
  bottom->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 10);
  layout->addLayout(top, 1);
  layout->addLayout(bottom);

  connect(connectButton, &QPushButton::clicked, this, [this] { ConnectClick(); });
  connect(addButton, &QPushButton::clicked, this, [this] { AddClick(); });
  connect(editButton, &QPushButton::clicked, this, [this] { EditClick(); });
  connect(deleteButton, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(serverButton, &QPushButton::clicked, this, [this] { ServerClick(); });
  connect(closeButton, &QPushButton::clicked, this, [this] { subWindow_->close(); });
  connect(worldList, &QListWidget::currentRowChanged, this, [this] { ShowDetails(); });
  connect(worldList, &QListWidget::itemActivated, this, [this] { ConnectClick(); });

  MakeSubWindow(windows.mainWindow->mdiArea, "Worlds", true);
}

WorldsWindow::~WorldsWindow() {
  // Forget may have cleared the pointer already and a new window taken its place, so only this
  // window's own entry is cleared.
  if (windows_.worlds == this) windows_.worlds = nullptr;
}

void WorldsWindow::Load(const std::string& chosen) {
  worldList->clear();
  const std::vector<World> worlds = ReadWorlds(session_.settings);
  int row = 0;
  for (const World& world : worlds) {
    auto* item = new QListWidgetItem(FromUtf8(world.name), worldList);
    // Chosen reads the name from here, apart from the text the item displays.
    item->setData(Qt::UserRole, FromUtf8(world.name));
    item->setToolTip(Details(world));
    // The item was appended when it was made, so its row is the count less one: the third world
    // gives row 2. With no match, row stays 0.
    if (!chosen.empty() && SameWorldName(world.name, chosen)) row = worldList->count() - 1;
  }
  const bool any = !worlds.empty();
  for (QPushButton* button : {connectButton, editButton, deleteButton}) button->setEnabled(any);
  // Enter connects to the world chosen; with none to choose, it adds one.
  connectButton->setDefault(false);
  // An earlier Load may have made either button the default, as when the last world is deleted or
  // the first is added, so both are cleared.
  addButton->setDefault(false);
  UseKeys(any ? connectButton : addButton, closeButton);
  if (any) worldList->setCurrentRow(row);
  // An empty list has no row to select and so may signal no change; this call puts up its hint.
  ShowDetails();
}

std::string WorldsWindow::Chosen() const {
  const QListWidgetItem* item = worldList->currentItem();
  return item == nullptr ? std::string() : item->data(Qt::UserRole).toString().toUtf8().toStdString();
}

void WorldsWindow::ShowDetails() {
  // The vector must stay alive while `world` is used, which points into it.
  const std::vector<World> worlds = ReadWorlds(session_.settings);
  const World* world = FindWorld(worlds, Chosen());
  detailsLabel->setText(world != nullptr ? Details(*world)
                        : worlds.empty() ? "No worlds yet: Add one, or connect to a server by its address."
                                         : QString());
  // A screen reader speaks the chosen world with its details.
  if (QListWidgetItem* item = worldList->currentItem(); item != nullptr && world != nullptr) {
    item->setData(Qt::AccessibleDescriptionRole, Details(*world));
  }
}

void WorldsWindow::ConnectClick() {
  // The name is copied out while the list still stands, before the window closes.
  const std::string name = Chosen();
  if (name.empty()) return;
  // The window goes first, so that the connect's questions stand over the
  // terminal; what follows needs nothing of it.
  Session& session = session_;
  subWindow_->close();
  ConnectToWorld(session, name);
}

// The empty second argument says there was no earlier name; EditClick passes the one the world has
// now.
void WorldsWindow::AddClick() { OpenEditor(World(), {}); }

void WorldsWindow::EditClick() {
  const std::vector<World> worlds = ReadWorlds(session_.settings);
  if (const World* world = FindWorld(worlds, Chosen())) OpenEditor(*world, world->name);
}

// The editor stands over every window until it is closed, without a loop of
// its own: the list shows the world it saved.
void WorldsWindow::OpenEditor(const World& world, const std::string& was) {
  // The editor hands back the name it saved, so a renamed world is still the one chosen after the
  // reload. The callback uses this window, which must still exist when it runs.
  auto* editor = new WorldEditor(windows_.mainWindow.get(), session_, world, was,
                                 [this](const std::string& name) { Load(name); });
  // No member keeps the editor, so it deletes itself when closed.
  editor->setAttribute(Qt::WA_DeleteOnClose);
  editor->setWindowModality(Qt::ApplicationModal);
  editor->open();
}

void WorldsWindow::DeleteClick() {
  const std::string name = Chosen();
  if (name.empty()) return;
  // Only the question uses Latin-1, where characters outside it are lost; the deletion goes by the
  // full UTF-8 name.
  const std::string shown = FromUtf8(name).toLatin1().toStdString();
  if (session_.desktop.MessageBox("Delete the world " + shown + "?", "Worlds", MessageButtons::YesNo,
                                  MessageIcon::None) != MessageAnswer::Yes) {
    return;
  }
  // The row is noted before Load, which empties the list and chooses the first world.
  const int row = worldList->currentRow();
  DeleteWorld(session_, name);
  Load();
  // The choice stays near the deleted world. With three worlds, deleting row 0 leaves row 0, now
  // the next world; deleting row 2 leaves two, so min(2, 1) chooses row 1.
  if (worldList->count() > 0) worldList->setCurrentRow(std::min(row, worldList->count() - 1));
}

void WorldsWindow::ServerClick() {
  Session& session = session_;
  // The session is taken before the close, as in ConnectClick, so nothing after it touches this
  // window.
  subWindow_->close();
  ConnectCommand(session);
}

bool WorldsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == worldList && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    DeleteClick();
    // The key counts as handled even if the player answers no, and the list never sees it.
    return true;
  }
  return DialogWindow::eventFilter(watched, event);
}

// Once this has run, ShowWorldsWindow makes a new window, even if this object is not yet
// destroyed.
void WorldsWindow::Forget() {
  if (windows_.worlds == this) windows_.worlds = nullptr;
}

void ShowWorldsWindow(Windows& windows) {
  if (windows.worlds != nullptr) {
    // An open window is only activated, not loaded again, so its chosen world stays chosen.
    windows.mainWindow->mdiArea->setActiveSubWindow(windows.worlds->SubWindow());
    windows.worlds->worldList->setFocus();
    return;
  }
  windows.worlds = new WorldsWindow(windows);
  // The list is filled before the window is shown, and its count then decides where the focus
  // goes: to the list, or to Add when there is nothing to choose.
  windows.worlds->Load();
  ShowInWorkspace(windows, windows.worlds->SubWindow());
  if (windows.worlds->worldList->count() > 0) {
    windows.worlds->worldList->setFocus();
  } else {
    windows.worlds->addButton->setFocus();
  }
}

}  // namespace kelda
