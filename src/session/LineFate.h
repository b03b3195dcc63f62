#pragma once
// What a received line is to become, decided while its stages and the
// actions of its triggers run, and carried with the line to the screen, the
// log and speech.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/Colour.h"

namespace kelda {

// A colour a trigger gives a line, or a part of it.
struct Highlight {
  Colour colour = 0;
  // The part coloured, in bytes of the line as the player sees it (its
  // escape sequences left out); the whole line from `begin` when `end` is npos.
  std::size_t begin = 0;
  std::size_t end = std::string::npos;
  bool operator==(const Highlight&) const = default;
};

struct LineFate {
  bool fired = false;  // a trigger fired: shown highlighted (RECVH)
  bool gag = false;    // #gag: neither shown nor spoken
  std::optional<std::string> shownAs;  // #sub: shown and spoken in place of the line
  std::vector<Highlight> highlights;   // #highlight
  // #nospeak in an action of the line's trigger: shown, never spoken.
  bool spoken = true;
};

}  // namespace kelda
