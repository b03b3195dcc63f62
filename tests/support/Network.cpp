#include "support/Network.h"

#include "app/Session.h"

namespace kelda::test {

ConnectedProgram::ConnectedProgram(const std::string& greeting, const std::string& ini) : program(ini) {
  server.SetGreeting(greeting);
  session = &program.Start(server.Address());
}

std::vector<std::string> ConnectedProgram::Lines() const {
  const SharedState& state = session->state;
  return std::vector<std::string>(state.screenText.begin() + 1, state.screenText.begin() + 1 + state.screenLast);
}

bool ConnectedProgram::WaitForLines(int count) {
  return PumpUntil([&] { return session->state.screenLast >= count; });
}

bool ConnectedProgram::WaitForServer(const std::string& text) {
  return PumpUntil([&] { return server.Received().find(text) != std::string::npos; });
}

}  // namespace kelda::test
