#pragma once
// What the terminal surface `terminalSurface` shows: everything drawn since the
// last clear, kept as a list of runs (text, colour, font) and line breaks.
// The terminals draw here; the surface widget paints from it. Drawing a line
// therefore costs no rasterising, and tests read the runs to see exactly
// what is on screen and in which colour.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Colour.h"
#include "platform/TextEncoding.h"
#include "terminal/ControlSequences.h"

namespace kelda {

struct SurfaceFont {
  std::string name;
  double size = 9.75;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethru = false;
  bool operator==(const SurfaceFont&) const = default;
};

class SurfaceRuns {
 public:
  // One piece of what is drawn: text in one colour and font, or a line break.
  // A run with a background of its own (ownBack) paints it behind its text.
  struct Run {
    std::string_view text;
    Colour fore = 0;
    const SurfaceFont* font = nullptr;
    bool lineBreak = false;
    Colour back = 0;
    bool ownBack = false;
    TextCoding coding = TextCoding::Latin1;
    bool operator==(const Run& other) const {
      return text == other.text && fore == other.fore && *font == *other.font && lineBreak == other.lineBreak &&
             back == other.back && ownBack == other.ownBack && coding == other.coding;
    }
  };

  // A run as it is kept: its text lies in the arena, its font in Fonts().
  struct StoredRun {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    Colour fore = 0;
    Colour back = 0;
    std::uint32_t font = 0;  // index into Fonts()
    bool lineBreak = false;
    bool ownBack = false;
    TextCoding coding = TextCoding::Latin1;
  };

  // Which stored line a row of the surface shows, and the character of that
  // line's visible text the row starts at; rows drawn outside any line have
  // none. Selections and find matches are kept in these terms, so they stay
  // on their text while the window moves.
  static constexpr std::uint64_t kNoLine = UINT64_MAX;
  struct RowTag {
    std::uint64_t line = kNoLine;
    std::uint32_t column = 0;
    bool operator==(const RowTag&) const = default;
  };

  SurfaceRuns();

  // Erase everything; drawing starts again at the top-left corner.
  void Clear();
  void SetForeColour(Colour colour) {
    fore_ = colour;
    ++generation_;
  }
  // The background is one colour for the whole surface; what is drawn stays.
  void SetBackColour(Colour colour);
  Colour BackColour() const { return back_; }

  void SetFontName(const std::string& name);
  void SetFontSize(double size);
  void SetBold(bool on);
  void SetItalic(bool on);
  void SetUnderline(bool on);
  void SetStrikethru(bool on);
  const SurfaceFont& Font() const { return font_; }
  // Counts the changes of the font, so that its measures are taken again.
  std::uint64_t FontGeneration() const { return fontGeneration_; }

  // How the bytes drawn from now on become characters.
  void SetCoding(TextCoding coding) { coding_ = coding; }
  // Control characters shown as their pictures (ESC as a visible sign, TAB
  // as a blank) rather than as whatever the font makes of them.
  void SetShowControls(bool on);
  bool ShowControls() const { return showControls_; }

  // Draw at the drawing position without ending the line: each CR, each LF
  // and each CR LF pair in the text starts a new line.
  void Draw(std::string_view text);
  // Draw styled pieces of one row, each in its own colours and attributes
  // over the surface's font. Line ends in them are not looked for.
  void DrawStyled(std::span<const StyledRun> pieces);
  // The row being drawn shows `line` from character `column` on; the rows
  // that its line ends start continue the same line.
  void BeginRow(std::uint64_t line, std::uint32_t column = 0);
  const std::vector<RowTag>& RowTags() const { return rowTags_; }
  // Draw and then end the line.
  void DrawLine(std::string_view text);
  // End the line at the drawing position.
  void EndLine();

  // While one lives, a refresh only schedules a paint, so that a burst of
  // received lines is painted once, as it stands at the end; the full-colour
  // terminal then draws only the rows on screen, once, when the batch ends.
  class BatchedPaint {
   public:
    explicit BatchedPaint(SurfaceRuns& runs) : runs_(runs) { ++runs_.batchDepth_; }
    ~BatchedPaint() { --runs_.batchDepth_; }
    BatchedPaint(const BatchedPaint&) = delete;
    BatchedPaint& operator=(const BatchedPaint&) = delete;

   private:
    SurfaceRuns& runs_;
  };
  bool Batched() const { return batchDepth_ > 0; }

  // What is drawn since the last clear, in order.
  std::vector<Run> Runs() const;
  std::size_t RunCount() const { return runs_.size(); }
  // Forgets the first `count` runs, as if they had never been drawn.
  void DropFront(std::size_t count);
  // The runs as they are kept, for painting.
  const std::vector<StoredRun>& Stored() const { return runs_; }
  std::string_view Arena() const { return arena_; }
  const std::vector<SurfaceFont>& Fonts() const { return fonts_; }

  // The attributes that drawing carries from one line to the next (the fore
  // colour is set afresh for every line and is not part of it).
  struct Style {
    Colour back = 0;
    std::uint32_t font = 0;  // index into the fonts used since the last clear
    bool operator==(const Style&) const = default;
  };
  Style CurrentStyle() { return {back_, CurrentFontIndex()}; }
  // Counts every change to what is drawn or how it is drawn, so a caller
  // can tell whether anyone else has drawn since it last did.
  std::uint64_t Generation() const { return generation_; }
  // The drawn text with each line break as "\n".
  std::string DrawnText() const;

  // Told once when what is drawn changes, until the next Painted(): the
  // widget schedules its paint.
  std::function<void()> onChanged;
  void Painted() { changeNoticed_ = false; }
  // Told of every change of the font: what fits the surface may change.
  std::function<void()> onFontChanged;
  // Asked before a paint: the terminal draws what a batch left to draw.
  std::function<void()> beforePaint;
  // Something outside the runs changed how they look (the selection, say).
  void Changed();

 private:
  void FontChanged();
  std::uint32_t CurrentFontIndex();
  std::uint32_t StyledFontIndex(const StyledRun& piece);
  void AppendText(std::string_view text);
  void AppendRun(std::string_view text, Colour fore, Colour back, bool ownBack, std::uint32_t font);
  void AppendBreak();
  void CompactArena();

  Colour fore_ = 0;
  Colour back_ = 0xFFFFFF;
  SurfaceFont font_;
  std::uint64_t fontGeneration_ = 0;
  // Every distinct font that runs have used since the last clear; a run
  // refers to one by index, so runs stay small.
  std::vector<SurfaceFont> fonts_;
  std::uint32_t fontIndex_ = 0;
  bool fontIndexValid_ = false;
  // The text of all runs, one after the other; cleared without freeing so
  // that redrawing costs no allocation.
  std::string arena_;
  std::vector<StoredRun> runs_;
  // One tag per row: a row for each line break, and the row being drawn.
  std::vector<RowTag> rowTags_{RowTag{}};
  std::uint32_t column_ = 0;  // of the drawing position in its line
  TextCoding coding_ = TextCoding::Latin1;
  bool showControls_ = false;
  // The fonts of styled pieces by their attributes (bold, italic,
  // underline, strikethrough), found once per font change.
  std::uint32_t styledFonts_[16] = {};
  std::uint16_t styledFontsKnown_ = 0;
  bool changeNoticed_ = false;
  std::uint64_t generation_ = 0;
  int batchDepth_ = 0;
};

}  // namespace kelda
