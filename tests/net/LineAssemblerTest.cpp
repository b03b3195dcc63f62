#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "net/LineAssembler.h"

namespace kelda {
namespace {

using Lines = std::vector<std::string>;

Lines Assemble(const std::vector<std::string>& receives, bool alternateCr = false) {
  LineAssembler assembler;
  assembler.SetAlternateCr(alternateCr);
  Lines lines;
  for (const std::string& received : receives) assembler.Feed(received, lines);
  return lines;
}

TEST(LineAssembler, EveryKindOfLineEndEndsOneLine) {
  struct Case {
    std::string text;
    Lines lines;
    std::string waiting;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}, ""},
      {"a\n\rb\n\r", {"a", "b"}, ""},
      {"a\rb\nc", {"a", "b"}, "c"},
      {"a\r\n\r\nb", {"a", ""}, "b"},
      {"\n\r\n\r", {"", ""}, ""},
      {"a\r\r\nb", {"a", ""}, "b"},
      {"  keep  \r\n", {"  keep  "}, ""},
      {std::string("nul\0byte\r\n", 10), {std::string("nul\0byte", 8)}, ""},
  };
  for (const Case& c : cases) {
    LineAssembler assembler;
    Lines lines;
    assembler.Feed(c.text, lines);
    EXPECT_EQ(lines, c.lines) << c.text;
    EXPECT_EQ(assembler.Waiting(), c.waiting) << c.text;
  }
}

// Wherever the receives cut the stream, the lines are the same ones.
TEST(LineAssembler, AnyCutOfTheStreamGivesTheSameLines) {
  const std::string stream = "Heavy 100 line 33 0123\r\nnext one\n\rthird\r\rfourth\n\n fifth \r\n";
  const Lines whole = Assemble({stream});
  ASSERT_EQ(whole, (Lines{"Heavy 100 line 33 0123", "next one", "third", "", "fourth", "", " fifth "}));
  for (std::size_t a = 0; a <= stream.size(); ++a) {
    for (std::size_t b = a; b <= stream.size(); ++b) {
      Lines cut = Assemble({stream.substr(0, a), stream.substr(a, b - a), stream.substr(b)});
      ASSERT_EQ(cut, whole) << "cut at " << a << " and " << b;
    }
  }
  EXPECT_EQ(Assemble({"a\r", "\nb\n", "\r"}), (Lines{"a", "b"})) << "a line end split across receives is one";
}

TEST(LineAssembler, AlternateCrEndsAtCrAndDropsEveryLf) {
  EXPECT_EQ(Assemble({"abc\n\rdef\r"}, true), (Lines{"abc", "def"}));
  EXPECT_EQ(Assemble({"one\ntwo\r"}, true), (Lines{"onetwo"}));
  EXPECT_EQ(Assemble({"a\r\r"}, true), (Lines{"a", ""}));
}

// What the receive path tells the assembler besides the bytes.
const std::string kGa = "<GA>";                    // the game marked a prompt here
const std::string kQuiet = "<quiet>";              // the game has been quiet for long
const std::string kNewConnection = "<new connection>";

Lines Play(const std::vector<std::string>& steps, std::string* waiting = nullptr) {
  LineAssembler assembler;
  Lines lines;
  for (const std::string& step : steps) {
    if (step == kGa) {
      assembler.MarkPrompt(lines);
    } else if (step == kQuiet) {
      assembler.Quiet(lines);
    } else if (step == kNewConnection) {
      assembler.Reset();
    } else {
      assembler.Feed(step, lines);
    }
  }
  if (waiting != nullptr) *waiting = assembler.Waiting();
  return lines;
}

// A line is handed on once and whole: at its line end, where the game marks
// it as a prompt, or, while the game has never marked one, after a long
// quiet. A pause the receive path does not call long never splits a line.
TEST(LineAssembler, APromptIsHandedOnOnceAndWholeAtItsMarkOrAfterALongQuiet) {
  struct Case {
    std::vector<std::string> steps;
    Lines lines;
    std::string waiting;
  } cases[] = {
      {{"HP:1", "00 MP:40 > "}, {}, "HP:100 MP:40 > "},
      {{"the orc hits", " you hard\r\n"}, {"the orc hits you hard"}, ""},
      {{"HP: 20> ", kGa}, {"HP: 20> "}, ""},
      {{"HP: 20> ", kGa, kGa, "\r\n"}, {"HP: 20> "}, ""},
      {{"HP: 20> ", kGa, "You are hit.\r\nNext\r\n"}, {"HP: 20> ", "You are hit.", "Next"}, ""},
      {{"Name? ", kQuiet}, {"Name? "}, ""},
      {{"Name? ", kQuiet, "\r\n"}, {"Name? "}, ""},
      {{"Name? ", kQuiet, "Bob\r\n"}, {"Name? ", "Bob"}, ""},
      // Once the game has marked a prompt, a quiet hands nothing on.
      {{"> ", kGa, "the orc hits", kQuiet, " you hard\r\n"}, {"> ", "the orc hits you hard"}, ""},
      {{"line\r\n", kGa, "A big orc is he", kQuiet}, {"line"}, "A big orc is he"},
      {{"line\r\n", kGa, "A big orc is he", kQuiet, "re.", kGa}, {"line", "A big orc is here."}, ""},
      // A new connection forgets that its game marked prompts.
      {{"> ", kGa, kNewConnection, "Name? ", kQuiet}, {"> ", "Name? "}, ""},
      {{"> ", kGa, "half", kNewConnection, "Name? "}, {"> "}, "Name? "},
      // A prompt of blanks is not handed on, but its line is the game's.
      {{"   ", kGa}, {}, "   "},
      {{"   ", kQuiet, "\r\n"}, {"   "}, ""},
      {{"prompt\r", kGa, "\nnext\r\n"}, {"prompt", "next"}, ""},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::string waiting;
    EXPECT_EQ(Play(cases[i].steps, &waiting), cases[i].lines) << "case " << i;
    EXPECT_EQ(waiting, cases[i].waiting) << "case " << i;
  }
}

