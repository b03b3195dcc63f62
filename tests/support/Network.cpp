#include "support/Network.h"

#include <gtest/gtest.h>

#include <QTest>

#include "session/Session.h"
#include "ui/Statform.h"

namespace kelda::test {

ConnectedProgram::ConnectedProgram(const std::string& greeting, const std::string& ini) : program(ini) {
  server.SetGreeting(greeting);
  session = &program.Start(server.Address());
  // With the server box the connection is made from the event loop.
  PumpUntil([&] { return session->state.connection.connected; });
}

std::vector<std::string> ConnectedProgram::Lines() const {
  const SharedState& state = session->state;
  return std::vector<std::string>(state.display.screenText.begin() + 1,
                                  state.display.screenText.begin() + 1 + state.display.screenLast);
}

bool ConnectedProgram::WaitForLines(int count) {
  return PumpUntil([&] { return session->state.display.screenLast >= count; });
}

bool ConnectedProgram::WaitForServer(const std::string& text) {
  return PumpUntil([&] { return server.Received().find(text) != std::string::npos; });
}

void ConnectedProgram::Type(const std::string& line) {
  CommandLineBox* box = WindowsOf(*session).statform->sendtextbox;
  // Key clicks know only ASCII: the line is put in as a paste would put it,
  // and Enter is a real key press.
  box->setText(QString::fromLatin1(line.c_str()));
  QTest::keyClick(box, Qt::Key_Return);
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
