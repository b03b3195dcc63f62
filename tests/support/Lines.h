#pragma once
// What the command tests read back from the scrollback: the program's own
// messages and the echoed sends, in the order they were stored.

#include <string>
#include <string_view>
#include <vector>

#include "session/Session.h"
#include "screen/Scrollback.h"

namespace kelda::test {

// The texts stored with `kind` since start-up; the program's own lines
// (KELDA, KELDANR) without the prefix and the line end that the terminal
// gives them.
inline std::vector<std::string> LinesOfKind(const Session& session, std::string_view kind) {
  std::vector<std::string> lines;
  const std::string prefix = "\rKELDA:-";
  for (int slot = 1; slot <= session.state.display.screenLast; ++slot) {
    if (session.state.display.screenKind[slot] != kind) continue;
    std::string text = session.state.display.screenText[slot];
    if (kind == kKelda && text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
    if ((kind == kKelda || kind == kKeldaNoPrefix) && !text.empty() && text.back() == '\r') text.pop_back();
    lines.push_back(text);
  }
  return lines;
}

inline std::vector<std::string> Messages(const Session& session) { return LinesOfKind(session, kKelda); }

}  // namespace kelda::test
