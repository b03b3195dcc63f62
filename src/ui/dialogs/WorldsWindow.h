#pragma once
// File > Worlds: the world list, to connect to a world, add one, edit or
// delete one, or connect to a server by its address in the server box.
// Enter connects to the world chosen, Delete deletes it (after asking),
// Escape closes the window.

#include <string>

#include "settings/Worlds.h"
#include "ui/dialogs/DialogWindow.h"

class QLabel;
class QListWidget;

namespace kelda {

class Windows;

class WorldsWindow : public DialogWindow {
  Q_OBJECT

 public:
  explicit WorldsWindow(Windows& windows);
  ~WorldsWindow() override;

  // Fills the list from kelda.ini, the world named `chosen` chosen (the
  // first when none is named or there is none of that name).
  void Load(const std::string& chosen = {});
  // The name of the world chosen, as UTF-8; empty when the list is empty.
  std::string Chosen() const;

  QListWidget* worldList = nullptr;
  QLabel* detailsLabel = nullptr;
  QPushButton* connectButton = nullptr;
  QPushButton* addButton = nullptr;
  QPushButton* editButton = nullptr;
  QPushButton* deleteButton = nullptr;
  QPushButton* serverButton = nullptr;
  QPushButton* closeButton = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ConnectClick();
  void AddClick();
  void EditClick();
  void DeleteClick();
  void ServerClick();
  void OpenEditor(const World& world, const std::string& was);
  void ShowDetails();
  void Forget() override;
};

// File > Worlds: opens the world list, or brings the open one to the front.
void ShowWorldsWindow(Windows& windows);

}  // namespace kelda
