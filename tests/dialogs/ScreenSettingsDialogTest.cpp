// The screen settings window driven through its real widgets: what the
// terminal surface shows while it is open, and what kelda.ini holds after.

#include "ui/dialogs/ScreenSettingsDialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "session/Session.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "support/Ini.h"
#include "support/TestProgram.h"
#include "screen/Scrollback.h"
#include "terminal/SurfaceRuns.h"
#include "ui/Latin1.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"
#include "ui/TerminalSurface.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::DefaultIni;
using test::IniWith;
using test::TestProgram;

// Starts a program and reads the terminal back as runs of text with their font and colour, so the
// tests can tell what is drawn without looking at pixels. The ini text is a constructor argument
// so that derived fixtures can start from other settings.
class ScreenSettings : public ::testing::Test {
 protected:
  explicit ScreenSettings(const std::string& ini = DefaultIni()) : program(ini) {}

  void SetUp() override { session = &program.Start(); }

  // Goes through the menu action. If the window is already open, the same one comes back. The
  // reference is good until the window is closed and FinishClosing has run, after which the next
  // call gives a new window.
  ScreenSettingsDialog& Open() {
    WindowsOf(*session).mainWindow->screenSettingsAction->trigger();
    EXPECT_NE(WindowsOf(*session).screenSettings, nullptr);
    return *WindowsOf(*session).screenSettings;
  }

  // Lets Qt delete the windows closed so far.
  static void FinishClosing() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  SurfaceRuns& Surface() { return *session->surface; }

  void PrintLines(int count) {
    // The break comes before the text, so the newest line is left without one after it. It also
    // leaves the first row empty, which Rows drops.
    for (int i = 1; i <= count; ++i) PrintToScreen(*session, "\nline " + std::to_string(i), kRecv);
  }

  // The fonts of every piece of text on the surface, which must all be one.
  SurfaceFont DrawnFont() {
    std::vector<SurfaceFont> fonts;
    for (const SurfaceRuns::Run& run : Surface().Runs()) {
      // Breaks and empty runs draw no letters, so their fonts do not count. The font is read
      // through a pointer, and only for runs with text.
      if (!run.lineBreak && !run.text.empty()) fonts.push_back(*run.font);
    }
    EXPECT_FALSE(fonts.empty()) << "nothing is drawn";
    for (const SurfaceFont& font : fonts) EXPECT_EQ(font, fonts.front());
    // An EXPECT does not stop the function, so the empty case needs a result of its own: front()
    // on an empty vector is undefined.
    return fonts.empty() ? SurfaceFont{} : fonts.front();
  }

  // The text of each row that shows any, top to bottom.
  std::vector<std::string> Rows() {
    // Begins with one row so that text ahead of the first break has somewhere to go. Each break
    // then opens a new row, and the runs between two breaks are joined.
    std::vector<std::string> rows(1);
    for (const SurfaceRuns::Run& run : Surface().Runs()) {
      if (run.lineBreak) {
        rows.emplace_back();
      } else {
        rows.back() += run.text;
      }
    }
    std::erase_if(rows, [](const std::string& row) { return row.empty(); });
    return rows;
  }

  // The fore colours of the text drawn, one entry per piece of text.
  std::vector<Colour> TextColours() {
    // One entry for each run, not for each row: a row whose colour changes halfway gives two.
    std::vector<Colour> colours;
    for (const SurfaceRuns::Run& run : Surface().Runs()) {
      if (!run.lineBreak && !run.text.empty()) colours.push_back(run.fore);
    }
    return colours;
  }

  static int RowOf(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1) << text.toStdString();
    // Reports a missing entry as -1. The check above also fails when a text is listed twice, as a
    // click would then be ambiguous.
    return found.isEmpty() ? -1 : list->row(found.front());
  }

  // Clicks an entry as the player does.
  static void Click(QListWidget* list, const QString& text) {
    QListWidgetItem* item = list->item(RowOf(list, text));
    // The entry has to be in view first, since a click outside the visible part of the list would
    // not reach it. Its rectangle is asked for after the scrolling for the same reason.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
  }

  // Clicks a check box on its box, where the player clicks (a box stretched
  // wider than its caption does not take clicks at its middle).
  static void Tick(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  }

  // Reads the settings, not the window's controls, so it shows what Okay has stored.
  std::string Display(SettingKey key) { return ReadSetting(session->settings, key); }

  TestProgram program;
  Session* session = nullptr;
};

