// The one rule by which the program opens files: a name is opened without
// blocking and never as the controlling terminal, and only then is the open
// file looked at.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "session/Session.h"
#include "automation/Triggers.h"
#include "platform/RegularFiles.h"
#include "support/CoreProgram.h"

namespace kelda {
namespace {

// A program without a terminal of its own (a desktop starts it so) takes the
// first terminal it opens for its controlling one, unless the open says
// otherwise; the terminal could then stop it, or its hang-up end it. A name
// of a terminal is no regular file, so nothing is read or written, and no
// opening of it may make it the program's terminal either.
TEST(RegularFiles, NoNameOfATerminalBecomesTheProgramsTerminal) {
  test::CoreProgram program;
  Session& session = program.Start();
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string terminal = ::ptsname(master);
  std::filesystem::create_symlink(terminal, "terminal.txt");
  std::filesystem::create_symlink(terminal, "trigger.txt");

  const struct {
    const char* opener;
    std::function<void()> open;
  } openers[] = {
      {"ReadRegularFile", [] { ReadRegularFile("terminal.txt"); }},
      {"ReadRefusal", [] { ReadRefusal("terminal.txt"); }},
      {"WriteRegularFile", [&] { WriteRegularFile("terminal.txt", {"x"}, WriteMode::Append, session.settings.iniPath); }},
      {"the trigger file", [&] { LoadTriggers(session); }},
  };
  for (const auto& opener : openers) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A session of its own has no terminal until it opens one.
      ::setsid();
      opener.open();
      const int controlling = ::open("/dev/tty", O_RDWR | O_NOCTTY);
      ::_exit(controlling >= 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << opener.opener << " took the terminal";
  }
  EXPECT_EQ(ReadRefusal("terminal.txt"), ENXIO);
  ::close(master);
}

}  // namespace
}  // namespace kelda
