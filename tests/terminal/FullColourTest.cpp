// The terminal for today's games in the real window: full colours, wrapping,
// the ring scrollback, the window that fills the workspace and the encoding.

#include <gtest/gtest.h>

#include <algorithm>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

#include "session/Session.h"
#include "flow/Incoming.h"
#include "automation/Triggers.h"
#include "command/CommandLine.h"
#include "net/Receive.h"
#include "support/Ini.h"
#include "support/LoopbackServer.h"
#include "support/Surface.h"
#include "support/TestProgram.h"
#include "terminal/FullColourTerminal.h"
#include "screen/Scrollback.h"
#include "screen/SessionTerminal.h"
#include "terminal/SurfaceRuns.h"
#include "terminal/TerminalColours.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"
#include "ui/TerminalSurface.h"
#include "ui/dialogs/HistoryWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::DrawnRows;
using test::IniWith;
using test::ShippedIni;
using test::TestProgram;

const std::string kEsc = "\x1b";

// The shipped settings in a window of the designed size, in a font that is
// not bold of itself.
std::string FixedIni() {
  // Built from the inside out. With FollowWindow at 0 the line count stays as set instead of
  // following the height, which lets a test compare RowsShown with linesPerScreen + 1.
  return IniWith("Display", "FontBold", "False",
                 IniWith("Display", "FollowWindow", "0", test::WithoutPlayRules(test::ShippedIniNotAsking())));
}

// The cast to a reference throws std::bad_cast if the settings gave the session another terminal,
// so a test with the wrong settings fails at once.
FullColourTerminal& Full(Session& session) { return dynamic_cast<FullColourTerminal&>(*session.terminal); }

