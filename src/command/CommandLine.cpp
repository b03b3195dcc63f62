#include "command/CommandLine.h"

#include "app/Session.h"

namespace kelda {

void SubmitCommandLine(Session&) {}
bool CommandLineKeyDown(Session&, int) { return false; }
void RunCommandList(Session&, std::string& text) { text.clear(); }

}  // namespace kelda
