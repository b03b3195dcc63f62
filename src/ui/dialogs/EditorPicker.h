#pragma once
// The editor picker "Select an Editor": a list of the file-system roots
// (the drives of this desktop), the folder list, the list of programs in the
// chosen folder and the button that makes the chosen one the editor.

#include <QWidget>
#include <string>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;

namespace kelda {

class Session;
class Windows;

class EditorPicker : public QWidget {
  Q_OBJECT

 public:
  explicit EditorPicker(Windows& windows);
  ~EditorPicker() override;

  // The window's own Load: the lists open at the current editor's root,
  // folder and file as far as they exist.
  void Load();
  QMdiSubWindow* SubWindow() const { return subWindow_; }

  // The lists' current drive, folder and file, as their properties are set
  // in code; each setter returns false and changes nothing when the place
  // does not exist.
  std::string Drive() const;
  bool SetDrive(const std::string& drive);
  const std::string& DirPath() const { return dirPath_; }
  bool SetDirPath(const std::string& path);
  std::string FileName() const;
  bool SetFileName(const std::string& name);

  // The folder followed by the chosen file's name.
  std::string FullName() const;

  QComboBox* rootBox = nullptr;
  QListWidget* folderList = nullptr;
  QListWidget* fileList = nullptr;
  QPushButton* setEditorButton = nullptr;

 private:
  void Drive1Change();
  void Dir1Change();
  void File1Click();
  void EdNameClick();

  Windows& windows_;
  Session& session_;
  QMdiSubWindow* subWindow_ = nullptr;
  std::string dirPath_;
};

// "Se&t Default Editor": opens the editor picker.
void SetDefaultEditorCommand(Windows& windows);

}  // namespace kelda
