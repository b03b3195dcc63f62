#pragma once
// Command files fed to the game: the startup sequence and file replays.

namespace kelda {

class Session;

// Runs the commands of the startup sequence file.
void PlayStartupSequence(Session& session);

}  // namespace kelda