// The text each step's completed lines came in as: the log of old writes it.
std::vector<std::string> PlayAsSent(const std::vector<std::string>& steps, bool alternateCr = false) {
  LineAssembler assembler;
  assembler.SetAlternateCr(alternateCr);
  Lines lines;
  std::vector<std::string> sent;
  for (const std::string& step : steps) {
    std::string text;
    if (step == kGa) {
      assembler.MarkPrompt(lines, &text);
    } else if (step == kQuiet) {
      assembler.Quiet(lines, &text);
    } else {
      assembler.Feed(step, lines, &text);
    }
    sent.push_back(text);
  }
  std::string rest;
  assembler.TakeRest(lines, &rest);
  sent.push_back(rest);
  return sent;
}

// A line's text goes out once, with its line end as the game sent it, in
// the step that completes it; a line end's second half where it comes.
TEST(LineAssembler, GivesTheTextTheLinesCameInAsOnceTheyAreWhole) {
  using Sent = std::vector<std::string>;
  struct Case {
    std::vector<std::string> steps;
    bool alternateCr;
    Sent sent;  // each step's, then what TakeRest gives
  } cases[] = {
      {{"abc\r\ndef\r\n"}, false, {"abc\r\ndef\r\n", ""}},
      {{"  abc\r\nde", "f\n\rg"}, false, {"  abc\r\n", "def\n\r", "g"}},
      {{"abc\r", "\ndef\n"}, false, {"abc\r", "\ndef\n", ""}},
      {{"HP: 20> ", kGa, "\r\nYou are hit.\r\n"}, false, {"", "HP: 20> ", "\r\nYou are hit.\r\n", ""}},
      {{"Name? ", kQuiet, "Bob\r\n"}, false, {"", "Name? ", "Bob\r\n", ""}},
      {{"   ", kGa, "\r\n"}, false, {"", "", "   \r\n", ""}},
      {{"abc\n\rdef\r", "one\ntwo\r"}, true, {"abc\r\ndef\r\n", "onetwo\r\n", ""}},
      // A line cut at the longest length is whole where it is cut.
      {{std::string(LineAssembler::kLongestLine + 2, 'x')}, false,
       {std::string(LineAssembler::kLongestLine, 'x'), "xx"}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(PlayAsSent(cases[i].steps, cases[i].alternateCr), cases[i].sent) << "case " << i;
  }
  // However the receives cut it, the text comes out once, whole and in order.
  const std::string stream = "a\r\nb\n\rc\r\rd\n\n  e  \r\nHP> ";
  for (std::size_t a = 0; a <= stream.size(); ++a) {
    for (std::size_t b = a; b <= stream.size(); ++b) {
      std::string joined;
      for (const std::string& text : PlayAsSent({stream.substr(0, a), stream.substr(a, b - a), stream.substr(b)})) {
        joined += text;
      }
      ASSERT_EQ(joined, stream) << "cut at " << a << " and " << b;
    }
  }
}

TEST(LineAssembler, WhatWaitsAtTheEndIsTheLastLine) {
  LineAssembler assembler;
  Lines lines;
  assembler.Feed("last wor", lines);
  assembler.TakeRest(lines);
  EXPECT_EQ(lines, (Lines{"last wor"}));
  EXPECT_EQ(assembler.Waiting(), "");
}

TEST(LineAssembler, ALineLongerThanAnyRealOneIsCutWithNothingLost) {
  std::string huge(LineAssembler::kLongestLine * 2 + 5, 'x');
  Lines lines = Assemble({huge.substr(0, 100), huge.substr(100), "\r\n"});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), LineAssembler::kLongestLine);
  EXPECT_EQ(lines[1].size(), LineAssembler::kLongestLine);
  EXPECT_EQ(lines[2], "xxxxx");
}

