// The client: one main window, one game connection.

#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <cstdio>

#include "files/Places.h"
#include "flow/CommandLineOptions.h"
#include "flow/Startup.h"
#include "platform/Desktop.h"
#include "session/Session.h"
#include "platform/EndSignals.h"
#include "platform/KeychainStore.h"
#include "ui/Latin1.h"
#include "ui/MainWindow.h"
#include "ui/QtDesktop.h"
#include "ui/Windows.h"

int main(int argc, char** argv) {
  // Settings beside the program, or in the player's own folders.
  const kelda::Places places =
      kelda::FindPlaces(kelda::ProgramFolder(argv[0]), kelda::Environment::OfProcess());
  // --help and --version answer before anything needs a display.
  if (const auto answer = kelda::AnswerOnTerminal(std::vector<std::string>(argv + 1, argv + argc), places)) {
    std::fputs(answer->c_str(), stdout);
    return 0;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName("kelda");
  QApplication::setApplicationVersion(KELDA_VERSION);
  // The desktop matches the window to its menu entry, kelda.desktop.
  QGuiApplication::setDesktopFileName("kelda");
  QApplication::setWindowIcon(QIcon(":/kelda.png"));

  // The command line is the text after the program's own name.
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();

  const std::string unsettled = kelda::SettleIn(places);
  kelda::QtDesktop desktop;
  // A world's name may be written in any alphabet; an address is ASCII.
  kelda::Session session(desktop, places.settingsFolder, arguments.join(' ').toUtf8().toStdString());
  session.shippedFolder = places.shippedFolder;
  session.secrets = std::make_unique<kelda::KeychainStore>();
  kelda::Windows windows(session);
  session.view = &windows;
  desktop.SetParentWindow(windows.mainWindow.get());
  if (!unsettled.empty()) {
    std::fprintf(stderr, "kelda: unable to continue - %s\n", unsettled.c_str());
    desktop.MessageBox("Unable to continue - " + unsettled, session.state.appTitle, kelda::MessageButtons::Ok,
                       kelda::MessageIcon::None);
    return 1;
  }
  // A desktop that logs out (SIGTERM) or a terminal that closes (SIGHUP)
  // ends the program as File > Quit does, without asking.
  kelda::EndSignals endSignals([&session] { kelda::QuitWithoutAsking(session); });
  kelda::StartUp(session);
  return QApplication::exec();
}
