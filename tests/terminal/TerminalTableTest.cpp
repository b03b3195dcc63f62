// The two terminals behind one interface, on the session core: the same
// steps through the classic terminal and the full-colour one, and what each
// then holds and shows. Where the two are meant to differ (their colours,
// the classic buffer's reset, wrapping) the cases say nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "session/Session.h"
#include "support/CoreProgram.h"
#include "support/Ini.h"
#include "support/LoopbackServer.h"
#include "support/Surface.h"
#include "screen/Scrollback.h"
#include "terminal/SurfaceRuns.h"
#include "screen/SessionTerminal.h"
#include "terminal/FullColourTerminal.h"
#include "terminal/Terminal.h"

namespace kelda {
namespace {

using test::DefaultIni;
using test::IniWith;
using Lines = std::vector<std::string>;
using Step = std::function<void(Session&)>;

struct Kind {
  const char* name;
  std::string ini;
  bool fullColour;
};
// googletest finds this overload through the type's namespace and prints the name when it reports
// a parameter, instead of the bytes of the struct.
void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

class Terminals : public ::testing::TestWithParam<Kind> {
 protected:
  test::CoreProgram program{GetParam().ini};
  Session& session = program.Start();

  // Every line the terminal holds, as the player sees it.
  Lines Held() {
    // The range is half-open: first is the oldest line held and end is one past the newest. The
    // texts are copied out, so the result stays as it was when more lines are printed.
    SearchedLines lines = session.terminal->Lines();
    Lines held;
    for (std::uint64_t line = lines.first; line < lines.end; ++line) held.emplace_back(lines.text(line));
    return held;
  }
  Lines Rows() { return test::DrawnRows(*session.surface); }
};

Step Print(std::string text, std::string_view kind = kRecv) {
  // The step runs later than this call, so the text is captured by value. The kind is captured as
  // a view and must point at text that outlives the step.
  return [text, kind](Session& session) { PrintToScreen(session, text, kind); };
}
Step Waiting(std::string text) {
  return [text](Session& session) { ShowWaitingLine(session, text); };
}

TEST_P(Terminals, HoldAndShowTheSameLines) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Lines held;
    Lines rows = {};  // empty: the same as held
  } cases[] = {
      {"game lines", {Print("a"), Print("b"), Print("c")}, {"a", "b", "c"}},
      {"the program's own lines, each kind",
       {Print("note", kKelda), Print("listed", kKeldaNoPrefix), Print("look\r\n", kSend),
        Print("found", kRecvHighlighted)},
       {"KELDA:-note", "listed", "look", "found"}},
      {"colour sequences are drawn, not shown",
       {Print("\x1b[1;31mred\x1b[0m text")},
       {"\x1b[1;31mred\x1b[0m text"},
       {"red text"}},
      {"a waiting line is completed where it stands", {Waiting("HP: 10>"), Print("HP: 10> look")}, {"HP: 10> look"}},
      {"a waiting line shown again is one line", {Waiting("a"), Waiting("ab"), Print("abc")}, {"abc"}},
      {"the program's lines may come between",
       {Waiting("prompt"), Print("note", kKelda), Print("prompt done")},
       {"prompt done", "KELDA:-note"}},
      {"a forgotten waiting line stays as it was",
       {Waiting("old"), [](Session& s) { ForgetWaitingLine(s); }, Print("new")},
       {"old", "new"}},
      {"only a game line completes a waiting one",
       {Waiting("half"), Print("sent", kSend), Print("half whole")},
       {"half whole", "sent"}},
  };
  for (const Case& c : cases) {
    test::CoreProgram fresh{GetParam().ini};
    Session& s = fresh.Start();
    for (const Step& step : c.steps) step(s);
    SearchedLines lines = s.terminal->Lines();
    Lines held;
    for (std::uint64_t line = lines.first; line < lines.end; ++line) held.emplace_back(lines.text(line));
    EXPECT_EQ(held, c.held) << c.name;
    EXPECT_EQ(test::DrawnRows(*s.surface), c.rows.empty() ? c.held : c.rows) << c.name;
  }
}

TEST_P(Terminals, ShowTheNewestLinesAndScrollBackFromThem) {
  EXPECT_EQ(session.terminal->FullColour(), GetParam().fullColour);
  for (int i = 1; i <= 60; ++i) PrintToScreen(session, "line " + std::to_string(i), kRecv);
  // Both show the line count of the settings and one more: 24 rows.
  Lines newest;
  for (int i = 37; i <= 60; ++i) newest.push_back("line " + std::to_string(i));
  EXPECT_EQ(Rows(), newest);

  PageBack(session);
  const Lines back = Rows();
  EXPECT_EQ(back.size(), newest.size());
  EXPECT_NE(back.back(), "line 60") << "a page back leaves the newest line";
  // One page back and two forward: the extra page has nothing newer to show and must stop at the
  // newest line.
  PageForward(session);
  PageForward(session);
  EXPECT_EQ(Rows(), newest) << "and a page forward comes back to it";

  PageBack(session);
  PrintToScreen(session, "line 61", kRecv);
  // The classic terminal goes to each new line; the full-colour one lets the
  // player read on until asked back.
  if (GetParam().fullColour) {
    EXPECT_NE(Rows().back(), "line 61") << "the player reads on while a line comes";
    ScrollToNewest(session);
  }
  EXPECT_EQ(Rows().back(), "line 61");
  EXPECT_EQ(Held().size(), 61u);
}

