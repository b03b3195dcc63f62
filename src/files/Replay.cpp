/*
 * Starting the startup sequence returns at once, leaving the session unchanged.
 */
#include "files/Replay.h"

#include "app/Session.h"

namespace kelda {

void PlayStartupSequence(Session&) {}

}  // namespace kelda
