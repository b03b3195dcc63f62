// The terminal's two ways of reading a line and its redraw.
//
// The full-colour reading of a line: every run is a non-empty piece of the
// line itself, in order and without overlap, holding no ESC and no control
// character but TAB; a line without ESC is its own text in the defaults; and
// a reset (ESC[0m) in front of a line makes it read as if nothing had come
// before, whatever attributes it starts from.
//
// The classic renderer and its redraw: the terminal that keeps drawn lines
// shows exactly what a terminal drawing everything afresh shows, run for
// run, colour for colour, font for font, after every new line and every
// move of the scroll bar, at any number of lines per screen.
//
// Input: lines per screen, then steps: a byte choosing a line kind or a
// scroll, then the line's text or the scroll position.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "session/Session.h"
#include "flow/Startup.h"
#include "support/FuzzInput.h"
#include "support/FuzzProgram.h"
#include "support/ScriptedDesktop.h"
#include "terminal/ControlSequences.h"
#include "terminal/ClassicTerminal.h"
#include "screen/Scrollback.h"
#include "terminal/SurfaceRuns.h"
#include "screen/SessionTerminal.h"
#include "terminal/Terminal.h"

using kelda::fuzz::Require;

namespace {

// Two classic terminals side by side: the shipped settings without the keys
// of the full-colour terminal, one keeping drawn lines and one not.
struct ClassicPair {
  kelda::test::ScriptedDesktop desktops[2];
  kelda::test::RecordingView views[2];
  std::unique_ptr<kelda::Session> kept;
  std::unique_ptr<kelda::Session> fresh;
};

kelda::ClassicTerminal& Classic(kelda::Session& session) {
  return dynamic_cast<kelda::ClassicTerminal&>(*session.terminal);
}

ClassicPair& Pair(kelda::fuzz::FuzzProgram& program) {
  static ClassicPair* pair = nullptr;
  if (pair != nullptr) return *pair;
  pair = new ClassicPair;
  std::string folder = program.folder + "/classic";
  std::filesystem::create_directories(folder);
  std::istringstream shipped(program.shippedIni);
  std::ofstream ini(folder + "/kelda.ini", std::ios::binary);
  for (std::string line; std::getline(shipped, line);) {
    bool modern = false;
    for (const char* key : {"ColourMode=", "Wrap=", "FollowWindow=", "Scrollback=", "Encoding="}) {
      modern = modern || line.rfind(key, 0) == 0;
    }
    if (!modern) ini << line << "\n";
  }
  ini.close();
  pair->kept = std::make_unique<kelda::Session>(pair->desktops[0], folder, "");
  pair->fresh = std::make_unique<kelda::Session>(pair->desktops[1], folder, "");
  for (int i = 0; i < 2; ++i) pair->views[i].record = false;
  pair->kept->view = &pair->views[0];
  pair->fresh->view = &pair->views[1];
  kelda::StartUp(*pair->kept);
  kelda::StartUp(*pair->fresh);
  Classic(*pair->fresh).drawnLines.reuse = false;
  return *pair;
}

// Back to an empty terminal with the given number of lines per screen.
void Reset(kelda::Session& session, std::int16_t linesPerScreen) {
  kelda::SharedState& state = session.state;
  for (int slot = 1; slot <= kelda::kScreenSlots; ++slot) {
    state.display.screenText[slot].clear();
    state.display.screenKind[slot].clear();
  }
  state.display.screenLast = 0;
  state.display.linesSinceRedraw = 0;
  state.display.scrollBar.SetRange(0, 0);
  kelda::SetLinesPerScreen(session, linesPerScreen);
  kelda::SurfaceRuns& surface = *session.surface;
  surface.Clear();
  surface.SetBackColour(0xFFFFFF);
  surface.SetBold(true);
  surface.SetItalic(false);
  surface.SetUnderline(false);
  surface.SetStrikethru(false);
  Classic(session).drawnLines.shown.clear();
}

void RequireSameScreens(kelda::Session& kept, kelda::Session& fresh, const std::string& step) {
  const kelda::SurfaceRuns& a = *kept.surface;
  const kelda::SurfaceRuns& b = *fresh.surface;
  const std::string keptText = a.DrawnText();
  const std::string freshText = b.DrawnText();
  Require(keptText == freshText, "keeping drawn lines shows what drawing afresh shows",
          {{"after", step}, {"kept", keptText}, {"afresh", freshText}});
  std::vector<kelda::SurfaceRuns::Run> runsA = a.Runs();
  std::vector<kelda::SurfaceRuns::Run> runsB = b.Runs();
  bool same = runsA.size() == runsB.size();
  for (std::size_t i = 0; same && i < runsA.size(); ++i) {
    same = runsA[i].text == runsB[i].text && runsA[i].fore == runsB[i].fore &&
           *runsA[i].font == *runsB[i].font && runsA[i].lineBreak == runsB[i].lineBreak;
  }
  Require(same, "in the same colours and fonts", {{"after", step}, {"shown", keptText}});
  Require(a.BackColour() == b.BackColour() && a.Font() == b.Font(), "leaving the same style behind",
          {{"after", step}});
}

void CheckReading(const std::string& line) {
  const kelda::LineDefaults defaults{0xC8C8C8, 0x12161C, true};
  std::vector<kelda::StyledRun> runs;
  kelda::TextAttributes bold;
  bold.bold = true;
  bold.reverse = true;
  bold.underline = true;
  kelda::StyleLine(line, bold, defaults, runs);
  const char* end = line.data();
  for (const kelda::StyledRun& run : runs) {
    Require(!run.text.empty(), "no run is empty", {{"line", line}});
    Require(run.text.data() >= end && run.text.data() + run.text.size() <= line.data() + line.size(),
            "runs are pieces of the line, in order", {{"line", line}, {"run", run.text}});
    end = run.text.data() + run.text.size();
    for (char c : run.text) {
      auto byte = static_cast<unsigned char>(c);
      Require(byte != 0x1B && (byte >= 0x20 || byte == '\t') && byte != 0x7F,
              "no sequence or control character is drawn", {{"line", line}, {"run", run.text}});
    }
  }

  if (line.find('\x1b') == std::string::npos) {
    std::string controlsLeftOut;
    for (char c : line) {
      auto byte = static_cast<unsigned char>(c);
      if ((byte >= 0x20 && byte != 0x7F) || c == '\t') controlsLeftOut += c;
    }
    kelda::StyleLine(line, {}, defaults, runs);
    std::string shown;
    for (const kelda::StyledRun& run : runs) {
      Require(run.fore == defaults.fore && run.back == defaults.back && !run.bold,
              "plain text is drawn in the defaults", {{"line", line}});
      shown += run.text;
    }
    Require(shown == controlsLeftOut, "plain text is drawn as it stands", {{"line", line}, {"shown", shown}});
  }

  std::vector<kelda::StyledRun> afterReset;
  const std::string reset = "\x1b[0m" + line;
  kelda::TextAttributes endFromAnything = kelda::StyleLine(reset, bold, defaults, afterReset);
  kelda::TextAttributes endFromNothing = kelda::StyleLine(line, {}, defaults, runs);
  bool same = afterReset.size() == runs.size() && endFromAnything == endFromNothing;
  for (std::size_t i = 0; same && i < runs.size(); ++i) {
    same = afterReset[i].text == runs[i].text && afterReset[i].fore == runs[i].fore &&
           afterReset[i].back == runs[i].back && afterReset[i].bold == runs[i].bold &&
           afterReset[i].faint == runs[i].faint && afterReset[i].italic == runs[i].italic &&
           afterReset[i].underline == runs[i].underline && afterReset[i].strikethrough == runs[i].strikethrough;
  }
  Require(same, "a reset reads as if nothing had come before", {{"line", line}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelda::fuzz::FuzzProgram& program = kelda::fuzz::StartedProgram();
  ClassicPair& pair = Pair(program);
  kelda::fuzz::FuzzInput input(data, size);
  const auto linesPerScreen = static_cast<std::int16_t>(10 + input.Byte() % 31);
  Reset(*pair.kept, linesPerScreen);
  Reset(*pair.fresh, linesPerScreen);

  static const std::string_view kKinds[] = {kelda::kRecv, kelda::kRecvHighlighted, kelda::kSend, kelda::kKelda,
                                            kelda::kKeldaNoPrefix};
  for (int steps = 0; !input.Empty() && steps < 400; ++steps) {
    const std::uint8_t choice = input.Byte();
    if (choice % 8 == 7) {
      const int position = static_cast<std::uint16_t>(input.Int16()) % (kelda::kScreenSlots + 1);
      kelda::SetScrollValue(*pair.kept, position);
      kelda::SetScrollValue(*pair.fresh, position);
      RequireSameScreens(*pair.kept, *pair.fresh, "scrolling to " + std::to_string(position));
      continue;
    }
    const std::string line = input.Text();
    CheckReading(line);
    const std::string_view kind = kKinds[choice % 5];
    kelda::PrintToScreen(*pair.kept, line, kind);
    kelda::PrintToScreen(*pair.fresh, line, kind);
    RequireSameScreens(*pair.kept, *pair.fresh, "the line " + line);
  }
  return 0;
}
