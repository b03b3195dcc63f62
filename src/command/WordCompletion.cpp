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

RecentWords::RecentWords(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

namespace {

// Text waiting to be sorted into words: a few thousand lines.
constexpr std::size_t kHeardBytes = 256 * 1024;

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

void RecentWords::Heard(std::string_view line) {
  if (heard_.size() + line.size() >= kHeardBytes) Fold();
  heard_.append(line);
  heard_.push_back(LF);
}

void RecentWords::Fold() {
  if (heard_.empty()) return;
  // The newest distinct words of what was heard come first, line by line
  // from the newest; a line heard again later (a prompt, a message that
  // repeats) has nothing left to give. Once the list is full, nothing older
  // counts.
  std::vector<std::string> newest;
  std::unordered_set<std::string_view> taken;
  std::unordered_set<std::string_view> linesTaken;
  std::vector<std::string_view> ofLine;
  std::string_view text(heard_);
  text.remove_suffix(1);  // the last line's LF
  for (std::size_t end = text.size() + 1; end > 0 && newest.size() < capacity_;) {
    const std::size_t lineEnd = end - 1;
    const std::size_t lineStart = lineEnd == 0 ? 0 : text.rfind(LF, lineEnd - 1) + 1;
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    end = lineStart;
    if (!linesTaken.insert(line).second) continue;
    ofLine.clear();
    EachWord(line, [&ofLine](std::string_view word) { ofLine.push_back(word); });
    for (auto word = ofLine.rbegin(); word != ofLine.rend() && newest.size() < capacity_; ++word) {
      if (taken.insert(*word).second) newest.emplace_back(*word);
    }
  }
  for (std::string& older : words_) {
    if (newest.size() >= capacity_) break;
    if (!taken.contains(older)) newest.push_back(std::move(older));
  }
  words_ = std::move(newest);
  heard_.clear();
}

std::size_t RecentWords::Size() {
  Fold();
  return words_.size();
}

std::vector<std::string> RecentWords::StartingWith(std::string_view prefix) {
  Fold();
  std::vector<std::string> found;
  for (const std::string& word : words_) {
    if (word.size() > prefix.size() && StartsWithNoCase(word, prefix)) found.push_back(word);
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
