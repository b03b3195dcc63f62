// scrollback-bench: what a long scrollback costs the player.
//
// Fills the full-colour terminal, set up as it ships (ColourMode=Full,
// Wrap=1, FollowWindow=1, Encoding=Auto) with a scrollback as long as LINES,
// with LINES lines of the made-up game text, received as the game sends them.
// Then it measures, with the window shown and its event loop running:
//
//   find_ms_per_key_hit    the window time a keystroke in the find bar costs
//   find_ms_per_key_miss   while typing a word that is there (only in the
//                          oldest line) and one that is not: the longest the
//                          window is held at once, the worst key of the word
//   rewrap_first_paint_ms  from a resize of the terminal to its first
//                          repaint, the worst of three resizes
//   bytes_per_line         the memory the stored lines take, per line
//   text_bytes_per_line    the lines' own bytes (as the game sent them, their
//                          colour sequences included, no line end), per line
//   rss_mb                 the program's resident memory with the lines stored
//
//   scrollback-bench [LINES] [--detail]
//   scrollback-bench --zeros MEGABYTES
//
// LINES is 1000000 unless given (0 to 1000000; 0 measures the program as it
// starts). --detail adds how long each answer took in all.
//
// --zeros feeds the terminal as it ships (Scrollback=20000) MEGABYTES of
// zero bytes, what a hostile game's few hundred kilobytes of compressed
// zeros inflate to: lines of the longest kind, 32 KiB each. It prints the
// resident memory before and after (rss_mb_before, rss_mb), the lines held
// and their bytes (lines_held, text_mb).

#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "BenchSetup.h"
#include "flow/Incoming.h"
#include "session/Session.h"
#include "flow/Startup.h"
#include "net/Receive.h"
#include "platform/TextRules.h"
#include "terminal/FullColourTerminal.h"
#include "terminal/LineRing.h"
#include "ui/FindBar.h"
#include "ui/TerminalWindow.h"
#include "ui/TerminalSurface.h"