TEST_F(ScreenSettings, OpensOnceShowingTheTerminalsSettings) {
  ScreenSettingsDialog& window = Open();
  // A second use of the menu item while the window is open must not make another one.
  WindowsOf(*session).mainWindow->screenSettingsAction->trigger();
  EXPECT_EQ(WindowsOf(*session).screenSettings, &window);
  int open = 0;
  for (QMdiSubWindow* child : WindowsOf(*session).mainWindow->mdiArea->subWindowList()) {
    // Counted by title over all the subwindows, because the session's pointer alone would not show
    // a stray second window.
    if (child->windowTitle() == "Select a Screen Font") ++open;
  }
  EXPECT_EQ(open, 1);

  QMdiSubWindow* frame = window.SubWindow();
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(frame->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
  EXPECT_EQ(window.AttributesFrame->title(), "Select Attributes");
  EXPECT_EQ(window.boldBox->text(), "Bold");
  EXPECT_EQ(window.italicBox->text(), "Italic");
  EXPECT_EQ(window.underlineBox->text(), "Underline");
  EXPECT_EQ(window.strikethroughBox->text(), "Strikethru");
  EXPECT_EQ(window.ansiBox->text(), "ANSI Support");
  EXPECT_EQ(window.LinesLabel->text(), "# of lines per screen");
  EXPECT_EQ(window.okButton->text(), "&Okay");
  EXPECT_EQ(window.sampleLabel->text(), "This is a Sample of the font. - 1234567890!@#$%^&*()/\\`~|:>");

  // From 6 to 24 in steps of a quarter gives 18 times 4 plus 1, or 73 sizes. Row 15 is 6 plus 15
  // quarters, which is 9.75.
  ASSERT_EQ(window.sizeList->count(), 73);
  EXPECT_EQ(window.sizeList->item(0)->text(), "6");
  EXPECT_EQ(window.sizeList->item(1)->text(), "6.25");
  EXPECT_EQ(window.sizeList->item(15)->text(), "9.75");
  EXPECT_EQ(window.sizeList->item(72)->text(), "24");

  // The shipped settings: DejaVu Sans Mono 9.75 bold, 23 lines, ANSI on.
  EXPECT_EQ(window.fontList->currentItem()->text(), "DejaVu Sans Mono");
  EXPECT_EQ(window.sizeList->currentItem()->text(), "9.75");
  EXPECT_EQ(window.fontNameLabel->text(), "DejaVu Sans Mono,9.75");
  EXPECT_EQ(window.sampleLabel->font().family(), "DejaVu Sans Mono");
  EXPECT_TRUE(window.boldBox->isChecked());
  EXPECT_FALSE(window.italicBox->isChecked());
  EXPECT_TRUE(window.ansiBox->isChecked());
  EXPECT_EQ(window.linesField->text(), "23");

  // Tab runs through the controls in reading order.
  std::vector<QWidget*> order = {window.fontList,   window.sizeList,   window.boldBox,
                                 window.italicBox, window.underlineBox, window.strikethroughBox,
                                 window.ansiBox,    window.linesField, window.okButton};
  // Labels and frames are in Qt's focus chain too, so widgets that take no focus are stepped over
  // before comparing. Nothing is checked after the last control.
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    QWidget* next = order[i]->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    EXPECT_EQ(next, order[i + 1]) << order[i]->objectName().toStdString();
  }
}

TEST_F(ScreenSettings, EveryChoiceShowsOnTheTerminalAtOnce) {
  // Some text has to be on the surface, or DrawnFont would find no run to read a font from.
  PrintLines(3);
  ScreenSettingsDialog& window = Open();
  Click(window.fontList, "DejaVu Serif");
  // Okay has not been pressed: the choice alone changes the terminal.
  EXPECT_EQ(DrawnFont().name, "DejaVu Serif");
  EXPECT_EQ(window.fontNameLabel->text(), "DejaVu Serif,9.75");

  // The keys move on from the selected 9.75, so two presses down give 10 and then 10.25. Quarter
  // sizes are exact as doubles and can be compared directly.
  window.sizeList->setFocus();
  QTest::keyClick(window.sizeList, Qt::Key_Down);  // 10
  QTest::keyClick(window.sizeList, Qt::Key_Down);  // 10.25
  EXPECT_EQ(DrawnFont().size, 10.25);
  EXPECT_EQ(window.fontNameLabel->text(), "DejaVu Serif,10.25");
  EXPECT_EQ(window.sampleLabel->font().pointSizeF(), 10.25);

  Tick(window.italicBox);
  Tick(window.strikethroughBox);
  SurfaceFont drawn = DrawnFont();
  EXPECT_TRUE(drawn.italic);
  EXPECT_TRUE(drawn.strikethru);
  EXPECT_FALSE(drawn.underline);
  EXPECT_TRUE(window.sampleLabel->font().italic());
  // Each change of font redraws the surface, and no line may be lost or doubled by it.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"line 1", "line 2", "line 3"}));
}

