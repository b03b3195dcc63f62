#pragma once
// Where the program keeps its files. A folder that holds the program and a
// kelda.ini of its own is a portable install: the settings are that
// kelda.ini, and trigger.txt, history.txt, the log and command files are
// read and written in the current folder, as they always were (the build
// folder is one). An installed program, which finds no kelda.ini beside
// itself, keeps its settings in the player's config folder
// ($XDG_CONFIG_HOME/kelda/kelda.ini, copied there from the shipped default
// at the first start) and its other files in a folder of its own under
// $XDG_DATA_HOME, which it makes its current folder at start: every file the
// program and the player name without a folder (trigger.txt, history.txt,
// log.txt, #write notes.txt, the startup sequence) then lands in that one
// place, wherever the desktop started the program, and a name with a folder
// still goes where it says.

#include <string>

namespace kelda {

// What the environment says of the player's folders.
struct Environment {
  std::string home;        // $HOME, or the home folder of the user's account
  std::string configHome;  // $XDG_CONFIG_HOME as set (maybe empty)
  std::string dataHome;    // $XDG_DATA_HOME as set (maybe empty)

  static Environment OfProcess();
};

struct Places {
  // A kelda.ini beside the program: the program keeps the current folder it
  // was started in, and makes nothing.
  bool portable = false;
  // Where kelda.ini is read and written; empty when no home folder is known.
  std::string settingsFolder;
  // The folder made current at start for trigger.txt, history.txt, the log
  // and command files; empty for a portable install, or when no home folder
  // is known.
  std::string dataFolder;
  // Where the shipped files are: the default kelda.ini and the help page
  // (docs/kelda.html).
  std::string shippedFolder;
};

// The folder of the running program, links resolved; `argv0` serves only
// where the system cannot tell.
std::string ProgramFolder(const char* argv0);

// The places of a program in `programFolder`, without touching anything:
// beside the program when a kelda.ini (in any letter case) is there, and
// otherwise the XDG folders, with the XDG defaults (~/.config,
// ~/.local/share) for a variable that is unset, empty or not an absolute
// path. `shippedFromProgram` is where an installed program's shipped files
// are, relative to its folder.
Places FindPlaces(const std::string& programFolder, const Environment& environment,
                  const std::string& shippedFromProgram);
// The same with the install's own layout (bin/ and share/kelda/).
Places FindPlaces(const std::string& programFolder, const Environment& environment);

// Makes the places ready before start-up reads kelda.ini: for an installed
// program, the config folder and, when it holds no kelda.ini, a copy of the
// shipped default (written to a new file and put in place only where no
// file is, so a player's kelda.ini is never replaced, even one made at the
// same moment), then the data folder, made current. Folders it makes are
// the player's alone (0700). Nothing is made when the default is missing.
// Returns why it could not, in words ("the settings folder ... cannot be
// made (Not a directory)"), or empty.
std::string SettleIn(const Places& places);

// Where the settings and the player's files are, in lines for the About box
// and --help: `iniPath` is the settings file.
std::string PlacesInWords(const std::string& iniPath, const std::string& filesFolder);

}  // namespace kelda
