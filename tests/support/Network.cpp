#include "support/Network.h"

#include <QCoreApplication>

#include "command/Runs.h"

#include <gtest/gtest.h>

#include <QTest>

#include "session/Session.h"
#include "ui/TerminalWindow.h"

namespace kelda::test {

ConnectedProgram::ConnectedProgram(const std::string& greeting, const std::string& ini) : program(ini) {
  server.SetGreeting(greeting);
  session = &program.Start(server.Address());
  // With the server box the connection is made from the event loop.
  PumpUntil([&] { return session->state.connection.connected; });
  // The window is shown and active once its events have run, as they run in
  // the program's event loop after start-up.
  QCoreApplication::processEvents();
}

std::vector<std::string> ConnectedProgram::Lines() const {
  const SharedState& state = session->state;
  return std::vector<std::string>(state.display.screenText.begin() + 1,
                                  state.display.screenText.begin() + 1 + state.display.screenLast);
}

bool ConnectedProgram::WaitForLines(int count) {
  return PumpUntil([&] { return session->state.display.screenLast >= count; });
}

bool ConnectedProgram::WaitForShown(const std::string& text) {
  return PumpUntil([&] {
    for (std::string line : Lines()) {
      std::erase_if(line, [](char c) { return c == '\r' || c == '\n'; });
      if (line == text) return true;
    }
    return false;
  });
}

bool ConnectedProgram::WaitForServer(const std::string& text) {
  return PumpUntil([&] { return server.Received().find(text) != std::string::npos; });
}

void ConnectedProgram::Type(const std::string& line) {
  CommandLineBox* box = WindowsOf(*session).terminalWindow->commandBox;
  // Key clicks know only ASCII: the line is put in as a paste would put it,
  // and Enter is a real key press.
  box->setText(QString::fromLatin1(line.c_str()));
  QTest::keyClick(box, Qt::Key_Return);
}

bool ConnectedProgram::WaitForPauses() {
  return PumpUntil([this] { return session->runs->Waiting() < 0; }, 3000);
}

std::string ConnectedProgram::ReceivedBeforeMarker() {
  const std::string marker = "marker-line\r\n";
  Type("marker-line");
  EXPECT_TRUE(WaitForServer(marker));
  std::string received = server.Received();
  server.ClearReceived();
  return received.substr(0, received.size() - marker.size());
}

}  // namespace kelda::test
