#include "screen/SessionTerminal.h"

#include <QTimer>
#include <algorithm>
#include <cstdint>

#include "session/Session.h"
#include "session/View.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "screen/Caption.h"
#include "screen/Scrollback.h"
#include "terminal/SurfaceRuns.h"
#include "terminal/Terminal.h"

namespace kelda {

namespace {

// The font the terminal was designed with, written to [Display] when the
// settings hold none.
const SurfaceFont& DesignedFont() {
  static const SurfaceFont font{"DejaVu Sans Mono", 9.75, true, false, false, false};
  return font;
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// What the session's terminal reports goes to the session's view and caption.
class SessionOutlet : public TerminalOutlet {
 public:
  explicit SessionOutlet(Session& session) : session_(session) {}
  // Within a receive, or a batch of them, the bar is shown once, at the end.
  void ShowScrollBar(const ScrollBarState& bar) override {
    if (holding > 0 || session_.surface->Batched()) {
      barPending = true;
      return;
    }
    session_.view->ShowScrollBar(bar);
  }
  void ShowCaption(std::string_view caption) override { SetCaption(session_, caption); }
  void ForgetMarks() override { session_.view->ForgetMarks(); }
  TerminalSize Fits() override { return session_.view->TerminalFits(); }

  int holding = 0;
  bool barPending = false;

 private:
  Session& session_;
};

// The session's terminal reports to a session outlet, made with it.
SessionOutlet* OutletOf(Session& session) { return static_cast<SessionOutlet*>(session.terminalOutlet.get()); }

}  // namespace

void LoadTerminal(Session& session) {
  SurfaceRuns& surface = *session.surface;
  const SurfaceFont& designed = DesignedFont();
  if (IsNoDefault(ReadSetting(session.settings, key::kFontName))) {
    WriteSetting(session.settings, key::kFontName, designed.name);
    WriteSetting(session.settings, key::kFontSize, ShortestDecimal(designed.size));
    WriteSetting(session.settings, key::kFontItalic, TrueFalse(designed.italic));
    WriteSetting(session.settings, key::kFontBold, TrueFalse(designed.bold));
    WriteSetting(session.settings, key::kFontUnderline, TrueFalse(designed.underline));
    WriteSetting(session.settings, key::kFontStrikethru, TrueFalse(designed.strikethru));
    WriteSetting(session.settings, key::kLinesPerScreen, kDesignedLinesPerScreenText);
  }
  surface.SetFontName(ReadSetting(session.settings, key::kFontName));
  double size = static_cast<float>(LeadingNumber(ReadSetting(session.settings, key::kFontSize)));
  // A size that is no usable number keeps the designed size.
  surface.SetFontSize(size >= 1.0 && size <= 200.0 ? size : designed.size);
  surface.SetItalic(ReadTruth(ReadSetting(session.settings, key::kFontItalic), designed.italic));
  surface.SetBold(ReadTruth(ReadSetting(session.settings, key::kFontBold), designed.bold));
  surface.SetUnderline(ReadTruth(ReadSetting(session.settings, key::kFontUnderline), designed.underline));
  surface.SetStrikethru(ReadTruth(ReadSetting(session.settings, key::kFontStrikethru), designed.strikethru));

  const TerminalOptions options = ReadTerminalOptions(session.settings);
  session.terminalOutlet = std::make_unique<SessionOutlet>(session);
  session.terminal =
      MakeTerminal({session.state.display, surface, session.state.palette, *session.terminalOutlet}, options);

  double lines = RoundHalfEven(LeadingNumber(ReadSetting(session.settings, key::kLinesPerScreenRead)));
  if (!FitsLinesPerScreen(lines)) {
    SetLinesPerScreen(session, kDesignedLinesPerScreen);
    WriteSetting(session.settings, key::kLinesPerScreen, kDesignedLinesPerScreenText);
  } else {
    SetLinesPerScreen(session, static_cast<std::int16_t>(lines));
  }

  // A font of another size changes how many rows and columns fit.
  if (options.fullColour || options.followWindow) surface.onFontChanged = [&session] { FitTerminal(session); };
  FitTerminal(session);
}

HeldScrollBar::HeldScrollBar(Session& session) : session_(session) {
  if (SessionOutlet* outlet = OutletOf(session_)) ++outlet->holding;
}

HeldScrollBar::~HeldScrollBar() {
  SessionOutlet* outlet = OutletOf(session_);
  if (outlet == nullptr || --outlet->holding > 0 || session_.surface->Batched() || !outlet->barPending) return;
  outlet->barPending = false;
  session_.view->ShowScrollBar(session_.state.display.scrollBar);
}

void ShowTerminalUpToDate(Session& session) {
  if (session.terminal) session.terminal->DrawPending();
  if (SessionOutlet* outlet = OutletOf(session); outlet && outlet->barPending) {
    outlet->barPending = false;
    session.view->ShowScrollBar(session.state.display.scrollBar);
  }
  session.view->RefreshTerminal();
}

void FitTerminal(Session& session) {
  if (session.terminal) session.terminal->Fit();
  // The game hears the new size once the resize or font change has settled.
  if (session.WindowSizeWait) session.WindowSizeWait->start();
}

void RedrawTerminal(Session& session) { ScrollRedraw(session, session.state.display.scrollBar.value); }

void ScrollBarMoved(Session& session, int position) {
  session.state.display.scrollBar.value = position;
  ScrollRedraw(session, position);
}

void SetScrollValue(Session& session, int position) { session.terminal->SetScrollValue(position); }

namespace {

// A page step of the scroll bar, as its own page keys take it.
void StepPage(Session& session, int direction) {
  session.terminal->BringScrollBarUpToDate();
  const ScrollBarState& bar = session.state.display.scrollBar;
  const long long position = static_cast<long long>(bar.value) + static_cast<long long>(direction) * bar.pageStep;
  SetScrollValue(session, static_cast<int>(std::clamp<long long>(position, INT32_MIN, INT32_MAX)));
}

}  // namespace

void PageBack(Session& session) { StepPage(session, -1); }
void PageForward(Session& session) { StepPage(session, +1); }

void ScrollToNewest(Session& session) { session.terminal->ScrollToNewest(); }

void SetLinesPerScreen(Session& session, std::int16_t lines) { session.terminal->SetLinesPerScreen(lines); }

}  // namespace kelda
