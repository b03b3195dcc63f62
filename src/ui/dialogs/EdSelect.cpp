/*
 * Lets the player browse the file system for a program and keeps its path as the editor setting.
 * SetDirPath is the centre of it: it sets dirPath_, rebuilds the folder list and, through
 * Dir1Change, the program list, so the three stay in step. Choosing a drive or activating a folder
 * leads there, and FullName joins dirPath_ with the selected program for the button that saves it.
 * SetDefaultEditorCommand creates the picker once and shows the same one while windows.edSelect
 * points to it.
 */
#include "ui/dialogs/EdSelect.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "session/Session.h"
#include "platform/Desktop.h"
#include "settings/Settings.h"
#include "ui/MDIForm1.h"
#include "ui/Statform.h"
#include "ui/Windows.h"

namespace kelda {

namespace {

// The items in Dir1 keep their absolute path under this role, because their text is only an
// indented name and can't be opened as a path.
constexpr int kPathRole = Qt::UserRole;

// File names are the bytes the file system holds; Qt's file functions take
// them in the system's encoding.
QString PathToQt(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}
std::string PathFromQt(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The file-system root a path lies under: the drive of this desktop.
std::string RootOf(const std::string& path) {
  // Made absolute first, so that a relative path is resolved against the current folder before it
  // is compared with the roots. Where "/" is the only root, "/usr/bin/vi" gives "/"; a path under
  // no listed root gives an empty string, which SetDrive refuses.
  QString absolute = QFileInfo(PathToQt(path)).absoluteFilePath();
  for (const QFileInfo& root : QDir::drives()) {
    QString rootPath = root.absoluteFilePath();
    if (absolute.startsWith(rootPath)) return PathFromQt(rootPath);
  }
  return {};
}

}  // namespace

EdSelect::EdSelect(Windows& windows) : QWidget(nullptr), windows_(windows), session_(windows.session) {
  QMdiArea* area = windows.mdiForm1->mdiArea;
  setObjectName("EdSelect");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);

  Drive1 = new QComboBox(this);
  Drive1->setObjectName("Drive1");
  Drive1->setAccessibleName("Drive");
  for (const QFileInfo& root : QDir::drives()) Drive1->addItem(root.absoluteFilePath());
  Dir1 = new QListWidget(this);
  Dir1->setObjectName("Dir1");
  Dir1->setAccessibleName("Folders");
  Dir1->setToolTip("Double-click a folder to open it");
  File1 = new QListWidget(this);
  File1->setObjectName("File1");
  File1->setAccessibleName("Programs in the folder");
  File1->setToolTip("The programs in the folder: click the editor to use");
  EdName = new QPushButton("Set Editor to:", this);
  EdName->setObjectName("EdName");
  layout->addWidget(Drive1);
  layout->addWidget(Dir1, 1);
  layout->addWidget(File1, 1);
  layout->addWidget(EdName);

  // `activated` fires only when the user picks an entry, so the setCurrentIndex in SetDrive
  // doesn't run Drive1Change again.
  connect(Drive1, &QComboBox::activated, this, [this] { Drive1Change(); });
  // The path is copied out of the item before SetDirPath runs, since that clears Dir1 and deletes
  // the item with it.
  connect(Dir1, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { SetDirPath(PathFromQt(item->data(kPathRole).toString())); });
  connect(File1, &QListWidget::itemClicked, this, [this] { File1Click(); });
  connect(EdName, &QPushButton::clicked, this, [this] { EdNameClick(); });

  // The subwindow takes this widget as its child, so deleting the subwindow after it closes
  // deletes the picker too.
  subWindow_ = area->addSubWindow(this, Qt::SubWindow | Qt::CustomizeWindowHint |
                                            Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                            Qt::WindowCloseButtonHint);
  subWindow_->setObjectName("EdSelectWindow");
  subWindow_->setWindowTitle("Select an Editor");
  subWindow_->setAttribute(Qt::WA_DeleteOnClose);
  subWindow_->setFixedSize(340, 420);

