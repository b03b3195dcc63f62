#include "ui/QtDesktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <string.h>

#include "platform/FileNames.h"
#include "ui/BoxWidth.h"
#include "ui/Latin1.h"
#include "ui/dialogs/ConnectBox.h"

namespace kelda {

MessageAnswer QtDesktop::MessageBox(const std::string& text, const std::string& title,
                                    MessageButtons buttons, MessageIcon icon) {
  const bool question = buttons != MessageButtons::Ok;
  QMessageBox box(icon == MessageIcon::Critical  ? QMessageBox::Critical
                  : icon == MessageIcon::Warning ? QMessageBox::Warning
                                                 : QMessageBox::NoIcon,
                  ToQt(title), ToQt(text), question ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok,
                  parent_);
  FitBoxToTitle(box);
  // A certificate's names or a game's line may look like markup: shown as
  // rich text they could hide the warning or fake a verdict.
  box.setTextFormat(Qt::PlainText);
  if (buttons == MessageButtons::YesNoDefaultNo) box.setDefaultButton(QMessageBox::No);
  if (question) box.setEscapeButton(QMessageBox::No);
  // A box must be readable over a busy pointer.
  bool busy = hourglass_;
  if (busy) QApplication::restoreOverrideCursor();
  int answer = box.exec();
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (question) return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
  return MessageAnswer::Ok;
}

std::optional<std::string> QtDesktop::InputBoxOrCancel(const std::string& prompt, const std::string& title,
                                                      const std::string& offered, bool secret) {
  QInputDialog dialog(parent_);
  dialog.setWindowTitle(ToQt(title));
  dialog.setLabelText(ToQt(prompt));
  dialog.setTextValue(ToQt(offered));
  dialog.setTextEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
  dialog.setOption(QInputDialog::NoButtons, false);
  // Long prompts wrap instead of stretching the box across the screen, and
  // are shown as they stand, never as markup.
  if (auto* label = dialog.findChild<QLabel*>()) {
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
  }
  FitBoxToTitle(dialog);
  bool busy = hourglass_;
  if (busy) QApplication::restoreOverrideCursor();
  int accepted = dialog.exec();
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (accepted != QDialog::Accepted) return std::nullopt;
  if (!secret) return FromQt(dialog.textValue());
  // A password: the bytes made from it are wiped once copied out.
  QByteArray bytes = dialog.textValue().toLatin1();
  std::string answer(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  ::explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
  return answer;
}

std::optional<std::string> QtDesktop::ServerBoxOrCancel(const std::string& offered,
                                                       const std::vector<std::string>& recent,
                                                       const std::vector<std::string>& worlds) {
  ConnectBox box(parent_, offered, recent, worlds);
  FitBoxToTitle(box);
  bool busy = hourglass_;
  if (busy) QApplication::restoreOverrideCursor();
  int accepted = box.exec();
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (accepted != QDialog::Accepted) return std::nullopt;
  return box.Server();
}

QtDesktop::QtDesktop() = default;
QtDesktop::~QtDesktop() = default;

void QtDesktop::SetMousePointer(MousePointer pointer) {
  hourglassAsked_ = pointer == MousePointer::Hourglass;
  // The hourglass shows at once, for work that holds the window (a connect
  // of old waits for the game). The normal pointer comes back when the
  // window next has its turn: each command a burst's triggers send sets the
  // hourglass and takes it off, and each change is a message to the X
  // server, sent at once, where only the last is ever seen.
  if (hourglassAsked_) {
    ShowPointerAsked();
    return;
  }
  if (!pointerLater_) {
    pointerLater_ = std::make_unique<QTimer>();
    pointerLater_->setSingleShot(true);
    pointerLater_->setInterval(0);
    QObject::connect(pointerLater_.get(), &QTimer::timeout, [this] { ShowPointerAsked(); });
  }
  if (hourglass_) pointerLater_->start();
}

void QtDesktop::ShowPointerAsked() {
  if (hourglassAsked_ == hourglass_) return;
  hourglass_ = hourglassAsked_;
  if (hourglass_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}


void QtDesktop::Sleep(int milliseconds) {
  // Blocks the calling thread without handling events. A negative count must not reach the cast,
  // where it would wrap to an enormous wait.
  if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
}

std::tm QtDesktop::LocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// Returns the new process id, or 0 when there is no program name or the start fails.
long QtDesktop::StartProgram(const std::vector<std::string>& arguments, int /*showStyle*/) {
  // The window style cannot be imposed on another program's window here; the
  // program opens as its own desktop rules say.
  if (arguments.empty() || arguments.front().empty()) return 0;
  QStringList rest;
  // Element 0 is the program, so arguments begin at 1. Each stays whole: "a b" arrives as one
  // argument, not two.
  for (std::size_t i = 1; i < arguments.size(); ++i) rest << ToQt(arguments[i]);
  qint64 pid = 0;
  if (!QProcess::startDetached(ToQt(arguments.front()), rest, QString(), &pid)) return 0;
  return static_cast<long>(pid);
}

bool QtDesktop::OpenDocument(const std::string& path) {
  // Going through fromLocalFile keeps a "#" or "%" in a file name as part of the path instead of
  // URL syntax.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQt(path)));
}

bool QtDesktop::FileExists(const std::string& path) { return RegularFileExists(path); }

// Static destructors and exit handlers run, but the stack is not unwound, so callers' local
// objects are never destroyed.
void QtDesktop::EndProgram(int exitCode) { std::exit(exitCode); }

}  // namespace kelda
