#pragma once
// The word-cutting rule and the join of a word table, written out step by
// step as the rule reads, for the targets that check alias expansion and
// word references against it.

#include <string>
#include <string_view>
#include <vector>

namespace kelda::fuzz {

// Cut at each blank while fewer than 255 words are stored; what is left is
// the last word when it is not empty.
inline std::vector<std::string> WordsByTheRule(std::string_view text) {
  std::vector<std::string> words;
  while (words.size() < 255) {
    std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) break;
    words.emplace_back(text.substr(0, blank));
    text.remove_prefix(blank + 1);
  }
  if (words.size() < 255 && !text.empty()) words.emplace_back(text);
  return words;
}

// Slot 0 (always empty) and then every word, each after one blank, with the
// leading blanks of the result removed.
inline std::string JoinedByTheRule(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += " " + word;
  std::size_t first = joined.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : joined.substr(first);
}

}  // namespace kelda::fuzz
