#pragma once
// The box that asks which game to connect to: one field for the server as
// players write it, with the worlds of the world list and the recent
// servers in its list.

#include <QDialog>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace kelda {

class ConnectBox : public QDialog {
  Q_OBJECT

 public:
  ConnectBox(QWidget* parent, const std::string& offered, const std::vector<std::string>& recent,
             const std::vector<std::string>& worlds = {});

  std::string Server() const;

  QComboBox* server = nullptr;
  QLabel* hint = nullptr;
  QPushButton* connectButton = nullptr;
  QPushButton* cancelButton = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kelda
