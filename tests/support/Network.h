#pragma once
// A program connected to a loopback server, for the network tests.

#include <string>

#include "support/LoopbackServer.h"
#include "support/TestProgram.h"

namespace kelda::test {

class ConnectedProgram {
 public:
  // Starts the program with the server's address on its command line; the
  // server greets with `greeting` so that the first receive returns at once.
  explicit ConnectedProgram(const std::string& greeting = "Welcome\r\n",
                            const std::string& ini = DefaultIni());

  // The texts of the scrollback slots 1..screenLast.
  std::vector<std::string> Lines() const;
  // Lets the Reader poll until `count` lines are stored (or five seconds pass).
  bool WaitForLines(int count);
  // Lets the Reader poll until a stored line reads `text` (its line end left
  // out): the greeting, say, before a test counts the lines after it.
  bool WaitForShown(const std::string& text);
  // Lets the Reader poll until the server has received `text`.
  bool WaitForServer(const std::string& text);

  // Lets the events run until no PAUSE waits (or three seconds pass).
  bool WaitForPauses();

  // Puts the line into the command line and presses Enter.
  void Type(const std::string& line);
  // What the server has received once a marker line typed after it has
  // arrived, the marker left out; the server's record starts afresh.
  std::string ReceivedBeforeMarker();

  LoopbackServer server;
  TestProgram program;
  Session* session = nullptr;
};

}  // namespace kelda::test
