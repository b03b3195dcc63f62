// Where the program keeps its files: beside itself when it has a kelda.ini
// there, otherwise in the player's XDG folders, with the shipped default
// copied at the first start.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "files/Places.h"

namespace kelda {
namespace {

namespace fs = std::filesystem;

// A throw-away tree: the program's folder, an install's shared files beside
// it, and a home folder; the current folder comes back as it was.
class Tree {
 public:
  // mkdtemp fills in the six X's inside pattern itself, so it needs the writable buffer, and root
  // takes the name only once the folder exists. The share folder is made before Write is called,
  // because an ofstream does not make missing folders.
  Tree() {
    std::string pattern = (fs::temp_directory_path() / "kelda-places-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a test folder");
    root = pattern;
    fs::create_directories(root + "/prefix/bin");
    fs::create_directories(root + "/prefix/share/kelda");
    fs::create_directories(root + "/home");
    Write("prefix/share/kelda/kelda.ini", kShipped);
  }
  // Goes back to the earlier current folder before removing anything, since a test that settled in
  // is standing inside the tree. The error_code forms keep both calls from throwing out of the
  // destructor.
  ~Tree() {
    std::error_code error;
    fs::current_path(previous_, error);
    fs::remove_all(root, error);
  }

  // The name is taken from the tree's root and its folder must exist already. An existing file is
  // emptied first, and the temporary stream closes at the end of the statement, so the whole text
  // is on disk when this returns.
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(root + "/" + name, std::ios::binary) << text;
  }
  // Binary mode hands back the bytes as they are. A file that cannot be opened reads as "", so
  // only a comparison with non-empty text also proves that the file is there.
  std::string Read(const std::string& name) const {
    std::ifstream in(root + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string Program() const { return root + "/prefix/bin"; }
  // The three strings are the home folder, then the XDG config folder, then the XDG data folder.
  // Leaving the last two empty makes the tests use the defaults under home, whatever the real
  // environment says.
  Environment Home() const { return Environment{root + "/home", "", ""}; }
  // The shared folder is given relative to the program's folder: prefix/bin with ../share/kelda
  // comes to prefix/share/kelda. Only looks up the places; a test must still pass the result to
  // SettleIn to have folders made.
  Places Installed() const { return FindPlaces(Program(), Home(), "../share/kelda"); }

  static constexpr const char* kShipped = "[Mud]\nMudname=127.0.0.1\n";
  std::string root;

 private:
  // Initialised before the constructor's body runs, so it holds the folder that was current before
  // the test could move.
  fs::path previous_ = fs::current_path();
};

// Masks off the file type and keeps the permission bits: a folder whose st_mode is 040700 gives
// 0700. A path that cannot be examined gives -1, which equals no real mode.
int Mode(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Runs FindPlaces over one tree with a different neighbour file or environment each time. A
// kelda.ini beside the program, in either letter case, wins even when an XDG folder is named, and
// then the data folder is empty and the shipped folder is the program's own. Otherwise "kelda" is
// added to each XDG folder, and the slash at the end of "/cfg/" must not be doubled: the answer is
// "/cfg/kelda".
TEST(Places, BesideTheProgramFirstThenTheXdgFolders) {
  Tree tree;
  const std::string home = tree.root + "/home";
  const std::string shipped = tree.root + "/prefix/share/kelda";
  struct Case {
    const char* besideProgram;  // a file put beside the program, or nothing
    Environment environment;
    Places expected;
  } cases[] = {
      {"kelda.ini", {home, tree.root + "/cfg", ""}, {true, tree.Program(), "", tree.Program()}},
      {"KELDA.INI", {home, "", ""}, {true, tree.Program(), "", tree.Program()}},
      {nullptr, {home, tree.root + "/cfg/", tree.root + "/data"},
       {false, tree.root + "/cfg/kelda", tree.root + "/data/kelda", shipped}},
      // Unset, empty or relative: the XDG defaults under the home folder.
      {nullptr, {home, "", ""}, {false, home + "/.config/kelda", home + "/.local/share/kelda", shipped}},
      {nullptr, {home, "cfg", "./data"}, {false, home + "/.config/kelda", home + "/.local/share/kelda", shipped}},
      // kelda.ini.bak is not kelda.ini.
      {"kelda.ini.bak", {home, "", ""}, {false, home + "/.config/kelda", home + "/.local/share/kelda", shipped}},
      // No home folder: only what the variables name.
      {nullptr, {"", tree.root + "/cfg", ""}, {false, tree.root + "/cfg/kelda", "", shipped}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.besideProgram ? c.besideProgram : "nothing beside the program");
    if (c.besideProgram) tree.Write(std::string("prefix/bin/") + c.besideProgram, "[Mud]\n");
    const Places places = FindPlaces(tree.Program(), c.environment, "../share/kelda");
    EXPECT_EQ(places.portable, c.expected.portable);
    EXPECT_EQ(places.settingsFolder, c.expected.settingsFolder);
    EXPECT_EQ(places.dataFolder, c.expected.dataFolder);
    EXPECT_EQ(places.shippedFolder, c.expected.shippedFolder);
    // The tree is shared by the cases, so a kelda.ini left here would make every later case
    // portable.
    if (c.besideProgram) fs::remove(tree.Program() + "/" + c.besideProgram);
  }
  EXPECT_FALSE(fs::exists(tree.root + "/cfg")) << "finding the places makes nothing";
  EXPECT_FALSE(fs::exists(home + "/.config"));
}

// An empty string from SettleIn means success. With a kelda.ini beside the program it must neither
// change the current folder nor make anything under home, although a home folder is given.
TEST(Places, APortableFolderIsLeftAsItIs) {
  Tree tree;
  tree.Write("prefix/bin/kelda.ini", "[Mud]\n");
  const fs::path before = fs::current_path();
  EXPECT_EQ(SettleIn(FindPlaces(tree.Program(), tree.Home(), "../share/kelda")), "");
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_TRUE(fs::is_empty(tree.root + "/home"));
}

// Settles in three times with the same Places: on an empty home, over an edited file, and over a
// file whose name differs only in letter case.
TEST(Places, TheFirstStartCopiesTheDefaultAndLaterStartsKeepThePlayersFile) {
  Tree tree;
  const Places places = tree.Installed();
  ASSERT_EQ(SettleIn(places), "");
  EXPECT_EQ(tree.Read("home/.config/kelda/kelda.ini"), Tree::kShipped);
  EXPECT_EQ(fs::current_path(), fs::path(tree.root + "/home/.local/share/kelda"))
      << "trigger.txt, history.txt and logs go in the data folder";
  // The home folder starts empty, so .config is made by SettleIn too; folders made on the way must
  // be as private as the last one.
  for (const char* folder : {"home/.config", "home/.config/kelda", "home/.local/share/kelda"}) {
    EXPECT_EQ(Mode(tree.root + "/" + folder), 0700) << folder;
  }
  // Looks only at the bits for group and others: 0600 gives 0 and passes, while 0640 would give
  // 040 and fail.
  EXPECT_EQ(Mode(tree.root + "/home/.config/kelda/kelda.ini") & 0077, 0) << "the settings are the player's alone";
  EXPECT_EQ(fs::directory_iterator(tree.root + "/home/.config/kelda")->path().filename(), "kelda.ini")
      << "no temporary file is left";
  EXPECT_TRUE(fs::is_empty(tree.Program())) << "nothing is written beside the program";

  // The player's own settings, in whatever letter case, are never replaced.
  tree.Write("home/.config/kelda/kelda.ini", "[Mud]\nMudname=mud.example.org\n");
  ASSERT_EQ(SettleIn(places), "");
  EXPECT_EQ(tree.Read("home/.config/kelda/kelda.ini"), "[Mud]\nMudname=mud.example.org\n");
  // Once renamed, no file is called exactly kelda.ini. If SettleIn looked for that spelling alone
  // it would copy the default again, and the player would have two settings files.
  fs::rename(tree.root + "/home/.config/kelda/kelda.ini", tree.root + "/home/.config/kelda/Kelda.INI");
  ASSERT_EQ(SettleIn(places), "");
  EXPECT_FALSE(fs::exists(tree.root + "/home/.config/kelda/kelda.ini"));
}

// Each case damages a fresh tree in one way and expects the whole message, system reason included.
// The tree's path is not known until it is made, so the expected texts say ROOT in its place.
TEST(Places, AFolderThatCannotBeMadeOrAMissingDefaultSaysWhy) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas capture nothing and get the tree as
    // an argument.
    void (*spoil)(const Tree&);
    std::string expected;  // after the tree's root
  } cases[] = {
      {"a file where the config folder goes", [](const Tree& tree) { tree.Write("home/.config", ""); },
       "the settings folder ROOT/home/.config/kelda cannot be made (Not a directory)"},
      {"a file where the data folder goes",
       [](const Tree& tree) {
         fs::create_directories(tree.root + "/home/.local/share");
         tree.Write("home/.local/share/kelda", "");
       },
       "the folder ROOT/home/.local/share/kelda for trigger.txt, history.txt and logs cannot be made (Not a "
       "directory)"},
      {"no shipped default", [](const Tree& tree) { fs::remove(tree.root + "/prefix/share/kelda/kelda.ini"); },
       "File ROOT/home/.config/kelda/kelda.ini not found, nor the default ROOT/prefix/share/kelda/kelda.ini to "
       "copy there (No such file or directory)"},
      {"a shipped default that is a folder",
       [](const Tree& tree) {
         fs::remove(tree.root + "/prefix/share/kelda/kelda.ini");
         fs::create_directory(tree.root + "/prefix/share/kelda/kelda.ini");
       },
       "File ROOT/home/.config/kelda/kelda.ini not found, nor the default ROOT/prefix/share/kelda/kelda.ini to "
       "copy there (Is a directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    c.spoil(tree);
    const fs::path before = fs::current_path();
    std::string expected = c.expected;
    // Puts the real path in for each ROOT, 4 characters at a time, until find meets no more. The
    // message about a missing default names two paths and so takes two rounds.
    for (std::size_t at; (at = expected.find("ROOT")) != std::string::npos;) expected.replace(at, 4, tree.root);
    EXPECT_EQ(SettleIn(tree.Installed()), expected);
    // A failed start must not move the current folder, even where the settings folder could be
    // made and only the data folder was refused.
    EXPECT_EQ(fs::current_path(), before);
  }
  Tree tree;
  fs::remove(tree.root + "/prefix/share/kelda/kelda.ini");
  EXPECT_NE(SettleIn(tree.Installed()), "");
  // With no default to copy, neither .config nor .local may be left behind in the home folder.
  EXPECT_TRUE(fs::is_empty(tree.root + "/home")) << "without a default nothing is made";
  // Never a folder at the root for want of a home folder.
  EXPECT_EQ(SettleIn(FindPlaces(tree.Program(), Environment{}, "../share/kelda")),
            "there is no folder for the settings and the player's files: HOME is not set (nor XDG_CONFIG_HOME and "
            "XDG_DATA_HOME)");
}

}  // namespace
}  // namespace kelda
