#include "command/WordCompletion.h"

#include <algorithm>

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

RecentWords::RecentWords(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

void RecentWords::Heard(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && !IsWordByte(line[at])) ++at;
    std::size_t end = at;
    while (end < line.size() && IsWordByte(line[end])) ++end;
    // Quotes and dashes around a word are not part of it.
    std::size_t first = at;
    std::size_t last = end;
    while (first < last && (line[first] == '\'' || line[first] == '-')) ++first;
    while (last > first && (line[last - 1] == '\'' || line[last - 1] == '-')) --last;
    if (last - first >= kShortestWord && last - first <= kLongestWord) Add(line.substr(first, last - first));
    at = end;
  }
}

void RecentWords::Add(std::string_view word) {
  auto [place, added] = stampOf_.try_emplace(std::string(word), 0);
  if (!added) byStamp_.erase(place->second);
  place->second = ++stamp_;
  byStamp_.emplace(stamp_, place->first);
  if (stampOf_.size() > capacity_) {
    stampOf_.erase(byStamp_.begin()->second);
    byStamp_.erase(byStamp_.begin());
  }
}

std::vector<std::string> RecentWords::StartingWith(std::string_view prefix) const {
  std::vector<std::string> found;
  for (auto word = byStamp_.rbegin(); word != byStamp_.rend(); ++word) {
    if (word->second.size() > prefix.size() && StartsWithNoCase(word->second, prefix)) found.push_back(word->second);
  }
  return found;
}

std::optional<LineEdit> WordCompleter::Complete(const LineEdit& line) {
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
    cycle.candidates = words.StartingWith(cycle.typed);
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