TEST_P(Terminals, FindTheLinesTheyHold) {
  for (int i = 1; i <= 30; ++i) PrintToScreen(session, "The orc " + std::to_string(i) + " snarls", kRecv);
  SearchedLines lines = session.terminal->Lines();
  FindOptions as = session.terminal->ShownAs();
  // The search goes backwards from just past the last line. "The orc 30 snarls" doesn't hold "orc
  // 2", so 29 is the first match, at column 4, after "The ". The capitals of the searched text
  // don't matter.
  std::optional<FoundText> found = FindPrevious(lines, "ORC 2", {lines.end, 0}, as);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(lines.text(found->at.line), "The orc 29 snarls");
  EXPECT_EQ(found->at.column, 4u);
  session.terminal->Reveal(found->at);
  const Lines rows = Rows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "The orc 29 snarls"), rows.end());
}

// A burst read in one batch is stored as it comes and drawn once at its end,
// only the rows then on screen; whatever the player does next shows what
// drawing the lines one by one shows, the lines the batch never drew too.
TEST_P(Terminals, ABurstInOneBatchShowsWhatLineByLineShows) {
  const std::string ini = IniWith("Display", "Wrap", "1", GetParam().ini);
  test::CoreProgram batched{ini};
  test::CoreProgram oneByOne{ini};
  Session& a = batched.Start();
  Session& b = oneByOne.Start();
  std::string words;
  // Wrapped at blanks, a line takes a row more than its width needs.
  for (int i = 0; i < 5; ++i) words += "abcdefghijklmnopqrstuvwxyzabc ";
  Lines burst;
  for (int i = 0; i < 300; ++i) {
    burst.push_back(i % 3 == 0   ? std::to_string(i) + " " + words
                    : i % 3 == 1 ? "\x1b[1;31m" + std::to_string(i) + " red\x1b[0m"
                                 : "short " + std::to_string(i));
  }
  const std::uint64_t drawnBefore = a.surface->Generation();
  {
    SurfaceRuns::BatchedPaint batch(*a.surface);
    for (const std::string& line : burst) PrintToScreen(a, line, kRecv);
    if (GetParam().fullColour) {
      EXPECT_EQ(a.surface->Generation(), drawnBefore) << "nothing drawn while it lasts";
    }
  }
  ShowTerminalUpToDate(a);
  for (const std::string& line : burst) PrintToScreen(b, line, kRecv);

  auto sameAsOneByOne = [&](const char* name, const Step& step) {
    step(a);
    step(b);
    EXPECT_EQ(test::DrawnRows(*a.surface), test::DrawnRows(*b.surface)) << name;
  };
  sameAsOneByOne("the batch's end", [](Session&) {});
  sameAsOneByOne("a page back", [](Session& s) { PageBack(s); });
  sameAsOneByOne("another", [](Session& s) { PageBack(s); });

  // Far back, before the rest is cut: a line found there is shown, cut.
  SearchedLines lines = a.terminal->Lines();
  const std::string wanted = "30 abcdefghijklmnopqrstuvwxyzabc abcdefghijklmnopqrstuvwxyzabc";
  std::optional<FoundText> found = FindPrevious(lines, wanted, {lines.end, 0}, a.terminal->ShownAs());
  ASSERT_TRUE(found.has_value());
  a.terminal->Reveal(found->at);
  const Lines rows = test::DrawnRows(*a.surface);
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const std::string& row) { return row.starts_with(wanted); }));

  // Once the window has idled, every row is where line by line puts it.
  auto* full = dynamic_cast<FullColourTerminal*>(a.terminal.get());
  ASSERT_TRUE(test::PumpUntil([&] { return full == nullptr || full->Model().RowsSettled(); }));
  sameAsOneByOne("the oldest line", [](Session& s) { s.terminal->ScrollTo(0); });
  sameAsOneByOne("a line after, at the newest", [](Session& s) {
    ScrollToNewest(s);
    PrintToScreen(s, "after", kRecv);
  });
}

// The two inis differ only in ColourMode, so a difference between the terminals comes from that
// setting.
INSTANTIATE_TEST_SUITE_P(BothTerminals, Terminals,
                         ::testing::Values(Kind{"Classic", DefaultIni(), false},
                                           Kind{"FullColour", IniWith("Display", "ColourMode", "Full", DefaultIni()),
                                                true}),
                         [](const ::testing::TestParamInfo<Kind>& info) { return info.param.name; });

}  // namespace
}  // namespace kelda
