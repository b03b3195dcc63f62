#pragma once
// A throw-away program folder with its own kelda.ini, which is also the
// current folder while the test runs, and a session started in it with its
// windows.

#include <memory>

#include "support/CoreProgram.h"
#include "ui/Windows.h"

namespace kelda::test {

class TestProgram : public CoreProgram {
 public:
  using CoreProgram::CoreProgram;
  ~TestProgram() override;

  std::unique_ptr<Windows> windows;

 protected:
  // The session's windows, made before start-up as main() makes them.
  void OpenView() override;
};

// The windows of a session that a TestProgram started.
Windows& WindowsOf(const Session& session);

}  // namespace kelda::test
