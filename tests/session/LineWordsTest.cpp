// The words of a game line, cut only when one is read, against the
// word-cutting rule written out step by step: the same words in every slot
// whatever the line holds, and whichever reads, replacements and forgets
// come between.

#include "session/LineWords.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fuzz/support/WordRule.h"

namespace kelda {
namespace {

std::vector<std::string> WordsRead(const LineWords& words) {
  std::vector<std::string> read;
  for (std::size_t slot = 0; slot < words.Count(); ++slot) read.emplace_back(words.Word(slot));
  return read;
}

TEST(LineWords, EveryLineHasTheWordsOfTheRule) {
  // Blanks, tabs, line ends, NUL and other control bytes, colour sequences,
  // high bytes, and lines long enough to pass 255 words.
  const std::vector<std::string> pieces = {" ", " ", "  ", "\t", "\r", "\n", std::string(1, '\0'), "\x01",
                                           "\x1b[1;31m", "\x1b[0m", "\xe9", "\xff", "orc", "a", "@1"};
  std::mt19937 random(31);
  auto line = [&] {
    std::string text;
    const std::size_t length = random() % 4 == 0 ? 300 + random() % 400 : random() % 12;
    for (std::size_t i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    return text;
  };
  LineWords words;
  std::vector<std::string> expected;  // the words of the line kept last
  for (int step = 0; step < 2000; ++step) {
    switch (random() % 4) {
      case 0:
      case 1: {
        const std::string text = line();
        words.Keep(text);  // the text the words come from goes before they are read
        expected = fuzz::WordsByTheRule(text);
        break;
      }
      case 2:
        words.Forget();
        expected.clear();
        break;
      default: {
        // One slot first, anywhere (past the words too), then all of them.
        const std::size_t slot = random() % kLineWordSlots;
        EXPECT_EQ(words.Word(slot), slot < expected.size() ? expected[slot] : "") << "slot " << slot;
        EXPECT_EQ(WordsRead(words), expected);
        EXPECT_EQ(words.Word(kLineWordSlots - 1), "") << "the last slot is always empty";
      }
    }
  }
}

}  // namespace
}  // namespace kelda