// The same program with the terminal's font not bold at the start, so that ticking and clearing
// the box can be told from never having touched it.
class ScreenSettingsNotBold : public ScreenSettings {
 protected:
  ScreenSettingsNotBold() : ScreenSettings(IniWith("Display", "FontBold", "False", DefaultIni())) {}
};

TEST_F(ScreenSettingsNotBold, BoldTickedThenClearedLeavesTheTerminalNotBold) {
  PrintLines(2);
  ScreenSettingsDialog& window = Open();
  EXPECT_FALSE(window.boldBox->isChecked());
  EXPECT_FALSE(window.sampleLabel->font().bold()) << "the sample shows the terminal's font, not the window's";
  Tick(window.boldBox);
  EXPECT_TRUE(DrawnFont().bold);
  Tick(window.boldBox);
  EXPECT_FALSE(DrawnFont().bold);
  // The drawn runs carry fonts of their own, so the surface's current font, which later text will
  // use, is checked as well.
  EXPECT_FALSE(Surface().Font().bold);
  QTest::mouseClick(window.okButton, Qt::LeftButton);
  EXPECT_EQ(Display(key::kFontBold), "False");
}

TEST_F(ScreenSettings, OkayWritesTheDisplayKeysInOrderAndClosesBackToTheCommandLine) {
  // A file with only the font name: every other key is added, in the order written.
  std::string ini = DefaultIni();
  // A null value takes the key out of the ini text.
  for (const char* name : {"FontSize", "FontItalic", "FontBold", "FontUnderline", "FontStrikethru",
                           "LinesPerScreen", "ANSIHandling"}) {
    ini = IniWith("Display", name, nullptr, ini);
  }
  // The file is replaced after the program has started. The terminal still has the font it began
  // with, which is why Okay writes FontBold=True although the file no longer says so.
  program.Write("kelda.ini", ini);
  // The player had last clicked the scroll bar; the keys go back to the command line all the same.
  WindowsOf(*session).terminalWindow->scrollBar->setFocus();
  ScreenSettingsDialog& window = Open();
  Click(window.fontList, "DejaVu Sans");
  Click(window.sizeList, "12.5");
  Tick(window.underlineBox);
  window.linesField->setText("30");
  QTest::mouseClick(window.okButton, Qt::LeftButton);

  const std::string written = program.Ini();
  std::size_t section = written.find("[Display]");
  ASSERT_NE(section, std::string::npos);
  // Found as one string, so the eight lines must follow each other in just this order. The search
  // starts at the section's heading, so earlier sections cannot match.
  EXPECT_NE(written.find("FontName=DejaVu Sans\nFontSize=12.5\nFontItalic=False\nFontBold=True\n"
                         "FontUnderline=True\nFontStrikethru=False\nANSIHandling=1\nLinesPerScreen=30\n",
                         section),
            std::string::npos)
      << written.substr(section, 400);
  EXPECT_EQ(session->state.display.linesPerScreen, 30);
  // A page of scrolling follows the new count, or Page Up would move by the old height.
  EXPECT_EQ(WindowsOf(*session).terminalWindow->scrollBar->pageStep(), 30);

  // The session lets go of the window at once, but the subwindow stays in the area until its
  // deletion has run, so the list of windows is read after that.
  EXPECT_EQ(WindowsOf(*session).screenSettings, nullptr);
  FinishClosing();
  for (QMdiSubWindow* child : WindowsOf(*session).mainWindow->mdiArea->subWindowList()) {
    EXPECT_NE(child->windowTitle(), "Select a Screen Font");
  }
  EXPECT_EQ(WindowsOf(*session).mainWindow->mdiArea->activeSubWindow(), WindowsOf(*session).terminalWindow->SubWindow());
  EXPECT_EQ(WindowsOf(*session).mainWindow->focusWidget(), WindowsOf(*session).terminalWindow->commandBox);

  // The next opening is a fresh window with what was saved.
  ScreenSettingsDialog& again = Open();
  EXPECT_EQ(again.fontNameLabel->text(), "DejaVu Sans,12.5");
  EXPECT_TRUE(again.underlineBox->isChecked());
  EXPECT_EQ(again.linesField->text(), "30");
}

