/*
 * Checks how settings files in INI form are read, changed and written back by ProfileFiles, down
 * to the exact bytes. Most tests lay down a file with Write, which goes around the class, act
 * through Get and Put, and compare Content, which is read around the class too. The later tests
 * turn on state that ProfileFiles keeps between calls: what it has read of a file, which must give
 * way once the file changes, and the writes it holds from HoldWrites to the matching
 * ReleaseWrites. Held writes are seen by reads at once, while the file stays as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "platform/ProfileFile.h"
#include "support/CoreProgram.h"
#include "support/Ini.h"

namespace kelda {
namespace {

// The order of the members matters. The path is made from program, so program comes first;
// profiles comes last and is destroyed first, and as its destructor writes what is still held, it
// has to run while program is there.
class ProfileFileTest : public ::testing::Test {
 protected:
  void Write(const std::string& content) { program.Write("kelda.ini", content); }
  std::string Content() const { return program.Ini(); }
  // "No default" marks a key that was not found, which an empty result could not do, since a key
  // may have an empty value. The buffer size counts a closing NUL: 255 leaves room for 254
  // characters.
  std::string Get(const std::string& section, const std::string& key, std::size_t buffer = 255) {
    std::string value;
    profiles.GetString(section, key, "No default", value, buffer, file);
    return value;
  }
  bool Put(const std::string& section, const std::string& key, const std::string& value) {
    return profiles.WriteString(section, key, value, file);
  }

  test::CoreProgram program{"", false};
  std::string file = program.Path("kelda.ini");
  profile::ProfileFiles profiles;
};

TEST_F(ProfileFileTest, ReadsValuesAsTheStoreExpects) {
  // The file mixes CRLF and LF ends, blanks around names and values, and a line without an equals
  // sign; none of these may disturb the lines around it.
  Write("; a comment\r\n"
        "[Mud]\r\n"
        "  Mudname =  10.0.0.1  \r\n"
        "Port=\r\n"
        "Quoted=\"a, b\"\r\n"
        "Single=' x '\r\n"
        "Half=\"open\r\n"
        "[ display ]\n"
        "LinesPerScreen=23\n"
        "LinesPerScreen=99\n"
        "no equals here\n"
        "[Mud]\n"
        "Later=ignored\n");
  EXPECT_EQ(Get("Mud", "Mudname"), "10.0.0.1");
  EXPECT_EQ(Get("MUD", "mudname"), "10.0.0.1");
  // A key with nothing after its equals sign has an empty value and does not fall back to the
  // default.
  EXPECT_EQ(Get("Mud", "Port"), "");
  EXPECT_EQ(Get("Mud", "Missing"), "No default");
  // A pair of matching quotes is taken off and keeps the blanks inside it, as in " x ". A quote
  // without its partner is part of the value.
  EXPECT_EQ(Get("Mud", "Quoted"), "a, b");
  EXPECT_EQ(Get("Mud", "Single"), " x ");
  EXPECT_EQ(Get("Mud", "Half"), "\"open");
  EXPECT_EQ(Get("Display", "Linesperscreen"), "23");  // the first of a repeated key wins
  EXPECT_EQ(Get("Mud", "Later"), "No default");       // and the first of a repeated section
  EXPECT_EQ(Get("Nowhere", "x"), "No default");
}

// What only its first saying counts for, so that the player can be told.
TEST_F(ProfileFileTest, TellsWhatAFileSaysAgainAndWhere) {
  using Repeat = profile::ProfileFiles::Repeat;
  Write("[Mud]\r\n"          // 1
        "Port=4000\r\n"      // 2
        " port = 23\r\n"     // 3: the key again, in another case
        "; Port=1\r\n"       // 4: a comment says nothing
        "[Triggers]\n"       // 5
        "WatchFile=1\n"      // 6
        "[ mud ]\r"          // 7: the section again
        "Port=5\r"           // 8: under it, read never, said once
        "[triggers]\r\n"     // 9
        "KeepCase=1\r\n");   // 10
  EXPECT_EQ(profiles.Repeats(file), (std::vector<Repeat>{{"Mud", "port", 3}, {"mud", "", 7}, {"triggers", "", 9}}));
  Write("[Mud]\nPort=4000\n[Triggers]\nKeepCase=1\n");
  EXPECT_EQ(profiles.Repeats(file), std::vector<Repeat>{});
}

TEST_F(ProfileFileTest, CutsLongValuesToTheBuffer) {
  Write("[A]\nlong=" + std::string(300, 'v') + "\n");
  // One place of the buffer goes to the closing NUL: 255 gives 254 characters, and 10 gives 9.
  EXPECT_EQ(Get("A", "long"), std::string(254, 'v'));
  EXPECT_EQ(Get("A", "long", 10), std::string(9, 'v'));
}

TEST_F(ProfileFileTest, AMissingFileReadsAsDefaults) {
  EXPECT_EQ(Get("Mud", "Port"), "No default");
  std::string names;
  EXPECT_EQ(profiles.GetKeyNames("Mud", names, 4096, file), 0u);
  // An empty list is still closed by its NUL, which the returned count leaves out.
  EXPECT_EQ(names, std::string(1, '\0'));
}

TEST_F(ProfileFileTest, ListsKeyNamesSeparatedByNul) {
  Write("[Aliases]\na=1\n; skipped\nb = 2\n[Other]\nc=3\n");
  std::string names;
  // The count takes in the NUL after each name but not the one that closes the list: "a" and "b"
  // with theirs make 4, and the text is 5 bytes long.
  EXPECT_EQ(profiles.GetKeyNames("aliases", names, 4096, file), 4u);
  EXPECT_EQ(names, std::string("a\0b\0\0", 5));
}

TEST_F(ProfileFileTest, KeyListKeepsOnlyWholeNamesThatFit) {
  std::string content = "[Big]\n";
  // Each name takes 9 bytes with its NUL, so 500 names need 4500 and cannot all fit into 4096. At
  // most 455 can: 4095 bytes, and one for the closing NUL.
  for (int i = 0; i < 500; ++i) content += "name" + std::to_string(1000 + i) + "=x\n";
  Write(content);
  std::string names;
  std::size_t count = profiles.GetKeyNames("Big", names, 4096, file);
  EXPECT_LE(names.size(), 4096u);
  EXPECT_EQ(names.size(), count + 1);
  EXPECT_EQ(count % 9, 0u);  // every name "nameNNNN" is whole, with its NUL
  EXPECT_EQ(names.substr(names.size() - 2), std::string("\0\0", 2));
}

// The file is compared whole after the first two writes, so that the comment, the odd line, the
// blank line and the line ends are shown to stay.
TEST_F(ProfileFileTest, WritesReplaceAppendOrAddAndLeaveOtherLinesAlone) {
  const std::string before = "; keep me\r\n[Mud]\r\nMudname=old\r\nweird line\r\n\r\n[Display]\r\nA=1\r\n";
  Write(before);
  // The section and the key are found without regard to case. The key line takes the new spelling,
  // and the section line keeps its own.
  ASSERT_TRUE(Put("mud", "MUDNAME", "new"));
  EXPECT_EQ(Content(), "; keep me\r\n[Mud]\r\nMUDNAME=new\r\nweird line\r\n\r\n[Display]\r\nA=1\r\n");
  ASSERT_TRUE(Put("Mud", "Port", "23"));
  // A new key goes after the last key of its section, not at the section's end: Port stands before
  // the odd line and the blank one.
  EXPECT_EQ(Content(),
            "; keep me\r\n[Mud]\r\nMUDNAME=new\r\nPort=23\r\nweird line\r\n\r\n[Display]\r\nA=1\r\n");
  ASSERT_TRUE(Put("Aliases", "ca", "cast $1"));
  EXPECT_EQ(Get("Aliases", "ca"), "cast $1");
  const std::string tail = "A=1\r\n[Aliases]\r\nca=cast $1\r\n";
  // A section that is not there is added at the end of the file, with the CRLF ends the file uses.
  EXPECT_EQ(Content().substr(Content().size() - tail.size()), tail);
}

TEST_F(ProfileFileTest, AnAddedKeyEndsAsTheLineBeforeIt) {
  // The first line end is a lone CR; the key goes before a blank LF line.
  Write("[A]\rx=1\n\n[B]\r\n");
  ASSERT_TRUE(Put("A", "y", "2"));
  // The new line ends in LF as "x=1" does, neither in the CR that the file begins with nor in the
  // CRLF of its last line.
  EXPECT_EQ(Content(), "[A]\rx=1\ny=2\n\n[B]\r\n");
}

TEST_F(ProfileFileTest, WriteCreatesTheFileAndTerminatesALastLine) {
  // There is no file yet: the write makes it, with its section, and ends the lines in LF.
  ASSERT_TRUE(Put("Mud", "Port", "23"));
  EXPECT_EQ(Content(), "[Mud]\nPort=23\n");
  // The last line has no end. Without one added first, the new key would run on into the value 23.
  Write("[Mud]\nPort=23");
  ASSERT_TRUE(Put("Mud", "Mudname", "x"));
  EXPECT_EQ(Content(), "[Mud]\nPort=23\nMudname=x\n");
}

TEST_F(ProfileFileTest, NoTextCanAddLinesKeysOrSections) {
  Write("[Variables]\nhp=1\n");
  // Each CR and LF is written as a blank, so the whole text stays one value on one line. The text
  // reaches Put as a C string and therefore ends at its NUL; the x is not passed on.
  ASSERT_TRUE(Put("Variables", "note", "a\r\n[Mud]\r\nPort=6666\0x"));
  EXPECT_EQ(Get("Variables", "note"), "a  [Mud]  Port=6666");
  EXPECT_EQ(Get("Mud", "Port"), "No default");

  const std::string kept = Content();
  // Names are refused, not mended. Written as they stand, these would be read back as another key,
  // a section line, a comment or no key at all.
  for (const char* key : {"a=b", "[x", "x]", "a\nb", "; c", "", "  "}) {
    EXPECT_FALSE(Put("Variables", key, "v")) << key;
  }
  EXPECT_FALSE(Put("Var]iables", "k", "v"));
  EXPECT_FALSE(Put("Mud\n", "k", "v"));
  EXPECT_EQ(Content(), kept);
}

// A rename puts a new file in the place of the old one, so the permissions have to be carried over
// to it. Otherwise a file only its owner may read could become readable to others.
TEST_F(ProfileFileTest, WritesAreWholeFileRenamesThatKeepPermissions) {
  Write("[A]\nx=1\n");
  ::chmod(file.c_str(), 0600);
  ASSERT_TRUE(Put("A", "x", "2"));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(program.folder)) {
    (void)entry;
    // The folder holds the settings file alone, so a second entry could only be one the write left
    // there.
    ++files;
  }
  EXPECT_EQ(files, 1) << "no temporary file may be left behind";
}

TEST_F(ProfileFileTest, SectionNamesFollowOneRuleForReadsAndWrites) {
  Write("[Mud]\nPort=23\n");
  // The blank before the name must not lead to a second [Mud] section: reads take the first of a
  // repeated section, and the key would never be found again.
  ASSERT_TRUE(Put(" Mud", "k", "v"));
  EXPECT_EQ(Content(), "[Mud]\nPort=23\nk=v\n");
  for (const char* section : {"Mud", " Mud", "mud ", "\tMUD\t"}) {
    EXPECT_EQ(Get(section, "k"), "v") << section;
    std::string names;
    profiles.GetKeyNames(section, names, 4096, file);
    EXPECT_EQ(names, std::string("Port\0k\0\0", 8)) << section;
  }
}

// Replacing a file by a rename needs the right to write to its folder, not to the file, so the
// system alone would not stop it. The inode tells whether the file was replaced, even by one with
// the same content.
TEST_F(ProfileFileTest, AReadOnlyFileIsNeverWritten) {
  const std::string before = "[A]\nx=1\n";
  Write(before);
  ::chmod(file.c_str(), 0444);
  struct stat old {};
  ASSERT_EQ(::stat(file.c_str(), &old), 0);
  EXPECT_FALSE(Put("A", "x", "2"));
  // A new section is refused like a changed key.
  EXPECT_FALSE(Put("B", "y", "3"));
  struct stat now {};
  ASSERT_EQ(::stat(file.c_str(), &now), 0);
  EXPECT_EQ(Content(), before);
  EXPECT_EQ(now.st_ino, old.st_ino) << "the file must not be replaced";
  EXPECT_EQ(now.st_mode & 0777, 0444u);
  EXPECT_EQ(Get("A", "x"), "1");

  ::chmod(file.c_str(), 0644);
  EXPECT_TRUE(Put("A", "x", "2"));
  EXPECT_EQ(Get("A", "x"), "2");
}

// None of these may hang a read, fill the memory, or be replaced by a write
// that knows nothing of what they hold.
TEST_F(ProfileFileTest, AFileThatCannotBeReadReadsAsEmptyAndIsNeverWritten) {
  // Opening a FIFO to read can wait for a writer that never comes, /dev/zero never ends, and the
  // last file is one byte over 64 MiB. Each maker needs the name to be free, so the loop removes
  // the file after every round.
  const std::function<void()> makers[] = {
      [this] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
      [this] { std::filesystem::create_symlink("/dev/zero", file); },
      [this] {
        Write("[A]\nx=1\n");
        // Growing a file this way writes no data, so the test stays quick at this size.
        ASSERT_EQ(::truncate(file.c_str(), (64 << 20) + 1), 0);
      },
  };
  for (const auto& make : makers) {
    make();
    struct stat before {};
    // Looks at the link itself, where stat would follow it to /dev/zero; a write that replaced the
    // link would show as another inode.
    ASSERT_EQ(::lstat(file.c_str(), &before), 0);
    EXPECT_EQ(Get("A", "x"), "No default");
    EXPECT_FALSE(Put("A", "x", "2"));
    struct stat after {};
    ASSERT_EQ(::lstat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    // Removes the link and not what it points to.
    std::filesystem::remove(file);
  }
  // The same name read afresh once it is a settings file again.
  Write("[A]\nx=1\n");
  EXPECT_EQ(Get("A", "x"), "1");
  EXPECT_TRUE(Put("A", "x", "2"));
  EXPECT_EQ(Get("A", "x"), "2");
}

TEST_F(ProfileFileTest, ASettledFileIsReadOnceUntilItChanges) {
  Write("[A]\nx=1\n[B]\ny=2\n");
  // The file has to look settled first, since one changed a moment ago is read again at every
  // call.
  test::AgeFile(file);
  EXPECT_EQ(Get("A", "x"), "1");
  EXPECT_EQ(Get("b", "Y"), "2");
  std::string names;
  profiles.GetKeyNames("A", names, 4096, file);
  // Three calls for two sections and a key list cost one read: the file is kept as a whole, not
  // key by key.
  EXPECT_EQ(profiles.FileReads(), 1u);

  // Changed in place to the same size with the old modification time put
  // back: only the change time tells, and that is enough.
  Write("[A]\nx=3\n[B]\ny=4\n");
  test::AgeFile(file);
  EXPECT_EQ(Get("A", "x"), "3");
  EXPECT_EQ(Get("B", "y"), "4");
  EXPECT_EQ(profiles.FileReads(), 2u);

  std::filesystem::remove(file);
  // What was kept must not outlive the file, nor hide the one made in its place afterwards.
  EXPECT_EQ(Get("A", "x"), "No default");
  Write("[A]\nx=5\n");
  EXPECT_EQ(Get("A", "x"), "5");
}

TEST_F(ProfileFileTest, AFileJustChangedIsReadAgainAtEveryCall) {
  // Rewrites that follow each other at once may share their time stamps,
  // which advance in coarse steps.
  for (char value = '0'; value <= '9'; ++value) {
    // Each rewrite has the same size as the last, so neither the size nor a coarse time stamp need
    // tell them apart.
    Write(std::string("[A]\nx=") + value + "\n");
    EXPECT_EQ(Get("A", "x"), std::string(1, value));
  }
  ASSERT_TRUE(Put("A", "x", "a"));
  // Put has just written x=a and knows that content, yet the change made around it must be seen by
  // the next read, and by the next write, which keeps x=b when it adds y.
  Write("[A]\nx=b\n");
  EXPECT_EQ(Get("A", "x"), "b");
  ASSERT_TRUE(Put("A", "y", "c"));
  EXPECT_EQ(Content(), "[A]\nx=b\ny=c\n");
}

TEST_F(ProfileFileTest, GarbageFilesStillRead) {
  std::string garbage = "\x01\x02\xff\xfe binary\n[Display]\n";
  garbage += std::string(100000, 'x') + "\n";
  // The length of 46 is given because a plain C string would end at the NUL within the first
  // value. That value reads as "1", up to the NUL, and the lone CRs end lines, so FontName is
  // found.
  garbage += std::string("ANSIHandling=1\0zz\nlone cr\rFontName=Mono\r[Mud]\n", 46);
  Write(garbage);
  EXPECT_EQ(Get("Display", "ANSIHandling"), "1");
  EXPECT_EQ(Get("Display", "FontName"), "Mono");
  ASSERT_TRUE(Put("Mud", "Port", "4000"));
  EXPECT_EQ(Get("Mud", "Port"), "4000");
  // A write must carry over even a line of 100000 characters that it can make nothing of.
  EXPECT_NE(Content().find(std::string(100000, 'x')), std::string::npos);
}

// Writes held and written at once at the end of the hold against the same
// writes made one by one: every read and key list during the hold, and the
// file after it, byte for byte.
TEST_F(ProfileFileTest, HeldWritesReadAndEndAsWritesOneByOne) {
  // This name hides the fixture's Write in the rest of the test, so the files are laid down with
  // program.Write.
  struct Write {
    const char* section;
    const char* key;
    const char* value;
  };
  // The cases cover one key written several times in different spellings, quoted, empty and
  // blank-edged values, a last line without an end, repeated keys and sections, an empty file, and
  // sections that exist only as held writes until the end.
  struct Case {
    const char* file;
    std::vector<Write> writes;
  } cases[] = {
      {"[Variables]\r\nhp=1\r\n", {{"Variables", "hp", "2"}, {"Variables", "hp", "3"}, {"variables", "HP", "4"}}},
      {"[Variables]\nhp=1\n[Mud]\nPort=23\n", {{"Variables", "mp", "5"}, {"Mud", "Port", "\"4000\""}, {"Variables", "hp", ""}}},
      {"[A]\nx=1", {{"B", "y", "2"}, {"b", "z", "3"}, {"A", "w", "4"}, {"B", "Y", "5"}}},
      {"[A]\nk=1\nk=2\n[a]\nk=3\n", {{"A", "K", "9"}, {"A", "new", "x"}}},
      {"", {{"Variables", "target", " orc "}, {"Variables", "two", "a\r\nb"}}},
      {"; only a comment\n", {{"S", "k", "v"}, {"S", "k", "w"}, {"T", "k", "v"}}},
  };
  // Every probe is read after every write of every case, so keys that are not there are compared
  // as well: a held write must not make one appear.
  const std::vector<std::pair<std::string, std::string>> probes = {
      {"Variables", "hp"}, {"Variables", "mp"}, {"Mud", "Port"}, {"A", "x"}, {"A", "k"}, {"A", "new"},
      {"B", "y"},          {"B", "z"},          {"A", "w"},      {"S", "k"}, {"T", "k"}, {"Variables", "two"}};
  const std::string oneByOne = program.Path("one-by-one.ini");
  for (const Case& c : cases) {
    program.Write("kelda.ini", c.file);
    program.Write("one-by-one.ini", c.file);
    // Never told to hold, so it writes each change at once and gives the result that the held
    // writes must match.
    profile::ProfileFiles direct;
    profiles.HoldWrites();
    for (const Write& w : c.writes) {
      ASSERT_TRUE(direct.WriteString(w.section, w.key, w.value, oneByOne));
      ASSERT_TRUE(Put(w.section, w.key, w.value));
      for (const auto& [section, key] : probes) {
        std::string expected;
        direct.GetString(section, key, "No default", expected, 255, oneByOne);
        EXPECT_EQ(Get(section, key), expected) << c.file << " [" << section << "] " << key;
      }
      for (const char* section : {"Variables", "Mud", "A", "b", "S", "T"}) {
        std::string held;
        std::string expected;
        profiles.GetKeyNames(section, held, 4096, file);
        direct.GetKeyNames(section, expected, 4096, oneByOne);
        EXPECT_EQ(held, expected) << c.file << " [" << section << "]";
      }
    }
    // Shows that the reads above were answered from the held writes and not from an early write to
    // the file.
    EXPECT_EQ(Content(), c.file) << "nothing is written while the writes are held";
    EXPECT_TRUE(profiles.ReleaseWrites());
    EXPECT_EQ(Content(), program.Read("one-by-one.ini")) << c.file;
    EXPECT_FALSE(profiles.HasHeldWrites());
  }
}

TEST_F(ProfileFileTest, HeldWritesAreOneWriteOntoTheFileAsItStandsThen) {
  Write("[Variables]\nhp=1\n");
  profiles.HoldWrites();
  profiles.HoldWrites();
  // A hundred writes to one key leave only the last value, 99, to be written.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(Put("Variables", "hp", std::to_string(i)));
  // Releases the inner hold only. It reports success with nothing written, because the outer one
  // is still open.
  EXPECT_TRUE(profiles.ReleaseWrites());
  EXPECT_EQ(profiles.FileWrites(), 0u) << "holds nest";
  // Changed by hand meanwhile: the held write goes onto the change.
  Write("[Variables]\nhp=1\nnote=by hand\n");
  EXPECT_TRUE(profiles.ReleaseWrites());
  // The outermost release writes the file once, however many writes were held.
  EXPECT_EQ(profiles.FileWrites(), 1u);
  EXPECT_EQ(Content(), "[Variables]\nhp=99\nnote=by hand\n");
}

// The permissions change between the steps so that a write accepted during the hold fails at its
// end. The value must then be neither lost nor hidden: it is still read, and it goes to the file
// with the next write that succeeds.
TEST_F(ProfileFileTest, AHeldWriteTheFileCannotTakeIsKeptAndWrittenLater) {
  Write("[A]\nx=1\n");
  ::chmod(file.c_str(), 0444);
  profiles.HoldWrites();
  EXPECT_FALSE(Put("A", "x", "2")) << "a read-only file refuses a held write at once";
  ::chmod(file.c_str(), 0644);
  EXPECT_TRUE(Put("A", "x", "3"));
  ::chmod(file.c_str(), 0444);
  // The hold is over even though the write failed, so the later Put of y writes at once and takes
  // x=3 along.
  EXPECT_FALSE(profiles.ReleaseWrites());
  EXPECT_TRUE(profiles.WritingFails());
  EXPECT_EQ(Content(), "[A]\nx=1\n");
  EXPECT_EQ(Get("A", "x"), "3") << "still read as written";
  ::chmod(file.c_str(), 0644);
  EXPECT_TRUE(Put("A", "y", "4")) << "the next write takes what is held with it";
  EXPECT_FALSE(profiles.WritingFails());
  EXPECT_EQ(Content(), "[A]\nx=3\ny=4\n");
}

TEST_F(ProfileFileTest, WhatIsHeldIsWrittenWhenTheProgramEnds) {
  // Forked, so that the child writes the same file.
  GTEST_FLAG_SET(death_test_style, "fast");
  Write("[Variables]\nhp=1\n");
  // std::exit does not destroy the fixture, so the destructor of profiles cannot be what saves the
  // value here; it has to be written by something that runs at exit. The parent holds nothing
  // itself and only reads what the child left.
  EXPECT_EXIT(
      {
        profiles.HoldWrites();
        Put("Variables", "hp", "2");
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(Content(), "[Variables]\nhp=2\n");
  // And when the files go, as when the session is taken down.
  {
    // No ReleaseWrites is called for this one: its destructor has to write what is held when the
    // block ends.
    profile::ProfileFiles other;
    other.HoldWrites();
    ASSERT_TRUE(other.WriteString("Variables", "hp", "5", file));
  }
  EXPECT_EQ(Content(), "[Variables]\nhp=5\n");
}

}  // namespace
}  // namespace kelda
