// The client: one main window, one game connection.

#include <QApplication>
#include <QStringList>

#include "session/Session.h"
#include "flow/Startup.h"
#include "platform/EndSignals.h"
#include "ui/Latin1.h"
#include "ui/MainWindow.h"
#include "ui/QtDesktop.h"
#include "ui/Windows.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("kelda");
  QApplication::setApplicationVersion(KELDA_VERSION);

  // The command line is the text after the program's own name.
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();

  kelda::QtDesktop desktop;
  kelda::Session session(desktop, kelda::FromQt(QApplication::applicationDirPath()),
                         kelda::FromQt(arguments.join(' ')));
  kelda::Windows windows(session);
  session.view = &windows;
  desktop.SetParentWindow(windows.mainWindow.get());
  // A desktop that logs out (SIGTERM) or a terminal that closes (SIGHUP)
  // ends the program as File > Quit does, without asking.
  kelda::EndSignals endSignals([&session] { kelda::QuitWithoutAsking(session); });
  kelda::StartUp(session);
  return QApplication::exec();
}
