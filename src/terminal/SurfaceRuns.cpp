/*
 * Holds what the terminal shows as a list of runs, each a stretch of one shared byte buffer with
 * its colours and an index into a table of fonts. Drawing appends at the end: BeginRow tags the
 * open row, Draw or DrawStyled adds its text, and a break closes it and opens the next. DropFront
 * takes runs off the top. Drawing, dropping and font or background settings move generation_ on,
 * so a drawer that remembers the number can tell whether anything happened since.
 */
#include "terminal/SurfaceRuns.h"

#include <algorithm>
#include <cstring>

#include "platform/TextRules.h"

namespace kelda {

namespace {

// Faint text: halfway from its colour to its background.
Colour Faded(Colour fore, Colour back) {
  // Works per channel and rounds down: 0xFF over 0x00 gives 0x7F. The halving comes before the
  // shift, so no bit spills into the channel below.
  auto mix = [&](int shift) { return (((fore >> shift) & 0xFF) + ((back >> shift) & 0xFF)) / 2 << shift; };
  return mix(16) | mix(8) | mix(0);
}

}  // namespace

SurfaceRuns::SurfaceRuns() { font_.name = "DejaVu Sans Mono"; }

void SurfaceRuns::Clear() {
  ++generation_;
  arena_.clear();
  runs_.clear();
  fonts_.clear();
  fontIndexValid_ = false;
  styledFontsKnown_ = 0;
  // One tag always stays, for the row still open; BeginRow and AppendBreak read rowTags_.back()
  // without a check.
  rowTags_.assign(1, RowTag{});
  column_ = 0;
  Changed();
}

void SurfaceRuns::SetShowControls(bool on) {
  if (on == showControls_) return;
  showControls_ = on;
  Changed();
}

void SurfaceRuns::SetBackColour(Colour colour) {
  ++generation_;
  if (colour == back_) return;
  back_ = colour;
  Changed();
}

void SurfaceRuns::SetFontName(const std::string& name) {
  font_.name = name;
  FontChanged();
}
void SurfaceRuns::SetFontSize(double size) {
  font_.size = size;
  FontChanged();
}
void SurfaceRuns::SetBold(bool on) {
  font_.bold = on;
  FontChanged();
}
void SurfaceRuns::SetItalic(bool on) {
  font_.italic = on;
  FontChanged();
}
void SurfaceRuns::SetUnderline(bool on) {
  font_.underline = on;
  FontChanged();
}
void SurfaceRuns::SetStrikethru(bool on) {
  font_.strikethru = on;
  FontChanged();
}

// The font table itself stays, since stored runs refer to it by index; only the remembered indexes
// are forgotten.
void SurfaceRuns::FontChanged() {
  ++fontGeneration_;
  fontIndexValid_ = false;
  styledFontsKnown_ = 0;
  ++generation_;
  if (onFontChanged) onFontChanged();
}

std::uint32_t SurfaceRuns::CurrentFontIndex() {
  if (!fontIndexValid_) {
    auto it = std::find(fonts_.begin(), fonts_.end(), font_);
    if (it == fonts_.end()) {
      fonts_.push_back(font_);
      it = fonts_.end() - 1;
    }
    fontIndex_ = static_cast<std::uint32_t>(it - fonts_.begin());
    fontIndexValid_ = true;
  }
  return fontIndex_;
}

// Finds the font for a piece's styles, which add to the current font and never take a style away.
// The four styles make a number from 0 to 15, bold with underline being 1 + 4 = 5, and bit 5 of
// styledFontsKnown_ then says that styledFonts_[5] holds the answer.
std::uint32_t SurfaceRuns::StyledFontIndex(const StyledRun& piece) {
  unsigned flags = (piece.bold ? 1u : 0u) | (piece.italic ? 2u : 0u) | (piece.underline ? 4u : 0u) |
                   (piece.strikethrough ? 8u : 0u);
  if (!(styledFontsKnown_ & (1u << flags))) {
    SurfaceFont font = font_;
    font.bold = font.bold || piece.bold;
    font.italic = font.italic || piece.italic;
    font.underline = font.underline || piece.underline;
    font.strikethru = font.strikethru || piece.strikethrough;
    auto it = std::find(fonts_.begin(), fonts_.end(), font);
    if (it == fonts_.end()) {
      fonts_.push_back(font);
      it = fonts_.end() - 1;
    }
    styledFonts_[flags] = static_cast<std::uint32_t>(it - fonts_.begin());
    styledFontsKnown_ = static_cast<std::uint16_t>(styledFontsKnown_ | (1u << flags));
  }
  return styledFonts_[flags];
}

void SurfaceRuns::AppendRun(std::string_view text, Colour fore, Colour back, bool ownBack, std::uint32_t font) {
  if (text.empty()) return;
  StoredRun run;
  run.offset = static_cast<std::uint32_t>(arena_.size());
  run.length = static_cast<std::uint32_t>(text.size());
  run.fore = fore;
  run.back = back;
  run.ownBack = ownBack;
  run.font = font;
  run.coding = coding_;
  arena_.append(text);
  runs_.push_back(run);
  column_ += static_cast<std::uint32_t>(CharCount(text, coding_));
}

void SurfaceRuns::AppendText(std::string_view text) {
  if (text.empty()) return;
  AppendRun(text, fore_, 0, false, CurrentFontIndex());
}

void SurfaceRuns::AppendBreak() {
  StoredRun run;
  run.offset = static_cast<std::uint32_t>(arena_.size());
  run.fore = fore_;
  run.font = CurrentFontIndex();
  run.lineBreak = true;
  runs_.push_back(run);
  rowTags_.push_back({rowTags_.back().line, column_});
}

void SurfaceRuns::BeginRow(std::uint64_t line, std::uint32_t column) {
  rowTags_.back() = {line, column};
  column_ = column;
}

void SurfaceRuns::DrawStyled(std::span<const StyledRun> pieces) {
  ++generation_;
  for (const StyledRun& piece : pieces) {
    Colour fore = piece.faint ? Faded(piece.fore, piece.back) : piece.fore;
    AppendRun(piece.text, fore, piece.back, piece.back != back_, StyledFontIndex(piece));
  }
  Changed();
}

void SurfaceRuns::DropFront(std::size_t count) {
  ++generation_;
  count = std::min(count, runs_.size());
  std::size_t rows = 0;
  for (std::size_t i = 0; i < count; ++i) rows += runs_[i].lineBreak ? 1 : 0;
  runs_.erase(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(count));
  // One tag goes for each break dropped, so the first tag still belongs to the first row left.
  rowTags_.erase(rowTags_.begin(), rowTags_.begin() + static_cast<std::ptrdiff_t>(std::min(rows, rowTags_.size() - 1)));
  CompactArena();
  Changed();
}

void SurfaceRuns::CompactArena() {
  // A window that only ever moves on (never cleared) would otherwise keep the
  // text of every line it ever showed.
  std::size_t live = runs_.empty() ? arena_.size() : runs_.front().offset;
  // Waits until at least 64 KB, and half the buffer, is unused, so the cost of moving the rest is
  // spread over many drops. With 100000 bytes and the front run at 70000, 30000 bytes move down
  // and that run's offset becomes 0.
  if (live < 65536 || live < arena_.size() / 2) return;
  arena_.erase(0, live);
  for (StoredRun& run : runs_) run.offset -= static_cast<std::uint32_t>(live);
}

void SurfaceRuns::Draw(std::string_view text) {
  ++generation_;
  // Every drawn line passes here many times over (each new line redraws the
  // window), so line ends are found with memchr rather than a character loop.
  const char* data = text.data();
  const std::size_t size = text.size();
  auto next = [&](char wanted, std::size_t from) {
    const void* found = from < size ? std::memchr(data + from, wanted, size - from) : nullptr;
    return found == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(found) - data);
  };
  std::size_t start = 0;
  std::size_t cr = next(CR, 0);
  std::size_t lf = next(LF, 0);
  // For "ab", CR, LF, "cd", cr is 2 and lf is 3: "ab" and one break are added, start becomes 4,
  // and "cd" is left for the open row.
  while (cr < size || lf < size) {
    std::size_t end = std::min(cr, lf);
    AppendText(text.substr(start, end - start));
    AppendBreak();
    // A CR LF pair is one line end.
    start = (end == cr && end + 1 < size && data[end + 1] == LF) ? end + 2 : end + 1;
    // A line end still ahead of start is kept, so text holding only LFs is searched for a CR just
    // once.
    if (cr < start) cr = next(CR, start);
    if (lf < start) lf = next(LF, start);
  }
  AppendText(text.substr(start));
  Changed();
}

