#pragma once
// The terminal surface `statdata`: a drawing surface that keeps what was
// drawn since the last clear as a list of runs (text, colour, font) and line
// breaks, and paints from that list. Drawing a line therefore costs no
// rasterising; the paint event lays the runs out.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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
  // Repaint at once from what is kept.
  void Refresh();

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

  std::uint32_t CurrentFontIndex();
  void AppendText(std::string_view text);
  void AppendBreak();
  void Changed();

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
};

}  // namespace kelda
