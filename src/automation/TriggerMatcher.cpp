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

TriggerMatcher::TriggerMatcher(const std::array<std::string, kTableSlots + 1>& patterns, int count)
    : count_(count < 0 ? 0 : (count > kTableSlots ? kTableSlots : count)) {
  std::vector<std::pair<int, std::string>> compiled;
  std::size_t budget = kMaxStates - 1;  // the root takes one
  for (int slot = 1; slot <= count_; ++slot) {
    const std::string& pattern = patterns[slot];
    if (pattern.empty()) {
      always_.set(slot);
    } else if (pattern.size() <= budget) {
      budget -= pattern.size();
      compiled.emplace_back(slot, ToUpper(pattern));
    } else {
      direct_.emplace_back(slot, ToUpper(pattern));
    }
  }
  Build(compiled);
}

void TriggerMatcher::Build(const std::vector<std::pair<int, std::string>>& compiled) {
  // Byte classes: one per upper-case byte that occurs in a pattern, so the
  // table stays small; every other byte leads back to the start.
  const auto& upper = UpperBytes();
  std::array<std::uint8_t, 256> classOfUpper{};
  for (const auto& [slot, pattern] : compiled) {
    for (char c : pattern) {
      auto b = static_cast<unsigned char>(c);
      if (classOfUpper[b] == 0) classOfUpper[b] = static_cast<std::uint8_t>(classes_++);
    }
  }
  // Upper-casing folds the lower-case letters away, so fewer than 255 byte
  // values can occur in patterns and every class fits in a byte.
  for (int b = 0; b < 256; ++b) byteClass_[b] = classOfUpper[upper[b]];

  // The trie of the patterns; 0 is the root and, while building, "no child".
  next_.assign(classes_, 0);
  ends_.assign(1, {});
  for (const auto& [slot, pattern] : compiled) {
    State state = 0;
    for (char c : pattern) {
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
  // longest proper suffix that ends a pattern.
  const std::size_t states = ends_.size();
  std::vector<State> fail(states, 0);
  outputLink_.assign(states, kNoState);
  reports_.assign(states, false);
  std::deque<State> queue;
  for (std::size_t c = 0; c < classes_; ++c) {
    if (State child = next_[c]; child != 0) queue.push_back(child);
  }
  while (!queue.empty()) {
    State state = queue.front();
    queue.pop_front();
    State suffix = fail[state];
    outputLink_[state] = ends_[suffix].empty() ? outputLink_[suffix] : suffix;
    reports_[state] = !ends_[state].empty() || outputLink_[state] != kNoState;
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
}

TriggerMatcher::Fired TriggerMatcher::Match(std::string_view line) const {
  Fired fired = always_;
  if (ends_.size() > 1) {
    const State* next = next_.data();
    const std::size_t classes = classes_;
    State state = 0;
    for (char c : line) {
      state = next[state * classes + byteClass_[static_cast<unsigned char>(c)]];
      if (!reports_[state]) continue;
      for (State at = ends_[state].empty() ? outputLink_[state] : state; at != kNoState;
           at = outputLink_[at]) {
        for (std::uint8_t slot : ends_[at]) fired.set(slot);
      }
    }
  }
  for (const auto& [slot, pattern] : direct_) {
    if (line.size() >= pattern.size() && FindNoCase(line, pattern) != std::string_view::npos) {
      fired.set(static_cast<std::size_t>(slot));
    }
  }
  return fired;
}

}  // namespace kelda
