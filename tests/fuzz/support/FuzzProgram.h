#pragma once
// A started program for the targets that need the whole session: the
// session core without windows (Qt Core's event loop, a view that records
// nothing), a throw-away program folder (also the current folder) holding
// the shipped kelda.ini, the scripted desktop with its clock standing still,
// and the session after start-up. libFuzzer calls a target many times in one
// process, so the program is built on first use and kept for the whole run.

#include <string>

#include "session/Session.h"
#include "support/RecordingView.h"
#include "support/ScriptedDesktop.h"

namespace kelda::fuzz {

struct FuzzProgram {
  std::string folder;
  std::string shippedIni;
  test::ScriptedDesktop desktop;
  test::RecordingView view;
  Session* session = nullptr;

  // Puts the shipped kelda.ini back, so that what one input stored never
  // reaches the next, and forgets the boxes shown so far.
  void Reset();
};

FuzzProgram& StartedProgram();

}  // namespace kelda::fuzz
