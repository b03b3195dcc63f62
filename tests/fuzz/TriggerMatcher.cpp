// The compiled trigger table against the plain rule it stands for: a trigger
// fires exactly when the line in upper case holds its pattern in upper case
// (an empty pattern fires on every line), and nothing outside the table ever
// fires.
//
// Input: a count of slots, a byte whose low bit repeats the patterns of the
// first four slots and every line 64 times (so that the automaton's budget
// can run out and the patterns tested directly are reached, and can match),
// the patterns, then the lines; each a length byte and its text.

#include <cstdint>
#include <string>
#include <vector>

#include "automation/TriggerMatcher.h"
#include "platform/TextRules.h"
#include "support/FuzzInput.h"

using kelda::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelda::fuzz::FuzzInput input(data, size);
  const int count = input.Byte();
  const bool lengthen = (input.Byte() & 1) != 0;
  std::array<std::string, kelda::kTableSlots + 1> patterns;
  for (int slot = 1; slot <= count; ++slot) {
    std::string pattern = input.Text();
    if (lengthen && slot <= 4) {
      for (int i = 0; i < 64; ++i) patterns[slot] += pattern;
    } else {
      patterns[slot] = pattern;
    }
  }
  // Slots past the count hold text too, which must not be compiled.
  patterns[kelda::kTableSlots] += "X";

  const kelda::TriggerMatcher matcher(patterns, count);
  const kelda::WatchMatcher watch(patterns);
  Require(matcher.Count() == count, "every slot asked for is compiled");
  std::vector<std::string> upperPatterns;
  for (const std::string& pattern : patterns) upperPatterns.push_back(kelda::ToUpper(pattern));
  do {
    std::string line = input.Text();
    if (lengthen) {
      std::string piece = line;
      for (int i = 1; i < 64; ++i) line += piece;
    }
    const kelda::TriggerMatcher::Fired fired = matcher.Match(line);
    const std::string upperLine = kelda::ToUpper(line);
    Require(!fired[0], "slot 0 never fires", {{"line", line}});
    for (int slot = 1; slot <= kelda::kTableSlots; ++slot) {
      bool expected = slot <= count && upperLine.find(upperPatterns[slot]) != std::string::npos;
      Require(fired[static_cast<std::size_t>(slot)] == expected,
              expected ? "the line holds the pattern, so the trigger fires"
                       : "the line does not hold the pattern, so the trigger stays quiet",
              {{"line", line}, {"pattern", patterns[slot]}});
    }
    std::optional<kelda::WatchMatcher::Match> first;
    for (int slot = 1; slot <= kelda::kTableSlots && !kelda::EqualsNoCase(patterns[slot], "no default"); ++slot) {
      if (std::size_t at = kelda::FindNoCase(line, patterns[slot]); at != std::string::npos) {
        first = kelda::WatchMatcher::Match{slot, at};
        break;
      }
    }
    Require(watch.First(line) == first, "the watch list finds its first phrase where a search phrase by phrase did",
            {{"line", line}});
  } while (!input.Empty());
  return 0;
}
