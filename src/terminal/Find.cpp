#include "terminal/Find.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <cstring>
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
  return {ring.First(), ring.End(), [&ring](std::uint64_t number) { return ring.TextOf(number); }, &ring};
}

// How one line is searched. A text of ASCII letters, the common case, is
// looked for in the bytes the line shows: in a line of ASCII that gives the
// match and its column; in a line with accents it tells whether there is a
// match at all, and only then are the characters decoded to say where. Of
// every character, only A to Z, the long s and the Kelvin sign fold to ASCII
// letters, so only a UTF-8 line holding one of the last two must be decoded
// whatever its bytes say.
class LineMatcher {
 public:
  LineMatcher(std::string_view typed, const FindOptions& options) : options_(options), seen_(options_) {
    wanted_ = seen_.Needle(typed);
    ascii_ = std::all_of(typed.begin(), typed.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    for (int b = 0; b < 256; ++b) {
      fold_[b] = static_cast<unsigned char>(!options.matchCase && b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
    }
    for (char c : typed) bytes_ += static_cast<char>(fold_[static_cast<unsigned char>(c)]);
    foldsFromWide_ = !options.matchCase && bytes_.find_first_of("ks") != std::string::npos;
    // The byte of the text least likely in a line of English: a line
    // without it is passed over at the speed of memchr.
    constexpr std::string_view kCommonFirst = " etaoinshrdlcumwfgypbvkjxqz";
    std::size_t rarest = 0;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
      auto rank = [&](std::size_t at) {
        std::size_t found = kCommonFirst.find(bytes_[at]);
        return found == std::string_view::npos ? kCommonFirst.size() / 2 : found;
      };
      if (rank(i) > rank(rarest)) rarest = i;
    }
    if (!bytes_.empty()) {
      rare_ = bytes_[rarest];
      rareOtherCase_ = !options.matchCase && rare_ >= 'a' && rare_ <= 'z' ? static_cast<char>(rare_ - 'a' + 'A') : rare_;
    }
  }

  bool Empty() const { return wanted_.empty(); }
  std::size_t Length() const { return wanted_.size(); }

  // Where in line `line` the match starts that starts last before `limit`
  // (older) or first at or after it (newer), in characters; npos for none.
  std::size_t Search(const SearchedLines& lines, std::uint64_t line, bool older, std::size_t limit) {
    if (lines.ring == nullptr && !ascii_) return Exact(lines.text(line), older, limit);
    LineRing::Bytes bytes{};
    if (lines.ring != nullptr) {
      bytes = lines.ring->BytesOf(line);
      if (!ascii_) return Exact(bytes.text, older, limit);
    } else {
      bytes = {lines.text(line), true, true};
      bool& allAscii = bytes.allAscii;
      bool& shownAsStored = bytes.shownAsStored;
      const std::string_view raw = bytes.text;
      for (char c : raw) {
        auto byte = static_cast<unsigned char>(c);
        allAscii = allAscii && byte < 0x80;
        shownAsStored = shownAsStored && !((byte < 0x20 && byte != '\t') || byte == 0x7F);
      }
    }
    const std::string_view raw = bytes.text;
    // What is shown of a line is some of its bytes: without the rarest byte
    // the line holds no match (unless a letter beyond ASCII may stand for it).
    if (raw.size() < bytes_.size()) return std::string_view::npos;
    if ((bytes.allAscii || !foldsFromWide_) && std::memchr(raw.data(), rare_, raw.size()) == nullptr &&
        (rareOtherCase_ == rare_ || std::memchr(raw.data(), rareOtherCase_, raw.size()) == nullptr)) {
      return std::string_view::npos;
    }
    std::string_view shown = raw;
    if (options_.interpretSequences && !bytes.shownAsStored) {
      VisibleText(raw, visible_);
      shown = visible_;
    }
    if (bytes.allAscii) return Bytes(shown, older, limit);
    if (foldsFromWide_ && CodingOfLine(options_.encoding, raw) == TextCoding::Utf8 &&
        (shown.find("\xE2\x84\xAA") != std::string_view::npos || shown.find("\xC5\xBF") != std::string_view::npos)) {
      return Exact(raw, older, limit);
    }
    if (Bytes(shown, false, 0) == std::string_view::npos) return std::string_view::npos;
    return Exact(raw, older, limit);
  }

 private:
  std::size_t Exact(std::string_view raw, bool older, std::size_t limit) {
    std::u32string_view chars = seen_.Of(raw);
    if (older) return limit == 0 ? std::u32string_view::npos : chars.rfind(wanted_, limit - 1);
    return chars.find(wanted_, limit);
  }

  // The same over bytes, a character each.
  std::size_t Bytes(std::string_view text, bool older, std::size_t limit) const {
    const std::size_t length = bytes_.size();
    if (length > text.size()) return std::string_view::npos;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto* wanted = reinterpret_cast<const unsigned char*>(bytes_.data());
    auto matchesAt = [&](std::size_t at) {
      for (std::size_t i = 1; i < length; ++i) {
        if (fold_[bytes[at + i]] != wanted[i]) return false;
      }
      return true;
    };
    const std::size_t lastStart = text.size() - length;
    if (older) {
      if (limit == 0) return std::string_view::npos;
      for (std::size_t at = std::min(limit - 1, lastStart) + 1; at-- > 0;) {
        if (fold_[bytes[at]] == wanted[0] && matchesAt(at)) return at;
      }
      return std::string_view::npos;
    }
    for (std::size_t at = limit; at <= lastStart; ++at) {
      if (fold_[bytes[at]] == wanted[0] && matchesAt(at)) return at;
    }
    return std::string_view::npos;
  }

  FindOptions options_;
  SeenText seen_;
  std::u32string wanted_;
  bool ascii_ = false;
  std::string bytes_;  // the typed text, ASCII letters folded unless case matters
  bool foldsFromWide_ = false;
  char rare_ = 0;
  char rareOtherCase_ = 0;
  std::array<unsigned char, 256> fold_{};
  std::string visible_;
};

TextSearch::TextSearch(std::string_view needle, const FindOptions& options, Way way, std::optional<FoundText> from)
    : matcher_(std::make_unique<LineMatcher>(needle, options)), way_(way), from_(from) {
  if (way_ != Way::FromNewest && !from_) way_ = Way::FromNewest;
  older_ = way_ != Way::Newer;
  done_ = matcher_->Empty();
}

TextSearch::~TextSearch() = default;

void TextSearch::StartPhase(const SearchedLines& lines, LinePlace from) {
  firstLine_ = true;
  if (older_) {
    if (lines.end <= lines.first || from.line < lines.first) {
      line_ = UINT64_MAX;  // nothing before it is held
      return;
    }
    if (from.line >= lines.end) from = {lines.end - 1, std::u32string_view::npos};
  } else if (from.line < lines.first) {
    from = {lines.first, 0};
  }
  line_ = from.line;
  limit_ = from.column;
}

bool TextSearch::Step(const SearchedLines& lines, std::chrono::nanoseconds budget) {
  if (done_) return true;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + budget;
  if (!started_) {
    started_ = true;
    if (way_ == Way::FromNewest) {
      StartPhase(lines, {lines.end, 0});
    } else if (way_ == Way::Older) {
      StartPhase(lines, from_->at);
    } else {
      StartPhase(lines, {from_->at.line, from_->at.column + 1});
    }
  }
  for (std::size_t looked = 1;; ++looked) {
    const bool more = older_ ? line_ != UINT64_MAX && line_ >= lines.first : line_ < lines.end;
    if (!more) {
      // Round past the end of the scrollback once, for the match nearest it.
      if (way_ == Way::FromNewest || secondPhase_) {
        done_ = true;
        return true;
      }
      secondPhase_ = true;
      StartPhase(lines, older_ ? LinePlace{lines.end, 0} : LinePlace{lines.first, 0});
      continue;
    }
    const std::size_t limit = firstLine_ ? limit_ : (older_ ? std::u32string_view::npos : 0);
    firstLine_ = false;
    const std::size_t column = matcher_->Search(lines, line_, older_, limit);
    if (column != std::string_view::npos) {
      found_ = FoundText{{line_, column}, matcher_->Length()};
      wrapped_ = secondPhase_;
      done_ = true;
      return true;
    }
    if (older_) {
      line_ = line_ == lines.first ? UINT64_MAX : line_ - 1;
    } else {
      ++line_;
    }
    if (looked % 128 == 0 && Clock::now() >= deadline) return false;
  }
}

std::optional<FoundText> FindNext(const SearchedLines& lines, std::string_view needle, LinePlace from,
                                  const FindOptions& options) {
  LineMatcher matcher(needle, options);
  if (matcher.Empty()) return std::nullopt;
  if (from.line < lines.first) from = {lines.first, 0};
  for (std::uint64_t line = from.line; line < lines.end; ++line) {
    std::size_t column = matcher.Search(lines, line, false, line == from.line ? from.column : 0);
    if (column != std::string_view::npos) return FoundText{{line, column}, matcher.Length()};
  }
  return std::nullopt;
}

std::optional<FoundText> FindPrevious(const SearchedLines& lines, std::string_view needle, LinePlace before,
                                      const FindOptions& options) {
  LineMatcher matcher(needle, options);
  if (matcher.Empty() || lines.end <= lines.first || before.line < lines.first) return std::nullopt;
  if (before.line >= lines.end) before = {lines.end - 1, std::u32string_view::npos};
  for (std::uint64_t line = before.line + 1; line-- > lines.first;) {
    std::size_t limit = line == before.line ? before.column : std::u32string_view::npos;
    std::size_t column = matcher.Search(lines, line, true, limit);
    if (column != std::string_view::npos) return FoundText{{line, column}, matcher.Length()};
  }
  return std::nullopt;
}

}  // namespace kelda
