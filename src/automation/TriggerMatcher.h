#pragma once
// The compiled forms of the trigger table and the watch list: which phrases
// a game line holds, and which of the table's expressions it matches.
//
// Phrases compare without regard to letter case: the line, in upper case,
// holds a phrase in upper case. Testing 255 phrases one after the other costs too
// much for every received line, so the phrases are compiled into one
// automaton over upper-cased bytes that finds every phrase in a single pass
// over the line. Phrases too long for the automaton's budget are tested
// directly; they can only match lines at least as long as themselves.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/TriggerPattern.h"
#include "platform/TextEncoding.h"
#include "session/SharedState.h"

namespace kelda {

// Non-empty upper-case phrases, each numbered by its slot, in one automaton.
class PhraseAutomaton {
 public:
  // Takes the phrases in order while they fit the budget; returns the ones
  // left over.
  std::vector<std::pair<int, std::string>> Build(std::vector<std::pair<int, std::string>> phrases);

  // Calls found(slot, end) for every occurrence of a phrase, in the order of
  // their ends (`end` is one past the phrase's last byte in the line).
  template <typename Found>
  void Scan(std::string_view line, Found found) const {
    if (ends_.size() <= 1) return;
    const State* next = next_.data();
    const std::size_t classes = classes_;
    State state = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      state = next[state * classes + byteClass_[static_cast<unsigned char>(line[i])]];
      if (!reports_[state]) continue;
      for (State at = ends_[state].empty() ? outputLink_[state] : state; at != kNoState; at = outputLink_[at]) {
        for (std::uint16_t slot : ends_[at]) found(static_cast<int>(slot), i + 1);
      }
    }
  }

 private:
  using State = std::uint16_t;
  // Budget of automaton states: every phrase byte may take one, and the
  // transition table holds one entry per state and byte class.
  static constexpr std::size_t kMaxStates = 16384;
  static constexpr State kNoState = 0xFFFF;

  std::array<std::uint8_t, 256> byteClass_{};    // line byte -> class; 0 = in no phrase
  std::size_t classes_ = 1;
  std::vector<State> next_;                      // state * classes_ + class -> state
  std::vector<std::uint8_t> reports_;            // the state ends some phrase (a byte each: read per line byte)
  std::vector<State> outputLink_;                // next state on the suffix chain that ends a phrase
  std::vector<std::vector<std::uint16_t>> ends_;  // slots whose phrase ends at the state
};

// Which triggers a line fires: each trigger an entry with its compiled
// pattern. A phrase fires when the line holds it; an expression runs only on
// lines that hold one of its phrases, and those it has none of never run it.
class TriggerMatcher {
 public:
  // Entry i holds the pattern of trigger i, or nothing; the patterns must
  // outlive the matcher. Every entry starts enabled.
  explicit TriggerMatcher(std::vector<const CompiledPattern*> patterns);

  std::size_t Size() const { return patterns_.size(); }
  void Enable(std::size_t entry, bool on) { enabled_[entry] = on ? 1 : 0; }
  bool Enabled(std::size_t entry) const { return enabled_[entry] != 0; }

  struct Hit {
    int entry = 0;
    // Stopped: the expression ran into the match limit on this line, which
    // it is then taken not to match.
    MatchOutcome outcome = MatchOutcome::Matched;
    ExpressionMatch match;  // what an expression matched
  };
  // Every enabled entry that the line fires, and every expression stopped on
  // it, in entry order, into `hits` (emptied first). The expressions read
  // the line as characters in the coding the terminal shows it in.
  void Match(std::string_view line, EncodingSetting encoding, std::vector<Hit>& hits) const;

 private:
  // A phrase of the automaton or tested directly belongs to its entry.
  std::vector<int> owner_;                           // phrase -> entry
  std::vector<int> always_;                          // entries every line is a candidate for
  std::vector<int> expressions_;                     // every expression's entry
  std::vector<std::pair<int, std::string>> direct_;  // phrase, upper-case text
  std::vector<const CompiledPattern*> patterns_;
  std::vector<std::uint8_t> enabled_;
  PhraseAutomaton automaton_;
  mutable std::vector<int> candidates_;  // per line, kept for its storage
};

// The watch list of target acquisition: the phrases of slots 1 up to the
// first that reads as a missing key ("no default" in any case), which ends
// the list.
class WatchMatcher {
 public:
  explicit WatchMatcher(const std::array<std::string, kTableSlots + 1>& watchList);

  struct Match {
    int slot = 0;
    std::size_t position = 0;  // of the phrase's first occurrence in the line, from 0
    bool operator==(const Match&) const = default;
  };
  // The first phrase of the list that the line holds, and where it first
  // stands; an empty phrase stands at the start of every line.
  std::optional<Match> First(std::string_view line) const;

 private:
  int firstEmpty_ = 0;  // the first slot with an empty phrase; 0 for none
  std::array<std::uint32_t, kTableSlots + 1> length_{};
  std::vector<std::pair<int, std::string>> direct_;  // slot, upper-case phrase
  PhraseAutomaton automaton_;
};

}  // namespace kelda