namespace {

using namespace kelda;
using namespace kelda::bench;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Bytes the heap has handed out and not had back.
std::size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The full-colour terminal, when the session has it.
FullColourTerminal* FullColour(Session& session) { return dynamic_cast<FullColourTerminal*>(session.terminal.get()); }

TerminalWindow& TerminalWindowOf(Session& session) { return *static_cast<Windows*>(session.view)->terminalWindow; }

// Whether the window still has find or layout work queued for later.
bool WorkQueued(Session& session) {
  return TerminalWindowOf(session).Finding() || (FullColour(session) && !FullColour(session)->Model().RowsSettled());
}

// Lets the window handle what is queued; the longest single turn of the
// event loop, in milliseconds.
double RunQueued(Session& session) {
  double longest = 0;
  for (int quietTurns = 0; quietTurns < 3;) {
    auto start = Clock::now();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    longest = std::max(longest, MsSince(start));
    quietTurns = WorkQueued(session) ? 0 : quietTurns + 1;
  }
  return longest;
}

struct KeyFigures {
  double held = 0;    // the longest the window was held at once
  double answer = 0;  // from the key to the last of its work
};

// Types `word` into the find bar key by key: the worst key of the word.
KeyFigures TypeWord(Session& session, const std::string& word) {
  QLineEdit* field = TerminalWindowOf(session).findBar->findText;
  field->clear();
  RunQueued(session);
  KeyFigures worst;
  for (char c : word) {
    auto start = Clock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(field, &release);
    double held = MsSince(start);
    held = std::max(held, RunQueued(session));
    worst.held = std::max(worst.held, held);
    worst.answer = std::max(worst.answer, MsSince(start));
  }
  return worst;
}

// From a resize of the terminal window to the end of its next paint.
double ResizeToPaint(Session& session, int width) {
  QMdiSubWindow* window = TerminalWindowOf(session).SubWindow();
  const TerminalSurface& surface = *TerminalWindowOf(session).terminalSurface;
  const std::uint64_t paints = surface.PaintCount();
  auto start = Clock::now();
  window->resize(width, window->height());
  while (surface.PaintCount() == paints && MsSince(start) < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return MsSince(start);
}

// The program started in a folder of its own with `settings` as kelda.ini,
// its windows made and its queued work done; the windows go before the
// session, the folder last.
struct StartedProgram {
  explicit StartedProgram(const std::string& settings)
      : folder(std::make_unique<ProgramFolder>(settings)),
        session(std::make_unique<Session>(desktop, folder->Path(), "")),
        windows(OpenWindows(desktop, *session)) {
    StartUp(*session);
    RunQueued(*session);
  }
  std::unique_ptr<ProgramFolder> folder;
  BenchDesktop desktop;
  std::unique_ptr<Session> session;
  std::unique_ptr<Windows> windows;
};

// The terminal as it ships takes `megabytes` of zeros.
int FloodWithZeros(long megabytes, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  StartedProgram program(SettingsWith(true));
  Session* session = program.session.get();
  if (!FullColour(*session)) {
    std::fprintf(stderr, "scrollback-bench: the full-colour terminal did not start\n");
    return 1;
  }
  const double before = ResidentMb();
  const std::string zeros(1 << 20, '\0');
  for (long megabyte = 0; megabyte < megabytes; ++megabyte) {
    for (std::size_t at = 0; at < zeros.size(); at += 1024) {
      HandleReceived(*session, std::string_view(zeros).substr(at, 1024), true);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  HandleReceived(*session, "\r\n", false);
  RunQueued(*session);
  const LineRing& ring = FullColour(*session)->Model().Lines();
  std::size_t textBytes = 0;
  for (std::uint64_t line = ring.First(); line < ring.End(); ++line) textBytes += ring.At(line).text.size();
  std::printf("rss_mb_before: %.1f\n", before);
  std::printf("rss_mb: %.1f\n", ResidentMb());
  std::printf("lines_held: %zu\n", ring.Size());
  std::printf("text_mb: %.1f\n", static_cast<double>(textBytes) / (1024.0 * 1024.0));
  std::fflush(stdout);
  program.folder.reset();
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  long lines = 1000000;
  bool detail = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--zeros") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long megabytes = std::strtol(argv[i + 1], &end, 10);
      if (*end != '\0' || megabytes < 0 || megabytes > 4096) {
        std::fprintf(stderr, "usage: scrollback-bench --zeros MEGABYTES (0 to 4096)\n");
        return 1;
      }
      return FloodWithZeros(megabytes, argv);
    }
    if (std::strcmp(argv[i], "--detail") == 0) {
      detail = true;
    } else {
      char* end = nullptr;
      lines = std::strtol(argv[i], &end, 10);
      if (*end != '\0' || lines < 0 || lines > static_cast<long>(kMaxScrollback)) {
        std::fprintf(stderr, "usage: scrollback-bench [LINES (0 to %zu)] [--detail]\n", kMaxScrollback);
        return 1;
      }
    }
  }

  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);

  // The terminal as it ships, with room for every line.
  std::string settings = SettingsWith(true);
  const std::string shipped = "Scrollback=20000\n";
  settings.replace(settings.find(shipped), shipped.size(),
                   "Scrollback=" + Decimal(std::max(lines, 100L)) + "\nFollowWindow=1\n");
  StartedProgram program(settings);
  Session* session = program.session.get();
  if (!FullColour(*session)) {
    std::fprintf(stderr, "scrollback-bench: the full-colour terminal did not start\n");
    return 1;
  }
  const LineRing& ring = FullColour(*session)->Model().Lines();

  const std::size_t heapBefore = HeapInUse();
  const std::uint64_t storedBefore = ring.End();
  if (lines > 0) {
    // The word that is there stands in the oldest line alone, so that
    // finding it looks through everything.
    std::string corpus = "A wyrmling sleeps here, curled around its hoard.\r\n" +
                         MakeCorpus(static_cast<std::size_t>(lines - 1));
    for (std::size_t at = 0; at < corpus.size(); at += 1024) {
      HandleReceived(*session, std::string_view(corpus).substr(at, 1024), at + 1024 < corpus.size());
    }
  }
  RunQueued(*session);
  const std::size_t heapAfter = HeapInUse();
  const std::uint64_t stored = ring.End() - storedBefore;
  std::size_t textBytes = 0;
  for (std::uint64_t line = storedBefore; line < ring.End(); ++line) textBytes += ring.At(line).text.size();
  const double rss = ResidentMb();

  // Narrower by a quarter, back, and narrower again.
  const int width = TerminalWindowOf(*session).SubWindow()->width();
  double rewrap = 0;
  for (int w : {width - width / 4, width, width - width / 4}) rewrap = std::max(rewrap, ResizeToPaint(*session, w));
  auto settled = Clock::now();
  RunQueued(*session);
  const double settleMs = MsSince(settled);

  TerminalWindowOf(*session).OpenFindBar();
  RunQueued(*session);
  const KeyFigures hit = TypeWord(*session, "wyrmling");
  const KeyFigures miss = TypeWord(*session, "xylophone");

  const double perLine = stored > 0 ? 1.0 / static_cast<double>(stored) : 0.0;
  std::printf("find_ms_per_key_hit: %.2f\n", hit.held);
  std::printf("find_ms_per_key_miss: %.2f\n", miss.held);
  std::printf("rewrap_first_paint_ms: %.2f\n", rewrap);
  std::printf("bytes_per_line: %.1f\n", static_cast<double>(heapAfter - heapBefore) * perLine);
  std::printf("text_bytes_per_line: %.1f\n", static_cast<double>(textBytes) * perLine);
  std::printf("rss_mb: %.1f\n", rss);
  if (detail) {
    std::printf("lines_stored: %llu\n", static_cast<unsigned long long>(stored));
    std::printf("find_ms_to_answer_hit: %.2f\n", hit.answer);
    std::printf("find_ms_to_answer_miss: %.2f\n", miss.answer);
    std::printf("rewrap_ms_to_settle: %.2f\n", settleMs);
  }
  std::fflush(stdout);
  // Ending here spares the long teardown of a million lines.
  program.folder.reset();
  std::_Exit(0);
}