TEST_F(ScreenSettings, TheLineCountMustBeTenToFortyAndIsWrittenAsTyped) {
  // The range is checked before rounding, so 40.1 and 9.9 are refused although they would round to
  // 40 and 10. Halves go to the even number: 39.5 gives 40 lines and 10.5 gives 10. The settings
  // keep the player's text, so 39.5 is stored as "39.5" while the screen uses 40.
  struct Case {
    const char* typed;
    int lines;            // 0: refused
    const char* written;  // LinesPerScreen afterwards
  } cases[] = {
      {"10", 10, "10"},   {"40", 40, "40"},   {"39.5", 40, "39.5"}, {"10.5", 10, "10.5"},
      {" 12 ", 12, "12"}, {"20 lines", 20, "20 lines"},
      {"9.9", 0, "23"},   {"40.1", 0, "23"},  {"abc", 0, "23"},     {"", 0, "23"}, {"-20", 0, "23"},
  };
  // More lines than the largest count can show, so every accepted case fills the screen.
  PrintLines(60);
  for (const Case& c : cases) {
    // Earlier cases change both the stored count and the one in use, so both go back to 23. A
    // refused case is then known by its still being 23.
    WriteSetting(session->settings, key::kLinesPerScreen, "23");
    session->state.display.linesPerScreen = 23;
    program.desktop.messages.clear();
    ScreenSettingsDialog& window = Open();
    Tick(window.ansiBox);  // off, so the refused click is seen to write it
    window.linesField->setText(c.typed);
    QTest::mouseClick(window.okButton, Qt::LeftButton);
    EXPECT_EQ(Display(key::kLinesPerScreen), c.written) << c.typed;
    // The ANSI choice is stored even when the line count is refused, so Okay has done part of its
    // work before the message comes up.
    EXPECT_EQ(Display(key::kANSIHandling), "0") << c.typed;
    // Both the stored and the working value go back to on. Otherwise the next case's click would
    // tick the box instead of clearing it.
    WriteSetting(session->settings, key::kANSIHandling, "1");
    session->state.display.ansiHandling = 1;
    if (c.lines != 0) {
      EXPECT_TRUE(program.desktop.messages.empty()) << c.typed;
      EXPECT_EQ(WindowsOf(*session).screenSettings, nullptr) << c.typed;
      EXPECT_EQ(session->state.display.linesPerScreen, c.lines) << c.typed;
      EXPECT_EQ(WindowsOf(*session).terminalWindow->scrollBar->pageStep(), c.lines) << c.typed;
      // The redraw shows the new number of lines, ending with the newest.
      std::vector<std::string> expected;
      for (int line = 60 - c.lines; line <= 60; ++line) expected.push_back("line " + std::to_string(line));
      EXPECT_EQ(Rows(), expected) << c.typed;
    } else {
      ASSERT_EQ(program.desktop.messages.size(), 1u) << c.typed;
      EXPECT_EQ(program.desktop.messages[0].text, "Lines per screen must be between 10 and 40");
      EXPECT_EQ(program.desktop.messages[0].title, session->state.appTitle);
      EXPECT_EQ(program.desktop.messages[0].buttons, MessageButtons::Ok);
      EXPECT_EQ(WindowsOf(*session).screenSettings, &window) << "a refused count leaves the window open";
      // The refused text is replaced by the count still in force, and the focus goes to the field
      // so that the player can try again.
      EXPECT_EQ(window.linesField->text(), "23");
      EXPECT_EQ(WindowsOf(*session).mainWindow->focusWidget(), window.linesField);
      EXPECT_EQ(session->state.display.linesPerScreen, 23);
      // A refused count leaves the window open, so it is closed here by hand. Without that the
      // next case would get this window back instead of a new one.
      window.SubWindow()->close();
    }
    FinishClosing();
  }
}

