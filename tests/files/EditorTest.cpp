/*
 * Checks how the program finds, starts and changes the external editor for text files. The path in
 * the session's state links the tests: it is loaded from the ini at start, read by EditFile on
 * each call, and set by the picker, which also saves it. The scripted desktop records starts and
 * messages instead of running anything, and its startResult decides whether a start succeeds.
 * Tests that need a certain path after start-up write it straight into the state, which must
 * happen before the picker is opened or EditFile is called.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <filesystem>

#include "session/Session.h"
#include "files/Editor.h"
#include "settings/Settings.h"
#include "support/Ini.h"
#include "support/TestProgram.h"
#include "ui/Latin1.h"
#include "ui/MainWindow.h"
#include "ui/dialogs/EditorPicker.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::DefaultIni;
using test::IniWith;
using test::TestProgram;

// Null stands for settings without an editor, the case in which the default is filled in.
std::string EditorIni(const char* editor) { return IniWith("Editor", "EditorPath", editor, DefaultIni()); }

TEST(LoadEditorPath, AMissingEditorGetsTheDefaultWrittenBack) {
  TestProgram program(EditorIni(nullptr));
  Session& session = program.Start();
  EXPECT_EQ(session.state.editor.editorPath, "/usr/bin/xdg-open");
  EXPECT_EQ(ReadSetting(session.settings, key::kEditorPath), "/usr/bin/xdg-open");

  // A second program with its own settings shows that the default does not replace a path that is
  // already there.
  TestProgram chosen(EditorIni("/usr/bin/mousepad"));
  EXPECT_EQ(chosen.Start().state.editor.editorPath, "/usr/bin/mousepad");
}

TEST(EditFile, StartsTheEditorOnTheFileWithoutAShell) {
  TestProgram program(EditorIni("/opt/my editor --new-window"));
  Session& session = program.Start();
  // The file has to exist, since EditFile stops with "File not found" before it starts anything.
  program.Write("notes.txt", "x");
  EditFile(session, "notes.txt");
  EXPECT_TRUE(WindowsOf(session).mainWindow->isMinimized());
  ASSERT_EQ(program.desktop.started.size(), 1u);
  // Joined and cut at blanks: a path holding blanks becomes several arguments.
  EXPECT_EQ(program.desktop.started[0].arguments,
            (std::vector<std::string>{"/opt/my", "editor", "--new-window", "notes.txt"}));
  EXPECT_EQ(program.desktop.started[0].showStyle, 1);
  EXPECT_TRUE(program.desktop.messages.empty());
}

TEST(EditFile, SaysWhatWentWrong) {
  TestProgram program;
  Session& session = program.Start();
  EditFile(session, "missing.txt");
  // The window is minimized even when the file is missing, so that step does not depend on a
  // successful start.
  EXPECT_TRUE(WindowsOf(session).mainWindow->isMinimized());
  EXPECT_TRUE(program.desktop.started.empty());
  EXPECT_EQ(program.desktop.MessageTexts(), std::vector<std::string>{"File not found : missing.txt"});

  program.Write("notes.txt", "x");
  program.Write("plain", "not a program");
  // The code depends on what the editor path turns out to be: 53 when no such program is found, by
  // full path or by bare name, 70 for a file that is not a program, and 75 for a folder.
  struct Case {
    std::string editor;
    const char* code;
  } cases[] = {{program.Path("nothing-here"), "53"},
               {"no-such-editor-anywhere", "53"},
               {program.Path("plain"), "70"},
               {program.folder + "/", "75"}};
  // Zero makes the start fail, which leads EditFile to report a code.
  program.desktop.startResult = 0;
  for (const Case& c : cases) {
    // Each case is compared with the complete list of messages, so those of the case before must
    // go.
    program.desktop.messages.clear();
    session.state.editor.editorPath = c.editor;
    EditFile(session, "notes.txt");
    EXPECT_EQ(program.desktop.MessageTexts(),
              std::vector<std::string>{std::string("Problem calling Editor : ") + c.code +
                                       ". Check you have selected an Editor to use."})
        << c.editor;
  }

  // Without an editor the file is not started in its place.
  program.desktop.started.clear();
  program.desktop.messages.clear();
  // A start would succeed now, so the empty list below proves that none was tried. With a blank
  // editor the joined command would hold just "notes.txt", and cutting it at blanks would make the
  // file itself the program.
  program.desktop.startResult = 4242;
  session.state.editor.editorPath = "  ";
  EditFile(session, "notes.txt");
  EXPECT_TRUE(program.desktop.started.empty());
  EXPECT_EQ(program.desktop.MessageTexts(),
            std::vector<std::string>{"Problem calling Editor : 53. Check you have selected an Editor to use."});
}

// A folder of programs for the picker: two programs, a plain file and a subfolder.
struct Programs {
  explicit Programs(const TestProgram& program) : folder(program.Path("bin")) {
    std::filesystem::create_directory(folder);
    std::filesystem::create_directory(folder + "/sub");
    // Mode 0755 is what makes these two programs; readme.txt is written without it, so the picker
    // has something to leave out.
    for (const char* name : {"edit", "view"}) {
      program.Write(std::string("bin/") + name, "#!/bin/sh\n");
      ::chmod((folder + "/" + name).c_str(), 0755);
    }
    program.Write("bin/readme.txt", "text");
  }
  std::string folder;
};

// Gives the texts in list order, so comparing the result checks the sorting too. Blanks around an
// entry are trimmed and do not count.
QStringList Entries(const QListWidget* list) {
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text().trimmed();
  return entries;
}

TEST(EditorPicker, OpensAtTheEditorAndSetsTheChosenProgram) {
  TestProgram program;
  Programs bin(program);
  Session& session = program.Start();
  // Set before the picker opens, because opening is when it takes its folder and chosen file from
  // the editor path.
  session.state.editor.editorPath = bin.folder + "/view";
  WindowsOf(session).mainWindow->setDefaultEditorAction->trigger();
  EditorPicker* picker = WindowsOf(session).editorPicker;
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->SubWindow()->windowTitle(), "Select an Editor");
  EXPECT_TRUE(picker->SubWindow()->isVisible());
  EXPECT_EQ(picker->Drive(), "/");
  EXPECT_EQ(picker->DirPath(), bin.folder);
  EXPECT_EQ(Entries(picker->fileList), (QStringList{"edit", "view"}));  // programs only
  EXPECT_EQ(picker->FileName(), "view");
  EXPECT_TRUE(Entries(picker->folderList).contains("sub"));
  // No path follows yet although "view" is selected: the button names a file only after a click in
  // the list.
  EXPECT_EQ(picker->setEditorButton->text(), "Set Editor to:");

  picker->fileList->setCurrentRow(0);
  // Selecting a row from code does not emit itemClicked, so the signal is sent by hand. Row 0 is
  // "edit".
  emit picker->fileList->itemClicked(picker->fileList->item(0));
  EXPECT_EQ(FromQt(picker->setEditorButton->text()), "Set Editor to: " + bin.folder + "/edit");
  picker->setEditorButton->click();
  EXPECT_EQ(session.state.editor.editorPath, bin.folder + "/edit");
  EXPECT_EQ(ReadSetting(session.settings, key::kEditorPath), bin.folder + "/edit");
  EXPECT_FALSE(picker->SubWindow()->isVisible());
}

TEST(EditorPicker, WithoutAChosenFileTheEditorBecomesTheFolder) {
  TestProgram program;
  Programs bin(program);
  Session& session = program.Start();
  WindowsOf(session).mainWindow->setDefaultEditorAction->trigger();
  EditorPicker* picker = WindowsOf(session).editorPicker;
  ASSERT_NE(picker, nullptr);
  // Opening a folder in the folder list shows its programs.
  QListWidgetItem* folder = nullptr;
  // Moves to the parent folder first, so that "bin" is among the folders to open.
  picker->SetDirPath(program.folder);
  for (int i = 0; i < picker->folderList->count(); ++i) {
    if (picker->folderList->item(i)->text().trimmed() == "bin") folder = picker->folderList->item(i);
  }
  ASSERT_NE(folder, nullptr);
  emit picker->folderList->itemActivated(folder);
  EXPECT_EQ(picker->DirPath(), bin.folder);
  EXPECT_EQ(Entries(picker->fileList), (QStringList{"edit", "view"}));
  // Opening a folder selects no file, so the name part stays empty.
  EXPECT_EQ(picker->FileName(), "");
  picker->setEditorButton->click();
  // The full name is folder, separator and file name; with an empty file name the folder and its
  // slash remain.
  EXPECT_EQ(session.state.editor.editorPath, bin.folder + "/");

  program.Write("notes.txt", "x");
  program.desktop.startResult = 0;
  // That path names a folder, so the start ends in code 75. Comparing all messages also shows that
  // setting the editor raised none.
  EditFile(session, "notes.txt");
  EXPECT_EQ(program.desktop.MessageTexts(),
            std::vector<std::string>{"Problem calling Editor : 75. Check you have selected an Editor to use."});
}

TEST(EditorPicker, TheRootNeedsNoSeparator) {
  TestProgram program;
  Session& session = program.Start();
  session.state.editor.editorPath = "/no/such/place/editor";  // every Load step but the drive fails
  WindowsOf(session).mainWindow->setDefaultEditorAction->trigger();
  EditorPicker* picker = WindowsOf(session).editorPicker;
  ASSERT_NE(picker, nullptr);
  // With nothing usable in the editor path the picker falls back to the program's own folder.
  EXPECT_EQ(picker->DirPath(), program.folder);  // where the lists start
  ASSERT_TRUE(picker->SetDirPath("/"));
  // The root already ends in a slash; adding the separator as for other folders would give "//".
  EXPECT_EQ(picker->FullName(), "/");
}

}  // namespace
}  // namespace kelda
