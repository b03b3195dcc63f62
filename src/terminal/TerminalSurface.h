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
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/SharedState.h"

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
  struct Run {
    std::string_view text;
    Colour fore = 0;
    const SurfaceFont* font = nullptr;
    bool lineBreak = false;
  };

  explicit TerminalSurface(QWidget* parent = nullptr);

  // Erase everything; drawing starts again at the top-left corner.
  void Clear();
  void SetForeColour(Colour colour) {
    fore_ = colour;
    ++generation_;
  }
  Colour ForeColour() const { return fore_; }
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

  // Draw at the drawing position without ending the line: each CR, each LF
  // and each CR LF pair in the text starts a new line.
  void Draw(std::string_view text);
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
  std::function<bool(int key)> onKey;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 signals:
  void gotFocus();

 private:
  struct StoredRun {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    Colour fore = 0;
    std::uint32_t font = 0;  // index into fonts_
    bool lineBreak = false;
  };

  // One visual row laid out for painting, kept until the row changes.
  struct PaintedRun {
    QStaticText text;
    QColor pen;
    int font = 0;  // index into the paint's fonts
    int x = 0;
    int ascent = 0;
  };
  struct RowLayout {
    std::vector<PaintedRun> runs;
    int height = 0;
    int ascent = 0;
    std::uint64_t lastPaint = 0;
  };

  std::uint32_t CurrentFontIndex();
  void AppendText(std::string_view text);
  void AppendBreak();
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