// What one run of the surface looks like.
struct Look {
  std::string text;
  Colour fore = 0;
  Colour back = 0;  // 0: the surface's own
  bool bold = false;
  // Compares all four fields. The defaults above let a table name just the text and its colour
  // where nothing else is special.
  bool operator==(const Look&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Look;
// failures then show colours in hex.
void PrintTo(const Look& look, std::ostream* os) {
  *os << '"' << look.text << "\" " << std::hex << look.fore << " on " << look.back << (look.bold ? " bold" : "");
}

// The runs of the surface's last row.
std::vector<Look> LastRow(const SurfaceRuns& surface) {
  std::vector<SurfaceRuns::Run> runs = surface.Runs();
  std::vector<Look> row;
  // The index end is exclusive. For the runs a, break, b, c, break it goes from 5 to 4, start
  // walks back from 4 to 2, and the row is b, c. An empty surface gives an empty row.
  std::size_t end = runs.size();
  if (end > 0 && runs[end - 1].lineBreak) --end;
  std::size_t start = end;
  while (start > 0 && !runs[start - 1].lineBreak) --start;
  for (std::size_t i = start; i < end; ++i) {
    row.push_back({std::string(runs[i].text), runs[i].fore, runs[i].ownBack ? runs[i].back : 0, runs[i].font->bold});
  }
  return row;
}


class FullColour : public ::testing::Test {
 protected:
  // The settings can only be given before the start, so they come in through the constructor. The
  // program must stay the first member: the references below are initialised in order, from the
  // session its Start returns.
  explicit FullColour(const std::string& ini = FixedIni()) : program(ini) {}
  TestProgram program;
  Session& session = program.Start();
  TerminalWindow& window = *WindowsOf(session).terminalWindow;
  SurfaceRuns& surface = *session.surface;
  TerminalSurface& terminalSurface = *window.terminalSurface;
  const LineRing& lines = Full(session).Model().Lines();

  void Print(const std::string& text, std::string_view kind = kRecv) { PrintToScreen(session, text, kind); }
  void PrintNumbered(int count) {
    for (int i = 0; i < count; ++i) Print("line " + std::to_string(printed_++));
  }
  int printed_ = 0;
};

TEST_F(FullColour, ColourFormsOfRealServers) {
  const Colour text = kDarkText;
  struct Case {
    std::string line;
    std::vector<Look> row;
  } cases[] = {
      // TinyMUX: bold and the colour in sequences of their own.
      {kEsc + "[1m" + kEsc + "[31mred text" + kEsc + "[0m after", {{"red text", 0xFF6060, 0, true}, {" after", text}}},
      // ROM-style games: combined.
      {kEsc + "[1;31mThe orc massacres you!" + kEsc + "[0m", {{"The orc massacres you!", 0xFF6060, 0, true}}},
      {kEsc + "[38;5;209mpeach" + kEsc + "[m", {{"peach", Colour256(209)}}},
      {kEsc + "[38;2;10;20;30;48;2;200;100;50mexact", {{"exact", 0x0A141E, 0xC86432}}},
      {"on " + kEsc + "[44mblue" + kEsc + "[49m!", {{"on ", text}, {"blue", text, kTerminalColours[4]}, {"!", text}}},
      // Not SGR: consumed up to its own final byte, the text after it kept.
      {kEsc + "[2J" + kEsc + "[HWelcome" + kEsc + "[K", {{"Welcome", text}}},
  };
  // Attributes carry over from line to line, so a reset follows each case. Without it, the "on "
  // of the blue case would come in the text colour 0x0A141E and the background 0xC86432 that the
  // case before it leaves set.
  for (const Case& c : cases) {
    Print(c.line);
    EXPECT_EQ(LastRow(surface), c.row) << c.line.substr(1);
    Print(kEsc + "[0m");
  }
  EXPECT_EQ(surface.BackColour(), kDarkBackground);
  EXPECT_EQ(lines.At(0).text, cases[0].line) << "the scrollback keeps the line as it came";
}

TEST_F(FullColour, EachKindHasItsColourOnTheDarkSurface) {
  for (std::string_view kind : {kRecv, kRecvHighlighted, kSend, kKeldaNoPrefix}) {
    Print("x", kind);
    EXPECT_EQ(LastRow(surface), (std::vector<Look>{{"x", DarkKindColour(kind)}})) << kind;
  }
  // The program's own lines: errors, notices and the player's echo, each in
  // a colour of its own, told apart from every other kind.
  std::vector<Colour> colours;
  for (std::string_view kind : {kRecv, kRecvHighlighted, kSend, kKeldaNoPrefix}) {
    colours.push_back(DarkKindColour(kind));
  }
  // The first of a pair is the kind the caller gives, the second the one whose colour is drawn: a
  // kKelda line is shown as kKeldaNotice. Each colour joins the list once checked, so a later kind
  // is compared with the earlier ones too.
  for (auto [given, stored] : {std::pair{kKeldaError, kKeldaError}, {kKelda, kKeldaNotice}, {kKeldaEcho, kKeldaEcho}}) {
    Print("note", given);
    EXPECT_EQ(LastRow(surface), (std::vector<Look>{{"KELDA:-note", DarkKindColour(stored)}})) << given;
    EXPECT_EQ(std::count(colours.begin(), colours.end(), DarkKindColour(stored)), 0) << given;
    colours.push_back(DarkKindColour(stored));
  }
  // Stores three lines: CR LF and a lone CR both divide the text, and the CR LF at its end adds no
  // empty line. End() is one past the newest, so End() - 2 is "two".
  Print("one\r\ntwo\rthree\r\n", kKeldaNoPrefix);
  EXPECT_EQ(DrawnRows(surface).back(), "three") << "a line end inside a text starts a line of its own";
  EXPECT_EQ(lines.At(lines.End() - 2).text, "two");
}

TEST_F(FullColour, WithAnsiOffTheSequencesAreShownAsText) {
  session.state.display.ansiHandling = 0;
  Print(kEsc + "[1;31mred");
  EXPECT_EQ(LastRow(surface), (std::vector<Look>{{kEsc + "[1;31mred", kDarkText}}));
}

TEST_F(FullColour, ALongLineWrapsAtTheWindowsWidthAndAgainWhenItChanges) {
  const int columns = terminalSurface.ColumnsThatFit();
  std::string words;
  while (static_cast<int>(words.size()) < 3 * columns) words += "lorem ipsum ";
  Print(words);
  std::vector<std::string> rows = DrawnRows(surface);
  ASSERT_GE(rows.size(), 3u);
  for (const std::string& row : rows) EXPECT_LE(static_cast<int>(row.size()), columns);
  // Both words end in "m", so this letter at the edge shows that the row broke between words and
  // that the blank at the break is not part of the row.
  EXPECT_EQ(rows[0].back(), 'm') << "rows end at a blank near the edge";

  window.SubWindow()->resize(window.SubWindow()->width() / 2, window.SubWindow()->height());
  EXPECT_GT(DrawnRows(surface).size(), rows.size());
  // The line is the only one and its rows all fit on screen, so the model's count and the drawn
  // rows can be compared directly.
  EXPECT_EQ(Full(session).Model().TotalRows(), DrawnRows(surface).size());
}

TEST_F(FullColour, AfterAResizeTheRestOfTheRowsAreCutWhileTheWindowIsIdle) {
  std::string words;
  while (static_cast<int>(words.size()) < terminalSurface.ColumnsThatFit() * 3 / 2) words += "lorem ipsum dolorem ";
  // Each line is at least one and a half widths long and so takes several rows; 300 of them leave
  // far more rows off the screen than on it.
  for (int i = 0; i < 300; ++i) Print(std::to_string(i) + " " + words);
  window.SubWindow()->resize(window.SubWindow()->width() * 2 / 3, window.SubWindow()->height());
  TerminalModel& model = Full(session).Model();
  // No events have been processed since the resize, so the idle work that cuts the remaining lines
  // has had no chance to run.
  EXPECT_FALSE(model.RowsSettled()) << "only the rows on screen are cut at once";
  WrappedLine newest;
  model.StyleRows(lines.End() - 1, newest);
  std::string lastRow;
  for (const StyledRun& piece : newest.PiecesOf(newest.rows.back())) lastRow += piece.text;
  EXPECT_EQ(DrawnRows(surface).back(), lastRow) << "the window ends at the newest line's last row";
  for (const std::string& row : DrawnRows(surface)) EXPECT_LE(static_cast<int>(row.size()), terminalSurface.ColumnsThatFit());
  // Pumping the event loop gives the idle work its turn. The scroll bar is brought up to date by
  // an event as well, hence the further round before its maximum is read.
  ASSERT_TRUE(test::PumpUntil([&] { return model.RowsSettled(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(window.scrollBar->maximum(), static_cast<int>(model.MaxTopIndex()));
  // Counts the rows again line by line, to check the total the model kept while it was cutting in
  // pieces.
  std::uint64_t rows = 0;
  WrappedLine cut;
  for (std::uint64_t line = lines.First(); line < lines.End(); ++line) {
    model.StyleRows(line, cut);
    rows += cut.rows.size();
  }
  EXPECT_EQ(model.TotalRows(), rows);
}

// A burst's lines are stored and counted as they come, but drawn once the
// batch is done, and only the rows on screen: the window is then what
// drawing them one by one shows, and the rows, once cut, the same.
TEST_F(FullColour, ABatchDrawsOnlyTheRowsOnScreenAsLineByLineWould) {
  // The reference: a second program with the same settings gets the same lines without a batch,
  // and both windows must end up alike.
  TestProgram oneByOne(FixedIni());
  Session& other = oneByOne.Start();
  // Long words: wrapped at blanks, a line takes more rows than its width needs.
  std::string words;
  while (static_cast<int>(words.size()) < terminalSurface.ColumnsThatFit() * 19 / 10) words += "abcdefghijklmnopq ";
  std::vector<std::string> burst;
  for (int i = 0; i < 300; ++i) {
    burst.push_back(i % 3 == 0   ? std::to_string(i) + " " + words
                    : i % 3 == 1 ? kEsc + "[1;31m" + std::to_string(i) + " red" + kEsc + "[0m"
                                 : "short " + std::to_string(i));
  }
  const std::uint64_t drawnBefore = surface.Generation();
  {
    // The batch lasts as long as this object, so the inner braces end it before the window is
    // looked at.
    SurfaceRuns::BatchedPaint batch(surface);
    for (const std::string& line : burst) Print(line);
    EXPECT_EQ(surface.Generation(), drawnBefore) << "nothing is drawn while the batch lasts";
  }
  TerminalModel& model = Full(session).Model();
  EXPECT_FALSE(model.RowsSettled()) << "the wide lines are cut when they come on screen";
  // Called directly, as no events are processed between the end of the batch and the comparison.
  ShowTerminalUpToDate(session);
  for (const std::string& line : burst) PrintToScreen(other, line, kRecv);
  EXPECT_EQ(DrawnRows(surface), DrawnRows(*other.surface));

  // Resized before the rest is cut: the window is cut afresh at the new width.
  for (Session* s : {&session, &other}) {
    QMdiSubWindow& frame = *WindowsOf(*s).terminalWindow->SubWindow();
    frame.resize(frame.width() * 2 / 3, frame.height());
  }
  EXPECT_EQ(DrawnRows(surface), DrawnRows(*other.surface)) << "after a resize";
  // Both models have to be settled before their totals are compared, since rows that are still
  // uncut are not yet counted exactly.
  ASSERT_TRUE(test::PumpUntil([&] { return model.RowsSettled() && Full(other).Model().RowsSettled(); }));
  EXPECT_EQ(model.TotalRows(), Full(other).Model().TotalRows());
}

TEST_F(FullColour, ScrollingCountsRowsAndAStandingWindowStaysWhileLinesCome) {
  PrintNumbered(100);
  QCoreApplication::processEvents();  // the scroll bar follows once the lines are in
  QScrollBar& bar = *window.scrollBar;
  const int shown = static_cast<int>(Full(session).Model().RowsShown());
  EXPECT_EQ(shown, session.state.display.linesPerScreen + 1);
  EXPECT_EQ(bar.maximum(), 100 - shown);
  EXPECT_EQ(bar.value(), bar.maximum());

  QTest::keyClick(window.commandBox, Qt::Key_PageUp);
  EXPECT_EQ(DrawnRows(surface).front(), "line " + std::to_string(100 - 2 * shown));
  // Scrolled back, the window shows the newest lines in its foot: the part
  // read back pages by the rows it has left.
  const int readBack = static_cast<int>(Full(session).Model().RowsShown());
  EXPECT_LT(readBack, shown);
  QTest::keyClick(window.commandBox, Qt::Key_PageUp, Qt::ShiftModifier);
  const std::string top = "line " + std::to_string(100 - 2 * shown - readBack);
  EXPECT_EQ(DrawnRows(surface).front(), top);
  PrintNumbered(5);
  EXPECT_EQ(DrawnRows(surface).front(), top) << "the player reads on while lines come";
  QCoreApplication::processEvents();
  // While scrolled back, the end of the range is reckoned with the rows left for reading, so 105
  // lines and 20 such rows give 85.
  EXPECT_EQ(bar.maximum(), 105 - readBack);

  QTest::keyClick(window.commandBox, Qt::Key_PageDown);
  EXPECT_EQ(DrawnRows(surface).front(), "line " + std::to_string(100 - 2 * shown));
  QTest::keyClick(window.commandBox, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(DrawnRows(surface).back(), "line 104");
  PrintNumbered(1);
  EXPECT_EQ(DrawnRows(surface).back(), "line 105") << "at the newest line, the window follows again";
}

TEST_F(FullColour, TheScreenSettingsFontAndLineCountTakeEffect) {
  PrintNumbered(60);
  const std::uint64_t rows = Full(session).Model().TotalRows();
  std::string words;
  while (static_cast<int>(words.size()) + 11 <= terminalSurface.ColumnsThatFit()) words += "wide words ";
  // The loop stops before another 11 characters would pass the edge, so this line nearly fills one
  // row and any clearly larger font makes it wrap.
  Print(words);
  EXPECT_EQ(Full(session).Model().TotalRows(), rows + 1);
  surface.SetFontSize(18);  // as the screen settings set it
  EXPECT_EQ(Full(session).Model().Look().columns, terminalSurface.ColumnsThatFit());
  // One row more than before: the wide line now takes two, while the 60 short ones still take one
  // each.
  EXPECT_EQ(Full(session).Model().TotalRows(), rows + 2) << "the wide line wraps in the larger font";
  session.state.display.linesPerScreen = 10;
  ScrollRedraw(session, window.scrollBar->value());
  // The line count of 10 means 11 rows, but the larger font may leave room for fewer, and then the
  // height decides.
  EXPECT_EQ(Full(session).Model().RowsShown(), std::min<std::size_t>(11, terminalSurface.RowsThatFit()));
  EXPECT_EQ(DrawnRows(surface).size(), Full(session).Model().RowsShown());
}

TEST(FullColourScrollback, TheOldestLinesGoOneAtATime) {
  TestProgram program(IniWith("Display", "Scrollback", "100", FixedIni()));
  Session& session = program.Start();
  for (int i = 0; i < 150; ++i) PrintToScreen(session, "line " + std::to_string(i), kRecv);
  const LineRing& lines = Full(session).Model().Lines();
  EXPECT_EQ(lines.Size(), 100u);
  EXPECT_EQ(lines.At(lines.First()).text, "line 50");
  EXPECT_EQ(session.state.display.screenLast, 0) << "the classic slots stay unused";
}

TEST_F(FullColour, TheStagesSeeTheTextWithoutItsSequences) {
  // The file must be written before LoadTriggers reads it. Its pattern is plain text, while the
  // line below has sequences in front of "red text" and behind it.
  program.Write("trigger.txt", "red text,#nothing\r\n");
  LoadTriggers(session);
  session.state.triggers.triggersEnabled = true;
  const std::string line = kEsc + "[1m" + kEsc + "[31mred text" + kEsc + "[0m is here";
  ProcessIncoming(session, {line});
  // The words are counted in "red text is here". Had the sequences stayed in, the first word would
  // start with an ESC instead of "red".
  EXPECT_EQ(session.state.words.lineWords.Word(0), "red");
  EXPECT_EQ(session.state.words.lineWords.Word(3), "here");
  const LineRing::Line& stored = lines.At(lines.End() - 1);
  EXPECT_EQ(stored.kind, "RECVH") << "the trigger fired";
  EXPECT_EQ(stored.text, line);
}

// A game that floods the terminal with the longest lines (zeros, as a few
// hundred kilobytes of compressed data make them) holds it to its bytes.
TEST(FullColourScrollback, AFloodOfLongLinesIsHeldToTheByteBound) {
  TestProgram program(ShippedIni());
  Session& session = program.Start();
  const LineRing& lines = Full(session).Model().Lines();
  ASSERT_EQ(lines.Capacity(), 20000u);
  ASSERT_EQ(lines.ByteBound(), 20000u * 256u);
  const std::string zeros(1 << 20, '\0');
  // Twelve MiB go in without a line end, against a bound of 20000 * 256 = 5,120,000 bytes. Cut
  // into lines of 32768 bytes, 156 of them fit (5,111,808 bytes), which is why fewer than 200
  // lines remain although the ring has room for 20000.
  for (int megabyte = 0; megabyte < 12; ++megabyte) {
    for (std::size_t at = 0; at < zeros.size(); at += 1024) {
      HandleReceived(session, std::string_view(zeros).substr(at, 1024), true);
    }
  }
  // The leading CR LF ends the run of zeros, so that the text after it becomes a line of its own.
  HandleReceived(session, "\r\nthe newest line\r\n", false);
  EXPECT_LE(lines.TextBytes(), lines.ByteBound());
  EXPECT_GT(lines.TextBytes(), lines.ByteBound() - 32768) << "only as many lines go as must";
  EXPECT_EQ(lines.At(lines.End() - 1).text, "the newest line");
  EXPECT_LT(lines.Size(), 200u);
  EXPECT_EQ(lines.At(lines.First()).text.size(), 32768u) << "the oldest lines went first";
}

TEST(FullColourWindow, TheTerminalFillsTheWorkspaceBesideTheHistory) {
  TestProgram program(ShippedIni());
  Session& session = program.Start();
  TerminalWindow& window = *WindowsOf(session).terminalWindow;
  MainWindow& main = *WindowsOf(session).mainWindow;
  for (QSize size : {QSize(1000, 700), QSize(1400, 900)}) {
    // Back to the normal state first, so that the size asked for is the size the window takes.
    main.showNormal();
    main.resize(size);
    QCoreApplication::processEvents();
    const QSize area = main.mdiArea->viewport()->size();
    QMdiSubWindow* history = WindowsOf(session).history->SubWindow();
    EXPECT_EQ(window.SubWindow()->geometry(), QRect(0, 0, area.width() - history->width(), area.height()));
    EXPECT_EQ(history->x(), window.SubWindow()->width());
    EXPECT_EQ(window.commandBox->width(), window.width()) << "the command line follows the width";
    EXPECT_EQ(Full(session).Model().RowsShown(), static_cast<std::size_t>(window.terminalSurface->RowsThatFit()));
    // Apart from the surface and the command line, the window's height holds a fixed amount, the
    // same at both sizes, so the surface takes up what the window gains.
    EXPECT_EQ(window.terminalSurface->height() + window.commandBox->height() + DesignedSize(120) + 2, window.height());
  }
}

TEST(FullColourWindow, TheClassicTerminalsLineCountFollowsTheHeightToo) {
  TestProgram program(IniWith("Display", "FollowWindow", "1", test::DefaultIni()));
  Session& session = program.Start();
  TerminalWindow& window = *WindowsOf(session).terminalWindow;
  window.SubWindow()->resize(800, 600);
  // One less than the rows that fit, since the terminal shows linesPerScreen + 1 rows. It is
  // checked for a tall and a low window, so a count that was set just once would fail.
  EXPECT_EQ(session.state.display.linesPerScreen, window.terminalSurface->RowsThatFit() - 1);
  window.SubWindow()->resize(800, 300);
  EXPECT_EQ(session.state.display.linesPerScreen, window.terminalSurface->RowsThatFit() - 1);
}

TEST(FullColourEncoding, LinesAreDecodedAsTheyComeAndTypedTextGoesOutAsTheGameWrites) {
  struct Case {
    const char* encoding;
    std::string gameLine;
    TextCoding shown;
    std::string sent;  // "café" typed
  } cases[] = {
      {"Auto", "", TextCoding::Utf8, "caf\xc3\xa9"},  // nothing from the game yet
      {"Auto", "d\xc3\xa9j\xc3\xa0 vu", TextCoding::Utf8, "caf\xc3\xa9"},
      {"Auto", "d\xe9j\xe0 vu", TextCoding::Latin1, "caf\xe9"},
      {"Latin-1", "d\xc3\xa9j\xc3\xa0 vu", TextCoding::Latin1, "caf\xe9"},
      {"UTF-8", "d\xe9j\xe0", TextCoding::Utf8, "caf\xc3\xa9"},
  };
  // In the third case 0xE9 would open a three-byte UTF-8 character, but "j" cannot continue one,
  // so Auto settles on Latin-1. A named encoding holds whatever the bytes look like, as the last
  // two cases show.
  for (const Case& c : cases) {
    TestProgram program(IniWith("Display", "Encoding", c.encoding, FixedIni()));
    Session& session = program.Start();
    TerminalWindow& window = *WindowsOf(session).terminalWindow;
    if (!c.gameLine.empty()) {
      ProcessIncoming(session, {c.gameLine});
      EXPECT_EQ(session.surface->Runs().front().coding, c.shown) << c.encoding << " " << c.gameLine;
    }
    window.commandBox->setText(QString::fromUtf8("caf\xc3\xa9"));
    SubmitCommandLine(session);
    const LineRing& lines = Full(session).Model().Lines();
    // There is no connection, so the notice that repeats the typed text is where its encoded bytes
    // can be seen.
    EXPECT_EQ(lines.At(lines.End() - 1).text, "KELDA:-Not sent, there is no connection: " + c.sent)
        << c.encoding << " " << c.gameLine;
    // The recall buffer keeps the encoded bytes, not the typed characters; the Up key has to
    // decode them with the same coding to give back the "é".
    EXPECT_EQ(session.state.commandLine.recallBuffer[1], c.sent);
    QTest::keyClick(window.commandBox, Qt::Key_Up);
    EXPECT_EQ(window.commandBox->text(), QString::fromUtf8("caf\xc3\xa9")) << "recalled as typed";
  }
}

TEST(ClassicEncoding, WithoutTheKeyEveryByteIsOneCharacter) {
  TestProgram program;
  Session& session = program.Start();
  PrintToScreen(session, "d\xc3\xa9j\xc3\xa0", kRecv);
  EXPECT_EQ(session.surface->Runs().front().coding, TextCoding::Latin1);
  WindowsOf(session).terminalWindow->commandBox->setText(QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"));
  SubmitCommandLine(session);
  // The "é" becomes the single byte 0xE9, while the euro sign has no place in Latin-1 and turns
  // into "?".
  EXPECT_EQ(session.state.commandLine.recallBuffer[1], "caf\xe9 ?");
}

}  // namespace
}  // namespace kelda
