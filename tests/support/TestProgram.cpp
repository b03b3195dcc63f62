#include "support/TestProgram.h"

#include <map>

namespace kelda::test {

namespace {

// The windows of every session a test program has started, by session.
std::map<const Session*, Windows*>& Started() {
  static std::map<const Session*, Windows*> started;
  return started;
}

}  // namespace

Windows& WindowsOf(const Session& session) { return *Started().at(&session); }

TestProgram::~TestProgram() {
  // The windows go first: their handlers refer to the session.
  if (session) Started().erase(session.get());
  windows.reset();
}

void TestProgram::OpenView() {
  windows = std::make_unique<Windows>(*session);
  session->view = windows.get();
  Started()[session.get()] = windows.get();
}

}  // namespace kelda::test
