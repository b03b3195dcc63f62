#pragma once
// The real desktop: Qt's boxes and cursor, the system clock, programs started
// directly without a shell.

#include <memory>

#include "platform/Desktop.h"

class QTimer;
class QWidget;

namespace kelda {

class QtDesktop : public Desktop {
 public:
  QtDesktop();
  ~QtDesktop() override;
  MessageAnswer MessageBox(const std::string& text, const std::string& title,
                           MessageButtons buttons, MessageIcon icon) override;
  std::optional<std::string> InputBoxOrCancel(const std::string& prompt, const std::string& title,
                                              const std::string& offered, bool secret) override;
  std::optional<std::string> ServerBoxOrCancel(const std::string& offered,
                                               const std::vector<std::string>& recent,
                                               const std::vector<std::string>& worlds) override;
  void SetMousePointer(MousePointer pointer) override;
  void Sleep(int milliseconds) override;
  std::tm LocalTime() override;
  long StartProgram(const std::vector<std::string>& arguments, int showStyle) override;
  bool OpenDocument(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  [[noreturn]] void EndProgram(int exitCode) override;

  // The window that boxes are shown over; set once the main window exists.
  void SetParentWindow(QWidget* parent) { parent_ = parent; }

 private:
  // The pointer the windows show, and the one asked for last.
  void ShowPointerAsked();

  QWidget* parent_ = nullptr;
  bool hourglass_ = false;
  bool hourglassAsked_ = false;
  // Brings the normal pointer back once the window's events have had a turn.
  std::unique_ptr<QTimer> pointerLater_;
};

}  // namespace kelda