// With FollowWindow the window's height sets the count: the field says so and
// shows the rows the terminal holds, and Okay neither asks about it nor
// writes it, in either terminal.
class ScreenSettingsFollowingTheWindow : public ScreenSettings, public ::testing::WithParamInterface<bool> {
 protected:
  // GoogleTest sets the parameter before it builds the fixture, so it can already pick the ini
  // text here. True takes the shipped file as it stands, false adds FollowWindow to the default
  // one.
  ScreenSettingsFollowingTheWindow()
      : ScreenSettings(GetParam() ? test::ShippedIni() : IniWith("Display", "FollowWindow", "1", DefaultIni())) {}
};

TEST_P(ScreenSettingsFollowingTheWindow, TheLineCountFieldSaysTheRowsFollowTheWindow) {
  // The layout has to settle first, as the number of rows depends on the final height of the
  // terminal.
  QCoreApplication::processEvents();
  const int rows = WindowsOf(*session).terminalWindow->terminalSurface->RowsThatFit();
  ASSERT_GT(rows, 24) << "a window taller than the designed count";
  ScreenSettingsDialog& window = Open();
  EXPECT_EQ(window.LinesLabel->text().toStdString(), "# of lines per screen:\nfollows the window");
  // The field gives the rows that fit, not the stored 23, and is disabled because typing in it
  // would have no effect.
  EXPECT_EQ(window.linesField->text().toStdString(), std::to_string(rows));
  EXPECT_FALSE(window.linesField->isEnabled());

  // The number shown may well be above 40, so Okay must leave out the range check here, or it
  // could not close the window.
  QTest::mouseClick(window.okButton, Qt::LeftButton);
  EXPECT_TRUE(program.desktop.messages.empty());
  EXPECT_EQ(WindowsOf(*session).screenSettings, nullptr) << "Okay closes the window";
  EXPECT_EQ(Display(key::kLinesPerScreen), "23") << "kept for a window that does not follow";
  EXPECT_EQ(WindowsOf(*session).terminalWindow->terminalSurface->RowsThatFit(), rows);
}

// Bool() runs the test once with false and once with true.
INSTANTIATE_TEST_SUITE_P(ClassicAndFullColour, ScreenSettingsFollowingTheWindow, ::testing::Bool());

TEST_F(ScreenSettings, OkayWithAnsiClearTurnsColoursOffForRedrawsToo) {
  // The code in the middle turns the rest of the line red. With ANSI on it is taken out of the
  // text and splits the row into two runs, one for each colour.
  PrintToScreen(*session, "\nabc\x1b[1;31mdef", kRecv);
  const Colour black = session->state.palette[0];
  const Colour red = session->state.palette[4];
  EXPECT_EQ(Rows(), std::vector<std::string>{"abcdef"});
  EXPECT_EQ(TextColours(), (std::vector<Colour>{black, red}));

  ScreenSettingsDialog& window = Open();
  Tick(window.ansiBox);
  QTest::mouseClick(window.okButton, Qt::LeftButton);
  EXPECT_EQ(Display(key::kANSIHandling), "0");
  EXPECT_EQ(session->state.display.ansiHandling, 0);
  // Okay redraws lines that were printed earlier. The codes are kept with the stored text, so with
  // ANSI off they show as plain characters, in one run and one colour.
  EXPECT_EQ(Rows(), std::vector<std::string>{"abc\x1b[1;31mdef"});
  EXPECT_EQ(TextColours(), std::vector<Colour>{black});
  // Redraws at the position already shown, so only the handling of the codes could change the
  // picture. The colours must not come back.
  ScrollRedraw(*session, WindowsOf(*session).terminalWindow->scrollBar->value());
  EXPECT_EQ(Rows(), std::vector<std::string>{"abc\x1b[1;31mdef"});
  // Newly received text follows the same rule as redrawn text: its code is shown and sets no
  // colour.
  PrintToScreen(*session, "\nmore\x1b[1;32m", kRecv);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"abc\x1b[1;31mdef", "more\x1b[1;32m"}));
  EXPECT_EQ(TextColours(), (std::vector<Colour>{black, black}));
}

