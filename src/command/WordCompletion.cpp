#include "command/WordCompletion.h"

#include <algorithm>
#include <unordered_set>

#include "platform/TextRules.h"

namespace kelda {

namespace {

// Shorter words are quicker typed than completed.
constexpr std::size_t kShortestWord = 3;
// A line of a hundred kilobytes is no list of words worth keeping whole.
constexpr std::size_t kLongestWord = 64;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool IsWordByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
         (byte >= 'A' && byte <= 'Z') || c == '_' || c == '-' || c == '\'';
}

namespace {

// Calls `take` with each word of `text` worth completing, in order.
template <typename Take>
void EachWord(std::string_view text, Take take) {
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && !IsWordByte(text[at])) ++at;
    std::size_t end = at;
    while (end < text.size() && IsWordByte(text[end])) ++end;
    // Quotes and dashes around a word are not part of it.
    std::size_t first = at;
    std::size_t last = end;
    while (first < last && (text[first] == '\'' || text[first] == '-')) ++first;
    while (last > first && (text[last - 1] == '\'' || text[last - 1] == '-')) --last;
    if (last - first >= kShortestWord && last - first <= kLongestWord) take(text.substr(first, last - first));
    at = end;
  }
}

}  // namespace

std::vector<std::string> RecentWords(const OlderLines& older, std::string_view prefix, std::size_t capacity) {
  capacity = std::max<std::size_t>(capacity, 1);
  // The newest distinct words, line by line from the newest; a line seen
  // again further back (a prompt, a message that repeats) has nothing left
  // to give. Once the list is full, nothing older counts.
  std::vector<std::string> found;
  std::unordered_set<std::string> taken;
  std::unordered_set<std::string> linesTaken;
  std::vector<std::string_view> ofLine;
  std::string line;
  while (taken.size() < capacity && older(line)) {
    if (!linesTaken.insert(line).second) continue;
    ofLine.clear();
    EachWord(line, [&ofLine](std::string_view word) { ofLine.push_back(word); });
    for (auto word = ofLine.rbegin(); word != ofLine.rend() && taken.size() < capacity; ++word) {
      auto [at, added] = taken.emplace(*word);
      if (added && at->size() > prefix.size() && StartsWithNoCase(*at, prefix)) found.push_back(*at);
    }
  }
  return found;
}

std::optional<LineEdit> WordCompleter::Complete(const LineEdit& line, const OlderLines& lines) {
  if (!cycle_ || !(line == cycle_->shown)) {
    const std::size_t cursor = std::min(line.cursor, line.text.size());
    std::size_t start = cursor;
    while (start > 0 && IsWordByte(line.text[start - 1])) --start;
    cycle_.reset();
    if (start == cursor) return std::nullopt;
    Cycle cycle;
    cycle.before = line.text.substr(0, start);
    cycle.typed = line.text.substr(start, cursor - start);
    cycle.after = line.text.substr(cursor);
    cycle.candidates = RecentWords(lines, cycle.typed);
    cycle_ = std::move(cycle);
  }
  Cycle& cycle = *cycle_;
  // The candidates in turn, then the word as typed, then round again.
  const std::string& word =
      cycle.next < cycle.candidates.size() ? cycle.candidates[cycle.next] : cycle.typed;
  cycle.next = (cycle.next + 1) % (cycle.candidates.size() + 1);
  cycle.shown.text = cycle.before + word + cycle.after;
  cycle.shown.cursor = cycle.before.size() + word.size();
  return cycle.shown;
}

}  // namespace kelda
