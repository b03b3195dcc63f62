#pragma once
// The function-key editor "Define Function Keys": one line for each of F1 to
// F16, saved in [FunctionKeys] by "&Done" and thrown away by "&Cancel".

#include <array>

#include "ui/dialogs/DialogWindow.h"

class QGroupBox;
class QLineEdit;
class QMdiArea;

namespace kelda {

class Windows;

inline constexpr int kFunctionKeyCount = 16;

class FunctionKeyDialog : public DialogWindow {
  Q_OBJECT

 public:
  explicit FunctionKeyDialog(Windows& windows);
  ~FunctionKeyDialog() override;

  // The window's own Load: every box shows its key's stored definition.
  void Load();

  // The frame captioned "F<number>" and its box named "F<number>", 1 to 16.
  QGroupBox* KeyFrame(int number) const { return frames_[number - 1]; }
  QLineEdit* F(int number) const { return keys_[number - 1]; }
  QPushButton* doneButton = nullptr;
  QPushButton* cancelButton = nullptr;

 private:
  void DoneFuncsClick();
  void Forget() override;

  std::array<QGroupBox*, kFunctionKeyCount> frames_{};
  std::array<QLineEdit*, kFunctionKeyCount> keys_{};
};

// "Edit &Function keys": opens the editor with the stored definitions, or
// brings an open one to the front with its edits as they are.
void EditFunctionKeysCommand(Windows& windows);

}  // namespace kelda
