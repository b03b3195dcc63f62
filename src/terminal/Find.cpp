#include "terminal/Find.h"

#include <QChar>
#include <string>
#include <vector>

#include "terminal/ControlSequences.h"
#include "terminal/LineRing.h"

namespace kelda {

namespace {

// Unicode's simple case folding, as Qt keeps it: one character for one, so
// that a match keeps its length, and every script's capitals and small
// letters alike (accents, tonos and dialytika included).
char32_t FoldCase(char32_t c) { return QChar::toCaseFolded(c); }

// The characters of one line as the terminal shows them, ready to compare.
class SeenText {
 public:
  explicit SeenText(const FindOptions& options) : options_(options) {}

  std::u32string_view Of(std::string_view line) {
    chars_.clear();
    TextCoding coding = CodingOfLine(options_.encoding, line);
    if (options_.interpretSequences) {
      StyleLine(line, {}, {}, runs_);
      // Decoded run by run, as the terminal draws them.
      for (const StyledRun& run : runs_) Append(run.text, coding);
    } else {
      Append(line, coding);
    }
    return chars_;
  }

  std::u32string Needle(std::string_view typed) {
    std::u32string needle;
    ForEachChar(typed, TextCoding::Utf8,
                [&](char32_t code, std::size_t, std::size_t) { needle += Compared(code); });
    return needle;
  }

 private:
  char32_t Compared(char32_t c) const { return options_.matchCase ? c : FoldCase(c); }

  void Append(std::string_view text, TextCoding coding) {
    ForEachChar(text, coding, [this](char32_t code, std::size_t, std::size_t) { chars_ += Compared(code); });
  }

  const FindOptions& options_;
  std::vector<StyledRun> runs_;
  std::u32string chars_;
};

}  // namespace

std::u32string ShownCharacters(std::string_view line, bool interpretSequences, EncodingSetting encoding) {
  FindOptions asShown{true, interpretSequences, encoding};
  SeenText seen(asShown);
  return std::u32string(seen.Of(line));
}

SearchedLines LinesOf(const LineRing& ring) {
  return {ring.First(), ring.End(), [&ring](std::uint64_t number) { return ring.TextOf(number); }};
}

std::optional<FoundText> FindNext(const SearchedLines& lines, std::string_view needle, LinePlace from,
                                  const FindOptions& options) {
  SeenText seen(options);
  std::u32string wanted = seen.Needle(needle);
  if (wanted.empty()) return std::nullopt;
  if (from.line < lines.first) from = {lines.first, 0};
  for (std::uint64_t line = from.line; line < lines.end; ++line) {
    std::size_t column = seen.Of(lines.text(line)).find(wanted, line == from.line ? from.column : 0);
    if (column != std::u32string_view::npos) return FoundText{{line, column}, wanted.size()};
  }
  return std::nullopt;
}

std::optional<FoundText> FindPrevious(const SearchedLines& lines, std::string_view needle, LinePlace before,
                                      const FindOptions& options) {
  SeenText seen(options);
  std::u32string wanted = seen.Needle(needle);
  if (wanted.empty() || lines.end <= lines.first || before.line < lines.first) return std::nullopt;
  if (before.line >= lines.end) before = {lines.end - 1, std::u32string_view::npos};
  for (std::uint64_t line = before.line + 1; line-- > lines.first;) {
    std::size_t limit = line == before.line ? before.column : std::u32string_view::npos;
    if (limit == 0) continue;
    std::size_t column = seen.Of(lines.text(line)).rfind(wanted, limit - 1);
    if (column != std::u32string_view::npos) return FoundText{{line, column}, wanted.size()};
  }
  return std::nullopt;
}

}  // namespace kelda