void SurfaceRuns::DrawLine(std::string_view text) {
  Draw(text);
  AppendBreak();
}

void SurfaceRuns::EndLine() {
  ++generation_;
  AppendBreak();
  Changed();
}

// The texts and font pointers lead into the surface's own storage, so use the result before
// anything is drawn, dropped or cleared.
std::vector<SurfaceRuns::Run> SurfaceRuns::Runs() const {
  std::vector<Run> runs;
  runs.reserve(runs_.size());
  for (const StoredRun& stored : runs_) {
    runs.push_back({std::string_view(arena_).substr(stored.offset, stored.length), stored.fore,
                    &fonts_[stored.font], stored.lineBreak, stored.back, stored.ownBack, stored.coding});
  }
  return runs;
}

std::string SurfaceRuns::DrawnText() const {
  std::string text;
  for (const StoredRun& stored : runs_) {
    if (stored.lineBreak) {
      text += '\n';
    } else {
      text.append(arena_, stored.offset, stored.length);
    }
  }
  return text;
}

// Further changes stay silent while the flag is set, so a burst of drawing makes one call. It is
// set before the call, so a change made inside onChanged does not call it again.
void SurfaceRuns::Changed() {
  if (changeNoticed_) return;
  changeNoticed_ = true;
  if (onChanged) onChanged();
}

}  // namespace kelda