  // Like any folder list, it starts at the current folder.
  SetDirPath(PathFromQt(QDir::currentPath()));
  // Comes after SetDirPath, because the drive is worked out from the dirPath_ set there.
  SetDrive(RootOf(dirPath_));
}

EdSelect::~EdSelect() {
  // Clears the shared pointer so that the next command builds a new picker, but only if it still
  // points to this one.
  if (windows_.edSelect == this) windows_.edSelect = nullptr;
}

void EdSelect::Load() {
  const std::string& editor = session_.state.editor.editorPath;
  SetDrive(RootOf(editor));
  QFileInfo info(PathToQt(editor));
  // The folder has to be opened before the file is looked up, since SetFileName searches the list
  // that SetDirPath fills. For "/usr/bin/vi" this opens "/usr/bin" and then selects "vi". A folder
  // that doesn't exist is refused, and the one opened by the constructor stays.
  SetDirPath(PathFromQt(info.isDir() ? info.absoluteFilePath() : info.absolutePath()));
  SetFileName(PathFromQt(info.fileName()));
}

std::string EdSelect::Drive() const { return PathFromQt(Drive1->currentText()); }

bool EdSelect::SetDrive(const std::string& drive) {
  int index = Drive1->findText(PathToQt(drive));
  if (drive.empty() || index < 0) return false;
  Drive1->setCurrentIndex(index);
  return true;
}

// Returns false for an empty path or one that is no folder, before anything is changed, so the old
// folder and both lists stay as they were.
bool EdSelect::SetDirPath(const std::string& path) {
  QFileInfo info(PathToQt(path));
  if (path.empty() || !info.isDir()) return false;
  QString folder = QDir::cleanPath(info.absoluteFilePath());
  dirPath_ = PathFromQt(folder);

  // The folder's ancestors from its root down, then its own folders, each
  // indented under its parent.
  Dir1->clear();
  QStringList chain;
  // Climbs from the folder to its root, putting each parent in front: "/usr/bin" gives "/",
  // "/usr", "/usr/bin". The loop also ends when cdUp fails, so it can't go round for ever on a
  // parent that can't be entered.
  for (QDir up(folder);; ) {
    chain.prepend(up.absolutePath());
    if (up.isRoot() || !up.cdUp()) break;
  }
  int depth = 0;
  for (const QString& ancestor : chain) {
    QString name = QDir(ancestor).isRoot() ? ancestor : QFileInfo(ancestor).fileName();
    // Two spaces for each level: "/" has none, "usr" two and "bin" four, and the folders inside
    // "/usr/bin" follow with six, as depth is 3 when the loop ends.
    auto* item = new QListWidgetItem(QString(depth * 2, ' ') + name, Dir1);
    item->setData(kPathRole, ancestor);
    if (ancestor == folder) {
      Dir1->setCurrentItem(item);
      QFont bold = item->font();
      bold.setBold(true);
      item->setFont(bold);
    }
    ++depth;
  }
  const QFileInfoList children =
      QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& child : children) {
    auto* item = new QListWidgetItem(QString(depth * 2, ' ') + child.fileName(), Dir1);
    item->setData(kPathRole, child.absoluteFilePath());
  }
  Dir1Change();
  return true;
}

// An item can be current without being selected, so both are checked; the result is empty when no
// program is chosen.
std::string EdSelect::FileName() const {
  QListWidgetItem* item = File1->currentItem();
  return item != nullptr && item->isSelected() ? PathFromQt(item->text()) : std::string();
}

bool EdSelect::SetFileName(const std::string& name) {
  if (name.empty()) return false;
  const QList<QListWidgetItem*> found = File1->findItems(PathToQt(name), Qt::MatchExactly);
  if (found.isEmpty()) return false;
  File1->setCurrentItem(found.front());
  return true;
}

// "/usr/bin" and "vi" give "/usr/bin/vi", while "/" and "vi" give "/vi" with no second slash. With
// no program selected, the result is the folder with a slash at its end.
std::string EdSelect::FullName() const {
  // A root already ends in "/".
  std::string folder = dirPath_;
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + FileName();
}

void EdSelect::Drive1Change() {
  if (SetDirPath(Drive())) return;
  session_.desktop.MessageBox("Device not available", session_.state.appTitle, MessageButtons::Ok,
                              MessageIcon::None);
  // The failed SetDirPath changed nothing, but the box already shows the drive that could not be
  // opened. Going to "/" and setting the drive from it makes the box and the lists agree again.
  SetDirPath("/");
  SetDrive(RootOf(dirPath_));
}

void EdSelect::Dir1Change() {
  // Programs only: the files this desktop can run.
  File1->clear();
  const QFileInfoList files = QDir(PathToQt(dirPath_))
                                  .entryInfoList(QDir::Files | QDir::Executable, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& file : files) File1->addItem(file.fileName());
}

void EdSelect::File1Click() { EdName->setText("Set Editor to: " + PathToQt(FullName())); }

void EdSelect::EdNameClick() {
  session_.state.editor.editorPath = FullName();
  WriteSetting(session_.settings, key::kEditorPath, session_.state.editor.editorPath);
  // With WA_DeleteOnClose Qt deletes the subwindow later, from the event loop, so windows_ can
  // still be used on the next line.
  subWindow_->close();
  windows_.statform->FocusCommandLine();
}

void SetDefaultEditorCommand(Windows& windows) {
  if (windows.edSelect == nullptr) {
    QMdiArea* area = windows.mdiForm1->mdiArea;
    windows.edSelect = new EdSelect(windows);
    windows.edSelect->Load();
    // Centred in the workspace, so the picker is never cut off at its edge.
    QMdiSubWindow* window = windows.edSelect->SubWindow();
    QSize free = area->viewport()->size() - window->size();
    // Placed only when newly created, so a picker that is already open stays where the player
    // moved it. In a workspace of 1000 by 700 the 340 by 420 window goes to (330, 140); in a
    // smaller one the negative half is raised to 0, which keeps the title bar in reach.
    window->move(std::max(0, free.width() / 2), std::max(0, free.height() / 2));
  }
  windows.edSelect->SubWindow()->show();
  windows.mdiForm1->mdiArea->setActiveSubWindow(windows.edSelect->SubWindow());
}

}  // namespace kelda
