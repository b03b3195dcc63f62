// The compiled trigger table against the plain rules it stands for:
//
//  - a phrase fires exactly when the line in upper case holds it in upper
//    case (an empty phrase fires on every line);
//  - an expression fires exactly where running it on the line matches, so
//    that its pre-filter (the phrases every match holds) never passes over a
//    line it would have matched;
//  - a switched-off trigger never fires, and nothing outside the table does;
//  - the phrase automaton, which runs only where its filters say a phrase may
//    start, reports every place a phrase stands, each once, in the order of
//    their ends.
//
// Input: a count of slots, a byte whose low bit repeats the patterns of the
// first four slots and every line 64 times (so that the automaton's budget
// can run out and the patterns tested directly are reached, and can match)
// and whose next bit reads the lines as UTF-8 where they are, the patterns
// (one whose text starts with "/" and ends with "/" is an expression; the
// pattern's first byte's low bit switches it off), then the lines; each a
// length byte and its text.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "automation/TriggerMatcher.h"
#include "automation/TriggerPattern.h"
#include "platform/TextRules.h"
#include "support/FuzzInput.h"

using kelda::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelda::fuzz::FuzzInput input(data, size);
  const int count = input.Byte();
  const int flags = input.Byte();
  const bool lengthen = (flags & 1) != 0;
  const kelda::EncodingSetting encoding = (flags & 2) != 0 ? kelda::EncodingSetting::Auto : kelda::EncodingSetting::SingleBytes;
  std::array<std::string, kelda::kTableSlots + 1> patterns;
  std::vector<kelda::CompiledPattern> compiled(static_cast<std::size_t>(count) + 1);
  std::vector<bool> on(static_cast<std::size_t>(count) + 1, false);
  std::vector<const kelda::CompiledPattern*> entries(static_cast<std::size_t>(count) + 1, nullptr);
  for (int slot = 1; slot <= count; ++slot) {
    std::string pattern = input.Text();
    if (lengthen && slot <= 4 && !kelda::IsExpressionPattern(pattern)) {
      for (int i = 0; i < 64; ++i) patterns[slot] += pattern;
    } else {
      patterns[slot] = pattern;
    }
    kelda::PatternReading reading = kelda::ReadPattern(patterns[slot], true);
    if (reading.refusal) continue;
    compiled[static_cast<std::size_t>(slot)] = std::move(reading.pattern);
    entries[static_cast<std::size_t>(slot)] = &compiled[static_cast<std::size_t>(slot)];
    on[static_cast<std::size_t>(slot)] = pattern.empty() || (static_cast<unsigned char>(pattern[0]) & 1) == 0 ||
                                        pattern[0] == '/';
  }

  std::vector<std::pair<int, std::string>> phrases;
  for (int slot = 1; slot <= count; ++slot) {
    if (!patterns[slot].empty()) phrases.emplace_back(slot, kelda::ToUpper(patterns[slot]));
  }
  kelda::PhraseAutomaton automaton;
  for (const auto& left : automaton.Build(phrases)) {
    std::erase_if(phrases, [&](const auto& phrase) { return phrase.first == left.first; });
  }

  kelda::TriggerMatcher matcher(entries);
  for (int slot = 1; slot <= count; ++slot) matcher.Enable(static_cast<std::size_t>(slot), on[static_cast<std::size_t>(slot)]);
  const kelda::WatchMatcher watch(patterns);
  std::vector<kelda::TriggerMatcher::Hit> hits;
  do {
    std::string line = input.Text();
    if (lengthen) {
      std::string piece = line;
      for (int i = 1; i < 64; ++i) line += piece;
    }
    matcher.Match(line, encoding, hits);
    const std::string upperLine = kelda::ToUpper(line);
    std::size_t next = 0;
    for (int slot = 1; slot <= count; ++slot) {
      const kelda::CompiledPattern* pattern = entries[static_cast<std::size_t>(slot)];
      bool expected = false;
      kelda::MatchOutcome outcome = kelda::MatchOutcome::NoMatch;
      if (pattern != nullptr && on[static_cast<std::size_t>(slot)]) {
        if (pattern->kind == kelda::CompiledPattern::Kind::Phrase) {
          expected = upperLine.find(kelda::ToUpper(pattern->written)) != std::string::npos;
        } else {
          kelda::ExpressionMatch match;
          outcome = kelda::MatchExpression(*pattern, line, kelda::CodingOfLine(encoding, line), match);
          expected = outcome != kelda::MatchOutcome::NoMatch;
        }
      }
      const bool fired = next < hits.size() && hits[next].entry == slot;
      Require(fired == expected,
              expected ? "the trigger holds for the line, so it fires" : "the trigger does not hold, so it stays quiet",
              {{"line", line}, {"pattern", patterns[slot]}});
      if (fired) ++next;
    }
    Require(next == hits.size(), "nothing outside the table fires", {{"line", line}});
    std::optional<kelda::WatchMatcher::Match> first;
    for (int slot = 1; slot <= kelda::kTableSlots && !kelda::EqualsNoCase(patterns[slot], "no default"); ++slot) {
      if (std::size_t at = kelda::FindNoCase(line, patterns[slot]); at != std::string::npos) {
        first = kelda::WatchMatcher::Match{slot, at};
        break;
      }
    }
    std::vector<std::pair<std::size_t, int>> reported;
    automaton.Scan(line, [&](int slot, std::size_t end) { reported.emplace_back(end, slot); });
    Require(std::is_sorted(reported.begin(), reported.end(), [](auto& a, auto& b) { return a.first < b.first; }),
            "the automaton reports in the order of the ends", {{"line", line}});
    std::vector<std::pair<std::size_t, int>> standing;
    for (const auto& [slot, phrase] : phrases) {
      for (std::size_t at = upperLine.find(phrase); at != std::string::npos; at = upperLine.find(phrase, at + 1)) {
        standing.emplace_back(at + phrase.size(), slot);
      }
    }
    std::sort(reported.begin(), reported.end());
    std::sort(standing.begin(), standing.end());
    Require(reported == standing, "the automaton reports every place a phrase stands, and no other", {{"line", line}});
    Require(watch.First(line) == first, "the watch list finds its first phrase where a search phrase by phrase did",
            {{"line", line}});
  } while (!input.Empty());
  return 0;
}
