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

#include <algorithm>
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
//
// Most places of a line start no phrase, and stepping the automaton through
// them one byte after another costs a chain of dependent table reads per
// byte. So the automaton runs only where a phrase may start: a filter holds
// the first few bytes (the "gram") of every phrase, hashed into a bit set,
// and the scan passes over the places whose gram is not in it with reads that
// do not wait on one another. A place whose gram is in the set is a
// candidate; a match in progress that began at no candidate can never end a
// phrase, so the automaton starts afresh at the next candidate. Where the
// phrases are few and long (a watch list), the scan looks at one place in
// several, by a second filter of the grams every phrase holds near its start.
class PhraseAutomaton {
 public:
  // Takes the phrases in order while they fit the budget; returns the ones
  // left over.
  std::vector<std::pair<int, std::string>> Build(std::vector<std::pair<int, std::string>> phrases);

  // Calls found(slot, end) for every occurrence of a phrase, in the order of
  // their ends (`end` is one past the phrase's last byte in the line).
  template <typename Found>
  void Scan(std::string_view line, Found found) const {
    // Every phrase is at least a gram long.
    if (ends_.size() <= 1 || line.size() < gram_) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    const std::size_t size = line.size();
    const State* next = next_.data();
    const std::size_t classes = classes_;
    State state = 0;
    std::size_t i = 0;              // the next byte the automaton reads
    std::size_t known = 0;          // where a candidate may be is known before this place
    std::size_t pastCandidate = 0;  // one past the last candidate known; 0 for none
    for (;;) {
      // The match in progress began at `start`, and only a candidate since
      // then can make it a phrase: while none is known, look at the places
      // since then (no more than the match is long), and with none there, go
      // on from the next. The start never moves back, so the places before
      // it need no look.
      const std::size_t start = i - depth_[state];
      if (start >= pastCandidate) {
        for (std::size_t at = std::max(known, start); at < i; ++at) {
          if (IsCandidate(bytes, size, at)) pastCandidate = at + 1;
        }
        known = i;
        if (start >= pastCandidate) {
          i = NextCandidate(bytes, size, i);
          if (i == size) return;
          state = 0;
          known = i + 1;
          pastCandidate = i + 1;
        }
      }
      state = next[state * classes + byteClass_[bytes[i]]];
      ++i;
      if (reports_[state]) {
        for (State at = ends_[state].empty() ? outputLink_[state] : state; at != kNoState; at = outputLink_[at]) {
          for (std::uint16_t slot : ends_[at]) found(static_cast<int>(slot), i);
        }
      }
      if (i == size) return;
    }
  }

 private:
  using State = std::uint16_t;
  // Budget of automaton states: every phrase byte may take one, and the
  // transition table holds one entry per state and byte class.
  static constexpr std::size_t kMaxStates = 16384;
  static constexpr State kNoState = 0xFFFF;
  // A gram is at most this many bytes, and never longer than the shortest
  // phrase; its bytes' classes side by side make its key.
  static constexpr std::size_t kLongestGram = 8;
  // The grams sampled one place in every step_ are this long. Each phrase
  // puts step_ of them in the second filter; past a few hundred in all (255
  // phrases of the commonest words), the samples of game text pass so often
  // that looking at every place costs less.
  static constexpr std::size_t kSampleGram = 4;
  static constexpr std::size_t kLongestStep = 8;
  static constexpr std::size_t kMostSamples = 256;

  // A set of grams: a bit for each key's multiplicative hash, as the keys of
  // a few hundred phrases lie in a space of up to 64 bits.
  static constexpr int kFilterBits = 16;
  using Filter = std::array<std::uint64_t, (std::size_t{1} << kFilterBits) / 64>;
  static std::uint32_t BitOf(std::uint64_t key) {
    return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15u) >> (64 - kFilterBits));
  }
  static bool Holds(const Filter& filter, std::uint64_t key) {
    const std::uint32_t bit = BitOf(key);
    return (filter[bit >> 6] >> (bit & 63) & 1) != 0;
  }
  static void Put(Filter& filter, std::uint64_t key) {
    const std::uint32_t bit = BitOf(key);
    filter[bit >> 6] |= std::uint64_t{1} << (bit & 63);
  }
  static std::uint64_t Mask(std::size_t bits) {
    return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
  }
  // The key of the `length` bytes from `at`.
  std::uint64_t KeyAt(const unsigned char* bytes, std::size_t at, std::size_t length) const {
    std::uint64_t key = 0;
    for (std::size_t j = 0; j < length; ++j) key = key << classBits_ | byteClass_[bytes[at + j]];
    return key;
  }

  bool IsCandidate(const unsigned char* bytes, std::size_t size, std::size_t at) const {
    return size - at >= gram_ && Holds(starts_, KeyAt(bytes, at, gram_));
  }
  // The first candidate at or after `from`, or `size` for none. The key rolls
  // along the line: each place costs one class read and one filter read,
  // neither waiting on the last place's.
  std::size_t NextCandidate(const unsigned char* bytes, std::size_t size, std::size_t from) const {
    // With phrases long enough, one place in every `step_` is looked at: a
    // phrase that starts at one of the step_ places up to it holds the
    // sample gram there, so only a sample in the second filter makes those
    // places worth a look of their own.
    if (step_ > 1) {
      for (; from + step_ - 1 + kSampleGram <= size; from += step_) {
        const std::size_t sample = from + step_ - 1;
        if (!Holds(samples_, KeyAt(bytes, sample, kSampleGram))) continue;
        for (std::size_t at = from; at <= sample; ++at) {
          if (IsCandidate(bytes, size, at)) return at;
        }
      }
    }
    if (size - from < gram_) return size;
    std::uint64_t key = KeyAt(bytes, from, gram_ - 1);
    for (std::size_t j = from + gram_ - 1; j < size; ++j) {
      key = key << classBits_ | byteClass_[bytes[j]];
      if (Holds(starts_, key & gramMask_)) return j + 1 - gram_;
    }
    return size;
  }

  std::array<std::uint8_t, 256> byteClass_{};    // line byte -> class; 0 = in no phrase
  std::size_t classes_ = 1;
  std::vector<State> next_;                      // state * classes_ + class -> state
  std::vector<std::uint8_t> reports_;            // the state ends some phrase (a byte each: read per line byte)
  std::vector<State> outputLink_;                // next state on the suffix chain that ends a phrase
  std::vector<std::vector<std::uint16_t>> ends_;  // slots whose phrase ends at the state
  std::vector<State> depth_;                     // bytes from the root to the state
  int classBits_ = 1;
  std::size_t gram_ = 1;
  std::uint64_t gramMask_ = 0;  // a gram's key, of the key rolled along the line
  Filter starts_{};             // the first gram of every phrase
  std::size_t step_ = 1;        // 1: every place is looked at
  Filter samples_{};            // the grams at 0 .. step_ - 1 of every phrase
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