TEST_F(ScreenSettings, TheCloseBoxAndEscapeKeepTheFontForTheRunAndWriteNothing) {
  PrintLines(2);
  const std::string before = program.Ini();
  // The close box comes first, then Escape. Each round picks a different size, so the second
  // cannot pass on what the first left behind.
  for (bool escape : {false, true}) {
    ScreenSettingsDialog& window = Open();
    Click(window.sizeList, escape ? "14" : "11");
    if (escape) {
      QTest::keyClick(window.sizeList, Qt::Key_Escape);
    } else {
      window.SubWindow()->close();
    }
    EXPECT_EQ(WindowsOf(*session).screenSettings, nullptr);
    FinishClosing();
    // The file is unchanged byte for byte while the surface keeps the size picked. The choice
    // lasts for this run only, since just Okay stores it.
    EXPECT_EQ(program.Ini(), before);
    EXPECT_EQ(Surface().Font().size, escape ? 14 : 11);
    EXPECT_EQ(DrawnFont().size, escape ? 14 : 11);
    EXPECT_EQ(WindowsOf(*session).mainWindow->focusWidget(), WindowsOf(*session).terminalWindow->commandBox);
  }
}

TEST_F(ScreenSettings, EnterInAnyControlPressesOkay) {
  for (int control = 0; control < 3; ++control) {
    ScreenSettingsDialog& window = Open();
    window.linesField->setText("25");
    // A text field, a list and a check box could each handle Enter in its own way. The array is
    // built anew in each round because every opening makes new widgets.
    QWidget* focused[] = {window.linesField, window.fontList, window.italicBox};
    QTest::keyClick(focused[control], Qt::Key_Return);
    EXPECT_EQ(WindowsOf(*session).screenSettings, nullptr);
    EXPECT_EQ(Display(key::kLinesPerScreen), "25");
    // Put back so that the next round's 25 must come from its own Enter and not from the round
    // before.
    WriteSetting(session->settings, key::kLinesPerScreen, "23");
    FinishClosing();
  }
}

TEST_F(ScreenSettings, ASizeThatIsNotListedSelectsTheNearestAndTheTerminalTakesIt) {
  // 10.2 is 0.05 from 10.25 and 0.2 from 10, so it takes 10.25, while 10.1 is nearer to 10. Sizes
  // beyond the ends take the end: 3 gives 6 and 30 gives 24.
  struct Case {
    double size;
    const char* selected;
  } cases[] = {{10.2, "10.25"}, {10.1, "10"}, {3, "6"}, {30, "24"}, {9.75, "9.75"}};
  PrintLines(1);
  for (const Case& c : cases) {
    // Set on the surface directly, as the window's list could not give such a size.
    Surface().SetFontSize(c.size);
    ScreenSettingsDialog& window = Open();
    EXPECT_EQ(window.sizeList->currentItem()->text(), c.selected) << c.size;
    // Opening the window is enough to move the terminal to the listed size, so the two agree
    // before the player touches anything. The size is compared as text in its shortest form, in
    // which 10.0 reads "10".
    EXPECT_EQ(ToQt(ShortestDecimal(DrawnFont().size)), c.selected) << c.size;
    window.SubWindow()->close();
    FinishClosing();
  }
}

TEST_F(ScreenSettings, AFontNameThatIsNotListedSelectsTheFirstFont) {
  PrintLines(1);
  Surface().SetFontName("No Such Font");
  ScreenSettingsDialog& window = Open();
  EXPECT_EQ(window.fontList->currentRow(), 0);
  // As with the sizes, the terminal takes the entry selected on opening, so what it draws matches
  // the list.
  EXPECT_EQ(DrawnFont().name, FromQt(window.fontList->item(0)->text()));
}

TEST(ScreenFontList, LeavesOutBlankNamesAndNamesTheSettingsCannotHold) {
  // Empty and blank names go, as do one with characters outside Latin-1 and one of 300 letters.
  // Leading spaces stay part of a name, the é becomes the single byte e9, and the order is kept.
  QStringList desktop = {"DejaVu Sans", "   ", "", "  Padded", QString::fromUtf8("文泉驛微米黑"),
                         QString::fromUtf8("Café Mono"), QString(300, 'x'), "Zeta"};
  EXPECT_EQ(ListedFontNames(desktop),
            (std::vector<std::string>{"DejaVu Sans", "  Padded", "Caf\xe9 Mono", "Zeta"}));
}

}  // namespace
}  // namespace kelda
