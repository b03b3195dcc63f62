/*
 * Shows drives, folders and executable files in a workspace window and stores the chosen one as
 * the editor's path. The current folder lives in dirPath_, which SetDirPath alone changes,
 * refilling folderList and fileList as it does so. The constructor opens the current directory,
 * then Load moves to the editor already set, if its folder exists. Clicking a program puts its
 * full path on the button, and clicking the button saves the path, closes the window and returns
 * to the command line. The windows' editorPicker pointer ensures that a repeated command brings
 * the open picker forward.
 */
#include "ui/dialogs/EditorPicker.h"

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
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"
#include "ui/Windows.h"

namespace kelda {

namespace {

// The role under which each entry of folderList carries its absolute path; the visible text is
// indented and holds just the last part of the path.
constexpr int kPathRole = Qt::UserRole;

// File names are the bytes the file system holds; Qt's file functions take
// them in the system's encoding.
QString PathToQt(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}
std::string PathFromQt(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The file-system root a path lies under: the drive of this desktop.
std::string RootOf(const std::string& path) {
  // A relative path counts from the current directory, so it is made absolute before the prefix
  // test. The first root that fits is returned in the form rootBox lists it, which lets SetDrive
  // find it by its text; when none fits, the result is empty.
  QString absolute = QFileInfo(PathToQt(path)).absoluteFilePath();
  for (const QFileInfo& root : QDir::drives()) {
    QString rootPath = root.absoluteFilePath();
    if (absolute.startsWith(rootPath)) return PathFromQt(rootPath);
  }
  return {};
}

}  // namespace

EditorPicker::EditorPicker(Windows& windows) : QWidget(nullptr), windows_(windows), session_(windows.session) {
  QMdiArea* area = windows.mainWindow->mdiArea;
  setObjectName("EditorPicker");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);

  rootBox = new QComboBox(this);
  rootBox->setObjectName("rootBox");
  rootBox->setAccessibleName("Drive");
  for (const QFileInfo& root : QDir::drives()) rootBox->addItem(root.absoluteFilePath());
  folderList = new QListWidget(this);
  folderList->setObjectName("folderList");
  folderList->setAccessibleName("Folders");
  folderList->setToolTip("Double-click a folder to open it");
  fileList = new QListWidget(this);
  fileList->setObjectName("fileList");
  fileList->setAccessibleName("Programs in the folder");
  fileList->setToolTip("The programs in the folder: click the editor to use");
  setEditorButton = new QPushButton("Set Editor to:", this);
  setEditorButton->setObjectName("setEditorButton");
  layout->addWidget(rootBox);
  layout->addWidget(folderList, 1);
  layout->addWidget(fileList, 1);
  layout->addWidget(setEditorButton);

  // Connected to `activated`, which a change made by code doesn't emit: SetDrive can move the box
  // without starting another folder change.
  connect(rootBox, &QComboBox::activated, this, [this] { Drive1Change(); });
  // The argument is a copy of the stored path, made before the call. SetDirPath clears folderList,
  // so the item itself is gone by the time the new folder is shown.
  connect(folderList, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { SetDirPath(PathFromQt(item->data(kPathRole).toString())); });
  connect(fileList, &QListWidget::itemClicked, this, [this] { File1Click(); });
  connect(setEditorButton, &QPushButton::clicked, this, [this] { EdNameClick(); });

  subWindow_ = area->addSubWindow(this, Qt::SubWindow | Qt::CustomizeWindowHint |
                                            Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                            Qt::WindowCloseButtonHint);
  subWindow_->setObjectName("EditorPickerSubWindow");
  subWindow_->setWindowTitle("Select an Editor");
  subWindow_->setAttribute(Qt::WA_DeleteOnClose);
  // The fixed size is set here, before the window is first shown, because SetDefaultEditorCommand
  // reads it to work out the centre.
  subWindow_->setFixedSize(340, 420);

