#pragma once
// The full-colour terminal ([Display] ColourMode=Full): keeps the surface's
// runs showing the model's window of rows and the scroll bar in step with
// it. A new line while the window follows the newest one adds its rows at
// the bottom and lets the top ones go; anything else draws the window
// afresh, which lays out only rows not seen before.

#include <QObject>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/Terminal.h"
#include "terminal/TerminalModel.h"

namespace kelda {

class SurfaceRuns;

class FullColourTerminal : public Terminal {
 public:
  FullColourTerminal(const TerminalParts& parts, const TerminalOptions& options);
  ~FullColourTerminal() override;

  TerminalModel& Model() { return model_; }

  bool FullColour() const override { return true; }
  // Stores a line (line ends inside it start further lines) and shows it.
  using Terminal::Print;
  void Print(const std::string& text, std::string_view kind, std::span<const Highlight> highlights) override;
  void ShowWaiting(const std::string& text) override;
  void ForgetWaiting() override { waiting_.reset(); }
  bool HasWaitingLine() const override { return waiting_.has_value(); }
  // The scroll bar was moved to `position`, a row.
  void ScrollTo(int position) override;
  void ScrollToNewest() override;
  // Brings the scroll bar up to date now (new lines bring it up to date once
  // the events run).
  void BringScrollBarUpToDate() override { UpdateScrollBar(); }
  // While the surface's paint is batched, the newest lines are stored and
  // counted but not drawn: once the batch is done, only the rows they leave
  // on screen are cut and drawn, however many lines went past.
  void DrawPending() override;
  void Reveal(LinePlace place) override;
  // Takes the surface's size and font, the line count and ANSI handling as
  // they now are; draws again when the rows change.
  void Fit() override;
  SearchedLines Lines() const override;
  const std::string& SeenText(const std::string& line, std::string& scratch) const override;
  std::function<bool(std::string& line)> GameLinesNewestFirst() const override;

  void Redraw();

  // Off: every change draws the window afresh.
  bool reuse = true;

 private:
  void PrintLines(std::string_view text, std::string_view kind, std::span<const Highlight> highlights);
  // Draws the rows of `line` from `firstRow` on while fewer than `limit` are shown.
  void DrawRows(std::uint64_t line, std::uint32_t firstRow, std::size_t limit);
  void ShowNewest(std::uint64_t line);
  // Draws the window again now, or once the batch is done.
  void RedrawOnceShown();
  // Stores a game line in the line that showed it waiting, or as a new line
  // when the scrollback has let that one go; returns the line it is in.
  std::uint64_t FillWaiting(std::uint64_t line, std::string_view text, std::string_view kind,
                            std::span<const Highlight> highlights = {});
  void ScrollBarChanged();
  void UpdateScrollBar();
  // Cuts the rows a change of width left uncut, a little at a time while the
  // window is idle, and brings the scroll bar up to date as they come.
  void SettleLater();

  struct ShownRow {
    RowPlace place;
    std::size_t runs = 0;
  };

  SurfaceRuns& surface_;
  // Posts the scroll bar's update; going, it takes a posted update with it.
  std::unique_ptr<QObject> barContext_;
  bool barPending_ = false;
  bool settlePending_ = false;
  TerminalModel model_;
  bool wrap_;
  std::deque<ShownRow> shown_;
  std::uint64_t generation_ = 0;  // the surface's, after our last drawing
  WrappedLine rows_;
  // The line showing the game's line still waiting for its end.
  std::optional<std::uint64_t> waiting_;
  // Lines of a batch are stored and not drawn yet.
  bool drawPending_ = false;
};

}  // namespace kelda
