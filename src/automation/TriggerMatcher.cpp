#include "automation/TriggerMatcher.h"

#include <deque>

#include "platform/TextRules.h"

namespace kelda {

namespace {

// Upper case of every byte, as the matching compares letters.
const std::array<unsigned char, 256>& UpperBytes() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> upper{};
    for (int b = 0; b < 256; ++b) {
      upper[b] = static_cast<unsigned char>(UpperChar(static_cast<char>(b)));
    }
    return upper;
  }();
  return table;
}

}  // namespace

std::vector<std::pair<int, std::string>> PhraseAutomaton::Build(std::vector<std::pair<int, std::string>> phrases) {
  std::vector<std::pair<int, std::string>> compiled;
  std::vector<std::pair<int, std::string>> left;
  std::size_t budget = kMaxStates - 1;  // the root takes one
  for (auto& phrase : phrases) {
    if (phrase.second.size() <= budget) {
      budget -= phrase.second.size();
      compiled.push_back(std::move(phrase));
    } else {
      left.push_back(std::move(phrase));
    }
  }

  // Byte classes: one per upper-case byte that occurs in a phrase, so the
  // table stays small; every other byte leads back to the start.
  const auto& upper = UpperBytes();
  std::array<std::uint8_t, 256> classOfUpper{};
  for (const auto& [slot, phrase] : compiled) {
    for (char c : phrase) {
      auto b = static_cast<unsigned char>(c);
      if (classOfUpper[b] == 0) classOfUpper[b] = static_cast<std::uint8_t>(classes_++);
    }
  }
  // Upper-casing folds the lower-case letters away, so fewer than 255 byte
  // values can occur in phrases and every class fits in a byte.
  for (int b = 0; b < 256; ++b) byteClass_[b] = classOfUpper[upper[b]];

  // The trie of the phrases; 0 is the root and, while building, "no child".
  next_.assign(classes_, 0);
  ends_.assign(1, {});
  for (const auto& [slot, phrase] : compiled) {
    State state = 0;
    for (char c : phrase) {
      std::size_t entry = state * classes_ + classOfUpper[static_cast<unsigned char>(c)];
      if (next_[entry] == 0) {
        next_[entry] = static_cast<State>(ends_.size());
        ends_.emplace_back();
        next_.resize(next_.size() + classes_, 0);
      }
      state = next_[entry];
    }
    ends_[state].push_back(static_cast<std::uint8_t>(slot));
  }

  // Breadth first, complete every transition and link every state to the
  // longest proper suffix that ends a phrase.
  const std::size_t states = ends_.size();
  std::vector<State> fail(states, 0);
  outputLink_.assign(states, kNoState);
  reports_.assign(states, 0);
  std::deque<State> queue;
  for (std::size_t c = 0; c < classes_; ++c) {
    if (State child = next_[c]; child != 0) queue.push_back(child);
  }
  while (!queue.empty()) {
    State state = queue.front();
    queue.pop_front();
    State suffix = fail[state];
    outputLink_[state] = ends_[suffix].empty() ? outputLink_[suffix] : suffix;
    reports_[state] = !ends_[state].empty() || outputLink_[state] != kNoState ? 1 : 0;
    for (std::size_t c = 0; c < classes_; ++c) {
      State& child = next_[state * classes_ + c];
      State viaSuffix = next_[suffix * classes_ + c];
      if (child != 0) {
        fail[child] = viaSuffix;
        queue.push_back(child);
      } else {
        child = viaSuffix;
      }
    }
  }
  return left;
}

TriggerMatcher::TriggerMatcher(const std::array<std::string, kTableSlots + 1>& patterns, int count)
    : count_(count < 0 ? 0 : (count > kTableSlots ? kTableSlots : count)) {
  std::vector<std::pair<int, std::string>> phrases;
  for (int slot = 1; slot <= count_; ++slot) {
    const std::string& pattern = patterns[slot];
    if (pattern.empty()) {
      always_.set(slot);
    } else {
      phrases.emplace_back(slot, ToUpper(pattern));
    }
  }
  direct_ = automaton_.Build(std::move(phrases));
}

TriggerMatcher::Fired TriggerMatcher::Match(std::string_view line) const {
  Fired fired = always_;
  automaton_.Scan(line, [&fired](int slot, std::size_t) { fired.set(static_cast<std::size_t>(slot)); });
  for (const auto& [slot, pattern] : direct_) {
    if (line.size() >= pattern.size() && FindNoCase(line, pattern) != std::string_view::npos) {
      fired.set(static_cast<std::size_t>(slot));
    }
  }
  return fired;
}

WatchMatcher::WatchMatcher(const std::array<std::string, kTableSlots + 1>& watchList) {
  std::vector<std::pair<int, std::string>> phrases;
  for (int slot = 1; slot <= kTableSlots; ++slot) {
    const std::string& phrase = watchList[static_cast<std::size_t>(slot)];
    if (EqualsNoCase(phrase, "no default")) break;
    if (phrase.empty()) {
      // Found at the start of every line: no later phrase can come first.
      firstEmpty_ = slot;
      break;
    }
    length_[static_cast<std::size_t>(slot)] = static_cast<std::uint32_t>(phrase.size());
    phrases.emplace_back(slot, ToUpper(phrase));
  }
  direct_ = automaton_.Build(std::move(phrases));
}

std::optional<WatchMatcher::Match> WatchMatcher::First(std::string_view line) const {
  std::optional<Match> first;
  if (firstEmpty_ != 0) first = Match{firstEmpty_, 0};
  // Occurrences come in the order of their ends, so a slot's first report is
  // its first occurrence.
  automaton_.Scan(line, [&](int slot, std::size_t end) {
    if (!first || slot < first->slot) first = Match{slot, end - length_[static_cast<std::size_t>(slot)]};
  });
  for (const auto& [slot, phrase] : direct_) {
    if (first && first->slot < slot) break;
    if (line.size() < phrase.size()) continue;
    if (std::size_t at = FindNoCase(line, phrase); at != std::string_view::npos) first = Match{slot, at};
  }
  return first;
}

}  // namespace kelda