  // Like any folder list, it starts at the current folder.
  SetDirPath(PathFromQt(QDir::currentPath()));
  // Needs the dirPath_ that the line above has just set.
  SetDrive(RootOf(dirPath_));
}

EditorPicker::~EditorPicker() {
  // Runs when Qt deletes the closed subwindow that owns this widget. The check keeps it from
  // clearing a pointer that has come to mean another picker.
  if (windows_.editorPicker == this) windows_.editorPicker = nullptr;
}

void EditorPicker::Load() {
  const std::string& editor = session_.state.editor.editorPath;
  SetDrive(RootOf(editor));
  QFileInfo info(PathToQt(editor));
  // A path that is itself a folder is opened as it stands; for a file, its parent is opened. With
  // "/usr/bin/vi" the folder is "/usr/bin" and the name looked up next is "vi", which can only be
  // found once this call has filled fileList.
  SetDirPath(PathFromQt(info.isDir() ? info.absoluteFilePath() : info.absolutePath()));
  SetFileName(PathFromQt(info.fileName()));
}

std::string EditorPicker::Drive() const { return PathFromQt(rootBox->currentText()); }

// The text must match an entry of rootBox. Otherwise the box keeps its choice and the caller gets
// false.
bool EditorPicker::SetDrive(const std::string& drive) {
  int index = rootBox->findText(PathToQt(drive));
  if (drive.empty() || index < 0) return false;
  rootBox->setCurrentIndex(index);
  return true;
}

bool EditorPicker::SetDirPath(const std::string& path) {
  QFileInfo info(PathToQt(path));
  // Checked before dirPath_ or a list is touched, so a refused path leaves the picker as it was.
  // Drive1Change relies on the false to report a drive that can't be opened.
  if (path.empty() || !info.isDir()) return false;
  // Cleaned of "." and ".." parts and doubled slashes, so that the comparison with the ancestors
  // below can recognise the folder and mark it.
  QString folder = QDir::cleanPath(info.absoluteFilePath());
  dirPath_ = PathFromQt(folder);

  // The folder's ancestors from its root down, then its own folders, each
  // indented under its parent.
  folderList->clear();
  QStringList chain;
  for (QDir up(folder);; ) {
    chain.prepend(up.absolutePath());
    // Stops at the root, or where the parent can't be entered, which would otherwise repeat the
    // same folder without end. From "/usr/bin" the chain becomes "/", "/usr", "/usr/bin".
    if (up.isRoot() || !up.cdUp()) break;
  }
  int depth = 0;
  for (const QString& ancestor : chain) {
    // The root has no file name of its own, so it is shown by its whole path; the others show
    // their last part.
    QString name = QDir(ancestor).isRoot() ? ancestor : QFileInfo(ancestor).fileName();
    auto* item = new QListWidgetItem(QString(depth * 2, ' ') + name, folderList);
    item->setData(kPathRole, ancestor);
    if (ancestor == folder) {
      folderList->setCurrentItem(item);
      QFont bold = item->font();
      bold.setBold(true);
      item->setFont(bold);
    }
    ++depth;
  }
  const QFileInfoList children =
      QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  // Here depth equals the length of the chain, one level below the open folder: for "/usr/bin" it
  // is 3, so the subfolders are indented by six spaces.
  for (const QFileInfo& child : children) {
    auto* item = new QListWidgetItem(QString(depth * 2, ' ') + child.fileName(), folderList);
    item->setData(kPathRole, child.absoluteFilePath());
  }
  // Called directly, not through a signal, so that fileList is refilled on every successful change
  // of folder, whether the user or the code made it.
  Dir1Change();
  return true;
}

std::string EditorPicker::FileName() const {
  QListWidgetItem* item = fileList->currentItem();
  // Empty when nothing is selected, as after a change of folder, when Dir1Change has cleared the
  // list.
  return item != nullptr && item->isSelected() ? PathFromQt(item->text()) : std::string();
}

bool EditorPicker::SetFileName(const std::string& name) {
  if (name.empty()) return false;
  const QList<QListWidgetItem*> found = fileList->findItems(PathToQt(name), Qt::MatchExactly);
  if (found.isEmpty()) return false;
  fileList->setCurrentItem(found.front());
  return true;
}

// Adds a slash only where one is lacking: "/usr/bin" with "vi" gives "/usr/bin/vi", and "/" gives
// "/vi". If FileName is empty, the folder and its closing slash are what remains.
std::string EditorPicker::FullName() const {
  // A root already ends in "/".
  std::string folder = dirPath_;
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + FileName();
}

void EditorPicker::Drive1Change() {
  if (SetDirPath(Drive())) return;
  session_.desktop.MessageBox("Device not available", session_.state.appTitle, MessageButtons::Ok,
                              MessageIcon::None);
  // rootBox still shows the drive that failed, while the lists show the earlier folder; opening
  // "/" and choosing its root brings them back into line.
  SetDirPath("/");
  SetDrive(RootOf(dirPath_));
}

void EditorPicker::Dir1Change() {
  // Programs only: the files this desktop can run.
  fileList->clear();
  const QFileInfoList files = QDir(PathToQt(dirPath_))
                                  .entryInfoList(QDir::Files | QDir::Executable, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& file : files) fileList->addItem(file.fileName());
}

void EditorPicker::File1Click() { setEditorButton->setText("Set Editor to: " + PathToQt(FullName())); }

void EditorPicker::EdNameClick() {
  // The path is built afresh from the folder and the selection, not read from the button's text.
  // The session's state is set first, and the saved setting is written from it, so the two hold
  // the same value.
  session_.state.editor.editorPath = FullName();
  WriteSetting(session_.settings, key::kEditorPath, session_.state.editor.editorPath);
  // Closing only schedules the deletion, so this object still exists when the next line reads
  // windows_.
  subWindow_->close();
  windows_.terminalWindow->FocusCommandLine();
}

void SetDefaultEditorCommand(Windows& windows) {
  if (windows.editorPicker == nullptr) {
    QMdiArea* area = windows.mainWindow->mdiArea;
    windows.editorPicker = new EditorPicker(windows);
    windows.editorPicker->Load();
    // Centred in the workspace, so the picker is never cut off at its edge.
    QMdiSubWindow* window = windows.editorPicker->SubWindow();
    QSize free = area->viewport()->size() - window->size();
    // Half the free space on each side, but never below 0: a workspace 800 wide leaves 460, so x
    // is 230, while one 300 wide would give -20 and gets 0. An open picker skips this and keeps
    // its place.
    window->move(std::max(0, free.width() / 2), std::max(0, free.height() / 2));
  }
  windows.editorPicker->SubWindow()->show();
  windows.mainWindow->mdiArea->setActiveSubWindow(windows.editorPicker->SubWindow());
}

}  // namespace kelda
