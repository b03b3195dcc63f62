#include "automation/TriggerMatcher.h"

#include <algorithm>
#include <bit>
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
  depth_.assign(1, 0);
  for (const auto& [slot, phrase] : compiled) {
    State state = 0;
    for (char c : phrase) {
      std::size_t entry = state * classes_ + classOfUpper[static_cast<unsigned char>(c)];
      if (next_[entry] == 0) {
        next_[entry] = static_cast<State>(ends_.size());
        ends_.emplace_back();
        depth_.push_back(static_cast<State>(depth_[state] + 1));
        next_.resize(next_.size() + classes_, 0);
      }
      state = next_[entry];
    }
    ends_[state].push_back(static_cast<std::uint16_t>(slot));
  }

  // The filters of the places where a phrase may start. A longer gram
  // passes over more places, but it can be no longer than the shortest
  // phrase, and its key fits 64 bits.
  std::size_t shortest = kLongestGram + kSampleGram + kLongestStep;
  for (const auto& [slot, phrase] : compiled) shortest = std::min(shortest, phrase.size());
  classBits_ = std::max(1, static_cast<int>(std::bit_width(classes_ - 1)));
  gram_ = std::max<std::size_t>(1, std::min({kLongestGram, shortest, 64 / static_cast<std::size_t>(classBits_)}));
  gramMask_ = Mask(gram_ * static_cast<std::size_t>(classBits_));
  // A phrase is upper case already: its bytes' classes as the trie has them.
  auto keyOf = [&](const std::string& phrase, std::size_t at, std::size_t length) {
    std::uint64_t key = 0;
    for (std::size_t j = 0; j < length; ++j) key = key << classBits_ | classOfUpper[static_cast<unsigned char>(phrase[at + j])];
    return key;
  };
  starts_.fill(0);
  for (const auto& [slot, phrase] : compiled) Put(starts_, keyOf(phrase, 0, gram_));
  // A phrase starting anywhere among the step_ places up to a sample holds
  // the sample's gram at one of its first step_ places.
  step_ = shortest > kSampleGram ? std::min(shortest - kSampleGram + 1, kLongestStep) : 1;
  if (!compiled.empty()) step_ = std::max<std::size_t>(1, std::min(step_, kMostSamples / compiled.size()));
  samples_.fill(0);
  if (step_ > 1) {
    for (const auto& [slot, phrase] : compiled) {
      for (std::size_t at = 0; at < step_; ++at) Put(samples_, keyOf(phrase, at, kSampleGram));
    }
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

namespace {

// More phrases than the automaton numbers would take more memory than any
// table needs; an expression past them runs on every line.
constexpr std::size_t kMostPhrases = 60000;
// An expression with more alternatives than this filters little.
constexpr std::size_t kMostPhrasesOfOne = 64;

// Two characters of other scripts match an ASCII letter without regard to
// case (the long s and the Kelvin sign): a UTF-8 line holding one may match an
// expression that none of its phrases, compared byte by byte, shows.
bool FoldsToAscii(std::string_view line) {
  return line.find("\xC5\xBF") != std::string_view::npos || line.find("\xE2\x84\xAA") != std::string_view::npos;
}

}  // namespace

TriggerMatcher::TriggerMatcher(std::vector<const CompiledPattern*> patterns)
    : patterns_(std::move(patterns)), enabled_(patterns_.size(), 1) {
  std::vector<std::pair<int, std::string>> phrases;
  for (std::size_t entry = 0; entry < patterns_.size(); ++entry) {
    const CompiledPattern* pattern = patterns_[entry];
    if (pattern == nullptr) continue;
    const int id = static_cast<int>(entry);
    const bool expression = pattern->kind == CompiledPattern::Kind::Expression;
    if (expression) expressions_.push_back(id);
    // An empty phrase is held by every line; an expression without phrases
    // may match any line.
    const bool filtered = !pattern->phrases.empty() && pattern->phrases.size() <= kMostPhrasesOfOne &&
                          owner_.size() + pattern->phrases.size() <= kMostPhrases &&
                          std::none_of(pattern->phrases.begin(), pattern->phrases.end(),
                                       [](const std::string& phrase) { return phrase.empty(); });
    if (!filtered) {
      always_.push_back(id);
      continue;
    }
    for (const std::string& phrase : pattern->phrases) {
      phrases.emplace_back(static_cast<int>(owner_.size()), ToUpper(phrase));
      owner_.push_back(id);
    }
  }
  direct_ = automaton_.Build(std::move(phrases));
}

void TriggerMatcher::Match(std::string_view line, EncodingSetting encoding, std::vector<Hit>& hits) const {
  hits.clear();
  std::vector<int>& candidates = candidates_;
  candidates.assign(always_.begin(), always_.end());
  automaton_.Scan(line, [&](int phrase, std::size_t) { candidates.push_back(owner_[static_cast<std::size_t>(phrase)]); });
  for (const auto& [phrase, text] : direct_) {
    if (line.size() >= text.size() && FindNoCase(line, text) != std::string_view::npos) {
      candidates.push_back(owner_[static_cast<std::size_t>(phrase)]);
    }
  }
  // Most lines run no expression: their coding is worked out only for one.
  std::optional<TextCoding> coding;
  auto codingOfLine = [&] {
    if (!coding) coding = CodingOfLine(encoding, line);
    return *coding;
  };
  if (!expressions_.empty() && FoldsToAscii(line) && codingOfLine() == TextCoding::Utf8) {
    candidates.insert(candidates.end(), expressions_.begin(), expressions_.end());
  }
  if (candidates.empty()) return;
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  for (int entry : candidates) {
    if (!enabled_[static_cast<std::size_t>(entry)]) continue;
    const CompiledPattern& pattern = *patterns_[static_cast<std::size_t>(entry)];
    if (pattern.kind == CompiledPattern::Kind::Phrase) {
      hits.push_back({entry, MatchOutcome::Matched, {}});
      continue;
    }
    Hit hit{entry, MatchOutcome::NoMatch, {}};
    hit.outcome = MatchExpression(pattern, line, codingOfLine(), hit.match);
    if (hit.outcome != MatchOutcome::NoMatch) hits.push_back(std::move(hit));
  }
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
