/*
 * Runs a private D-Bus daemon, and a keyring on it if asked, as child processes for the lifetime
 * of one object. The constructor makes a temporary folder, starts the bus, points
 * DBUS_SESSION_BUS_ADDRESS of this process at it, and only then starts the keyring, which has to
 * join that bus. A failed start leaves a text in problem_ instead of throwing, so a test has to
 * ask Problem() before relying on either program. The destructor undoes it all: processes,
 * variable, folder.
 */
#include "support/SessionBus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kelda::test {

namespace {

// Limits in milliseconds; the messages below say 5 s and 10 s in words, so change them together.
constexpr int kStartMs = 5000;
constexpr int kReadyMs = 10000;

std::string MadeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelda-bus-XXXXXX").string();
  // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for the session bus");
  return pattern;
}

}  // namespace

// The old address is read here, before StartBus overwrites the variable, so that the destructor
// can put it back.
SessionBus::SessionBus(Keyring keyring) : folder_(MadeFolder()), previousAddress_(qgetenv("DBUS_SESSION_BUS_ADDRESS")) {
  for (const char* sub : {"/home", "/data", "/config", "/run"}) std::filesystem::create_directories(folder_ + sub);
  ::chmod((folder_ + "/run").c_str(), 0700);
  // Without a bus the keyring is not tried, so the text in problem_ stays the one about the bus.
  if (!StartBus()) return;
  if (keyring == Keyring::Running) StartKeyring();
}

SessionBus::~SessionBus() {
  // The keyring goes before the bus it is connected to.
  for (QProcess* process : {&keyring_, &bus_}) {
    if (process->state() == QProcess::NotRunning) continue;
    process->kill();
    // Waited for, so that neither program is still writing when the folder is removed below.
    process->waitForFinished(kStartMs);
  }
  // qgetenv gives an empty value for an unset variable too; unsetting it avoids leaving an empty
  // address behind.
  if (previousAddress_.isEmpty()) {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  } else {
    qputenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_);
  }
  std::error_code error;
  // The form with an error code does not throw for a file that cannot be removed, which matters in
  // a destructor.
  std::filesystem::remove_all(folder_, error);
}

bool SessionBus::StartBus() {
  const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
  if (daemon.isEmpty()) {
    problem_ = "dbus-daemon is not installed (Debian's dbus package; scripts/common.sh lists it for the tests)";
    return false;
  }
  // A bus that listens in the folder and starts no service when one is
  // asked for.
  const std::string config = folder_ + "/bus.conf";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the daemon reads it.
  std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:dir="
                        << folder_ << "/run</listen>"
                        << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
  bus_.setProgram(daemon);
  // --nofork keeps the daemon as our direct child, which kill() in the destructor can reach;
  // --print-address=1 writes the address to its standard output.
  bus_.setArguments({"--config-file=" + QString::fromStdString(config), "--nofork", "--print-address=1"});
  // Kept apart so that a warning on standard error cannot be taken for the address line.
  bus_.setProcessChannelMode(QProcess::SeparateChannels);
  bus_.start();
  if (!bus_.waitForStarted(kStartMs)) {
    problem_ = "dbus-daemon did not start: " + bus_.errorString().toStdString();
    return false;
  }
  // Output may arrive in pieces, so the loop waits for a whole line, in steps of up to 100 ms.
  QElapsedTimer waited;
  waited.start();
  while (!bus_.canReadLine() && waited.elapsed() < kStartMs) bus_.waitForReadyRead(100);
  const QByteArray address = bus_.readLine().trimmed();
  if (address.isEmpty()) {
    problem_ = "dbus-daemon gave no address within 5 s: " + bus_.readAllStandardError().toStdString();
    return false;
  }
  // Changes the environment of the whole test process; StartKeyring reads the address back from
  // here.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address);
  return true;
}

bool SessionBus::StartKeyring() {
  const QString daemon = QStandardPaths::findExecutable("gnome-keyring-daemon");
  if (daemon.isEmpty()) {
    problem_ = "gnome-keyring-daemon is not installed (Debian's gnome-keyring; scripts/common.sh lists it for the tests)";
    return false;
  }
  // A copy of our environment with the folders redirected, so the keyring's files stay in the
  // temporary folder and the user's own are left alone.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString folder = QString::fromStdString(folder_);
  environment.insert("HOME", folder + "/home");
  environment.insert("XDG_DATA_HOME", folder + "/data");
  environment.insert("XDG_CONFIG_HOME", folder + "/config");
  environment.insert("XDG_RUNTIME_DIR", folder + "/run");
  environment.insert("DBUS_SESSION_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
  keyring_.setProcessEnvironment(environment);
  keyring_.setProgram(daemon);
  // The login keyring is made, unlocked, with the password given on its
  // input: an empty one would leave it to a prompt that has no screen here.
  keyring_.setArguments({"--foreground", "--unlock", "--components=secrets"});
  keyring_.start();
  if (!keyring_.waitForStarted(kStartMs)) {
    problem_ = "gnome-keyring-daemon did not start: " + keyring_.errorString().toStdString();
    return false;
  }
  // Written out now: no event loop runs here to write it later.
  keyring_.write("kelda-test-keyring");
  keyring_.waitForBytesWritten(kStartMs);
  // Closing the channel gives the daemon end of file, which marks the end of the password.
  keyring_.closeWriteChannel();
  // The control socket appearing is taken as the sign that the daemon is up.
  const std::string control = folder_ + "/run/keyring/control";
  QElapsedTimer waited;
  waited.start();
  while (!std::filesystem::exists(control) && waited.elapsed() < kReadyMs) {
    if (keyring_.state() == QProcess::NotRunning) break;
    QThread::msleep(20);
  }
  // Looked at afresh, since the loop also ends on a timeout or a dead process.
  if (!std::filesystem::exists(control)) {
    problem_ = "gnome-keyring-daemon did not come up within 10 s: " + keyring_.readAllStandardError().toStdString();
    return false;
  }
  return true;
}

}  // namespace kelda::test
