#pragma once
// What a received line is to become, decided while its stages and the
// actions of its triggers run, and carried with the line to the screen and
// to speech.

#include <optional>

#include "platform/Colour.h"

namespace kelda {

struct LineFate {
  // #nospeak in an action of the line's trigger: shown, never spoken.
  bool spoken = true;
  // A script's trigger hid the line: neither shown nor spoken.
  bool gagged = false;
  // A script's trigger highlighted it: shown as a line a trigger fired.
  std::optional<Colour> highlight;
};

}  // namespace kelda