// A line exactly as long as the longest ends at its own line end, however
// the receives cut it: the cut adds no empty line.
TEST(LineAssembler, ALineOfExactlyTheLongestLengthIsOneLine) {
  const std::string longest(LineAssembler::kLongestLine, 'x');
  const Lines one{longest};
  struct Case {
    std::vector<std::string> receives;
    bool alternateCr;
    Lines lines;
  } cases[] = {
      {{longest + "\r\n"}, false, one},
      {{longest, "\r\n"}, false, one},
      {{longest + "\r", "\n"}, false, one},
      {{longest + "\n\r"}, false, one},
      {{longest + "\n"}, false, one},
      {{longest, "\n\r"}, true, one},
      {{longest + "\r\nnext\r\n"}, false, {longest, "next"}},
      {{longest + "y\r\n"}, false, {longest, "y"}},
      {{longest, "y\r\n"}, false, {longest, "y"}},
  };
  // Long lines compare by their length, so that a failure stays readable.
  auto shape = [](const Lines& lines) {
    Lines shapes;
    for (const std::string& line : lines) shapes.push_back(line.size() > 80 ? std::to_string(line.size()) + " bytes" : line);
    return shapes;
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(shape(Assemble(cases[i].receives, cases[i].alternateCr)), shape(cases[i].lines)) << "case " << i;
  }
}

// The assembler as it was first written, byte by byte and every line through
// the waiting text, kept to check the one that looks for line ends with memchr.
class ByteByByteAssembler {
 public:
  explicit ByteByByteAssembler(bool alternateCr) : alternateCr_(alternateCr) {}
  void Feed(std::string_view text, Lines& lines) {
    std::size_t at = 0;
    if (!text.empty() && partner_ != 0) {
      if (text[0] == partner_) at = 1;
      partner_ = 0;
    }
    while (at < text.size()) {
      std::size_t end = at;
      while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
      while (at < end) {
        if (pending_.size() == LineAssembler::kLongestLine) EndLine(lines);
        std::size_t take = std::min(LineAssembler::kLongestLine - pending_.size(), end - at);
        pending_.append(text.substr(at, take));
        at += take;
      }
      if (at == text.size()) break;
      char c = text[at++];
      if (alternateCr_) {
        if (c == '\r') EndLine(lines);
        continue;
      }
      EndLine(lines);
      char partner = c == '\r' ? '\n' : '\r';
      if (at < text.size()) {
        if (text[at] == partner) ++at;
      } else {
        partner_ = partner;
      }
    }
  }
  void MarkPrompt(Lines& lines) {
    if (pending_.find_first_not_of(' ') == std::string::npos) return;
    lines.push_back(pending_);
    pending_.clear();
    promptHandedOn_ = true;
  }
  const std::string& Waiting() const { return pending_; }

 private:
  void EndLine(Lines& lines) {
    if (!promptHandedOn_ || !pending_.empty()) lines.push_back(pending_);
    pending_.clear();
    promptHandedOn_ = false;
  }
  std::string pending_;
  bool promptHandedOn_ = false;
  char partner_ = 0;
  bool alternateCr_;
};

TEST(LineAssembler, GivesTheLinesTheByteByByteAssemblerGave) {
  std::mt19937 random(3);
  const std::string pieces[] = {"\r", "\n", "\r\n", "\n\r", " ", "a", "look", "HP: 45 >", "\x1b[1;31m", "\xe9"};
  for (int round = 0; round < 600; ++round) {
    const bool alternateCr = round % 3 == 0;
    std::string stream;
    for (int i = 0, count = static_cast<int>(random() % 40); i < count; ++i) {
      // Now and then a line about as long as the longest one.
      if (random() % 50 == 0) stream += std::string(LineAssembler::kLongestLine - 3 + random() % 6, 'x');
      stream += pieces[random() % std::size(pieces)];
    }
    LineAssembler assembler;
    assembler.SetAlternateCr(alternateCr);
    ByteByByteAssembler reference(alternateCr);
    Lines lines;
    Lines expected;
    // Cut anywhere, and now and then a prompt marked at a cut.
    for (std::size_t at = 0; at < stream.size();) {
      std::size_t length = std::min<std::size_t>(stream.size() - at, random() % 12 == 0 ? 40000 : random() % 16);
      assembler.Feed(std::string_view(stream).substr(at, length), lines);
      reference.Feed(std::string_view(stream).substr(at, length), expected);
      at += length;
      if (random() % 8 == 0) {
        assembler.MarkPrompt(lines);
        reference.MarkPrompt(expected);
      }
      ASSERT_EQ(lines, expected) << "round " << round;
      ASSERT_EQ(assembler.Waiting(), reference.Waiting()) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace kelda
