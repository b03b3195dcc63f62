#pragma once
// What a received line is to become, decided while its stages and the
// actions of its triggers run, and carried with the line to the screen and
// to speech.

namespace kelda {

struct LineFate {
  // #nospeak in an action of the line's trigger: shown, never spoken.
  bool spoken = true;
};

}  // namespace kelda
