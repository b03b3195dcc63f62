#pragma once
// A world of the world list, new or to be edited: its name, its address,
// the character and how it logs in, its password (kept in the desktop's
// keyring only when the player ticks Keep) and its commands after login.
// Save keeps it in kelda.ini, or says what is wrong and stays open.

#include <QDialog>
#include <functional>
#include <string>

#include "settings/Worlds.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelda {

class Session;

class WorldEditor : public QDialog {
  Q_OBJECT

 public:
  // `world` as it stands (a new one for Add); `was` its name, empty for a
  // new world. `saved` hears the name it was saved under.
  WorldEditor(QWidget* parent, Session& session, const World& world, std::string was,
              std::function<void(const std::string&)> saved);
  ~WorldEditor() override;

  // The world as the fields now hold it.
  World Edited() const;

  QLineEdit* nameField = nullptr;
  QLineEdit* addressField = nullptr;
  QLineEdit* characterField = nullptr;
  QComboBox* loginBox = nullptr;
  QLineEdit* loginCommandField = nullptr;
  QCheckBox* keepBox = nullptr;
  QLineEdit* passwordField = nullptr;
  QLabel* passwordHint = nullptr;
  QLineEdit* afterLoginField = nullptr;
  QPushButton* saveButton = nullptr;
  QPushButton* cancelButton = nullptr;

 public slots:
  void accept() override;

 private:
  // Which fields the login chosen uses.
  void FollowLogin();
  void ForgetPassword();

  Session& session_;
  std::string was_;
  std::function<void(const std::string&)> saved_;
};

}  // namespace kelda
