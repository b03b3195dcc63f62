#pragma once
// The terminal surface `statdata`: a drawing surface that keeps what was
// drawn since the last clear as a list of runs (text, colour, font) and line
// breaks, and paints from that list. Drawing a line therefore costs no
// rasterising; the paint event lays the runs out.

#include <QColor>
#include <QStaticText>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Colour.h"
#include "platform/TextEncoding.h"
#include "terminal/ControlSequences.h"
#include "terminal/Find.h"

class QPainter;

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

class TerminalSurface : public QWidget {
  Q_OBJECT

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
  // A stretch of lines' text painted with a background of its own: the
  // selection, a find match.
  struct Highlight {
    LinePlace from;
    LinePlace to;  // one past the last character
    Colour colour = 0;
  };

  explicit TerminalSurface(QWidget* parent = nullptr);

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

  // How the bytes drawn from now on become characters.
  void SetCoding(TextCoding coding) { coding_ = coding; }
  // Control characters shown as their pictures (ESC as a visible sign, TAB
  // as a blank) rather than as whatever the font makes of them.
  void SetShowControls(bool on);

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
  // Repaint from what is kept: at once, or once at the end of a batch.
  void Refresh();

  // While one lives, refreshes only schedule a paint, so that a burst of
  // received lines is painted once, as it stands at the end.
  class BatchedPaint {
   public:
    explicit BatchedPaint(TerminalSurface& surface) : surface_(surface) { ++surface_.batchDepth_; }
    ~BatchedPaint() { --surface_.batchDepth_; }
    BatchedPaint(const BatchedPaint&) = delete;
    BatchedPaint& operator=(const BatchedPaint&) = delete;

   private:
    TerminalSurface& surface_;
  };
  // How many times the surface has been painted, and the generation the last
  // paint showed (for the burst measure).
  std::uint64_t PaintCount() const { return paintCount_; }
  std::uint64_t PaintedGeneration() const { return paintedGeneration_; }

  // What is drawn since the last clear, in order.
  std::vector<Run> Runs() const;
  std::size_t RunCount() const { return runs_.size(); }
  // Forgets the first `count` runs, as if they had never been drawn.
  void DropFront(std::size_t count);

  // What the mouse selects (in the terms of the rows' tags) and the find
  // match; painted over the text's own background.
  void SetHighlights(std::vector<Highlight> highlights);
  const std::vector<Highlight>& Highlights() const { return highlights_; }
  // The place of the character boundary nearest to `point`, in the terms of
  // the rows' tags, as the surface was last painted; none over no line.
  std::optional<LinePlace> PlaceAt(QPoint point) const;
  // How many rows of the surface's font fit its height (at least 1), and
  // how many characters its width.
  int RowsThatFit() const;
  int ColumnsThatFit() const;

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

  // Keys pressed while the surface has the focus go here.
  std::function<bool(QKeyEvent* event)> onKey;
  // The mouse: a press starts a selection at a place, a drag extends it.
  std::function<void(LinePlace place, bool extend)> onSelect;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 signals:
  void gotFocus();
  // The font changed: what fits the surface may have changed with it.
  void fontChanged();

 private:
  struct StoredRun {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    Colour fore = 0;
    Colour back = 0;
    std::uint32_t font = 0;  // index into fonts_
    bool lineBreak = false;
    bool ownBack = false;
    TextCoding coding = TextCoding::Latin1;
  };

  // One visual row laid out for painting, kept until the row changes.
  struct PaintedRun {
    QStaticText text;
    QColor pen;
    QColor back;  // invalid: the surface's own
    int font = 0;  // index into the paint's fonts
    int x = 0;
    int width = 0;
    int ascent = 0;
  };
  struct RowLayout {
    std::vector<PaintedRun> runs;
    int height = 0;
    int ascent = 0;
    int charWidth = 1;
    std::uint32_t columns = 0;  // characters in the row
    std::uint64_t lastPaint = 0;
  };
  // Where each row was painted, for the mouse.
  struct PaintedRow {
    int top = 0;
    int height = 0;
    int charWidth = 1;
    std::uint32_t columns = 0;
    RowTag tag;
  };

  void FontChanged();
  void Measure() const;
  std::uint32_t CurrentFontIndex();
  std::uint32_t StyledFontIndex(const StyledRun& piece);
  void AppendText(std::string_view text);
  void AppendRun(std::string_view text, Colour fore, Colour back, bool ownBack, std::uint32_t font);
  void AppendBreak();
  void CompactArena();
  void PaintHighlights(QPainter& painter, const PaintedRow& row);
  void Changed();
  const RowLayout& LayOutRow(std::size_t first, std::size_t end);

  Colour fore_ = 0;
  Colour back_ = 0xFFFFFF;
  SurfaceFont font_;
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
  std::vector<Highlight> highlights_;
  std::vector<PaintedRow> paintedRows_;
  // The size of one character of the font, measured once per font.
  mutable int rowHeight_ = 0;
  mutable int charWidth_ = 0;
  bool updatePending_ = false;
  std::uint64_t generation_ = 0;
  int batchDepth_ = 0;
  std::uint64_t paintCount_ = 0;
  std::uint64_t paintedGeneration_ = 0;

  // Every font the paint has met, and the rows it has laid out, found again
  // by what they show.
  std::vector<SurfaceFont> paintFonts_;
  std::vector<QFont> qfonts_;
  std::vector<QFontMetrics> metrics_;
  std::vector<std::uint32_t> fontMap_;  // fonts_ index -> paintFonts_ index
  std::unordered_map<std::string, RowLayout> rows_;
  std::string rowKey_;
};

}  // namespace kelda
