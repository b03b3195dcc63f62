/*
 * Answers the help and version options with text for the caller to print, and gives nothing for
 * other arguments. The help text ends with the places this run would use, worked out from the
 * Places it is given. Nothing is created or printed here.
 */
#include "flow/CommandLineOptions.h"

#include <algorithm>

#include "platform/FileNames.h"

namespace kelda {

namespace {

// Arguments match by whole text and exact case: "--help" counts, "--HELP" and "--help=all" do not.
bool Asks(const std::vector<std::string>& arguments, std::initializer_list<const char*> names) {
  return std::any_of(arguments.begin(), arguments.end(), [&](const std::string& argument) {
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return argument == name; });
  });
}

std::string Usage(const Places& places) {
  const char* unknown = "none, as HOME is not set";
  // Portable is tested first because a portable install also has an empty dataFolder, which would
  // otherwise read as an unknown home.
  const std::string files =
      places.portable ? "the folder it is started in" : places.dataFolder.empty() ? unknown : places.dataFolder;
  // The file's name as it is spelt on disk: a Kelda.INI in /home/player/.config/kelda is shown
  // under that spelling, and the standard name stands in when there is none yet.
  const std::string spelt = FindSettingsFile(places.settingsFolder);
  const std::string settings =
      places.settingsFolder.empty()
          ? unknown
          : places.settingsFolder + "/" + (spelt.empty() ? std::string(kSettingsFileName) : spelt);
  return "Usage: kelda [SERVER]\n"
         "       kelda [WORLD]\n"
         "A client for MUDs: text games played over a TCP connection.\n"
         "\n"
         "  SERVER     the game to connect to at start: host:port, [IPv6 address]:port,\n"
         "             or tls://host:port for an encrypted game; without it, choose\n"
         "             File > Worlds or File > Connect in the window\n"
         "  WORLD      the name of a world of File > Worlds, in any case: its server,\n"
         "             logged in as its character (a world of the name before a\n"
         "             server written the same way)\n"
         "  --help     show this text and end\n"
         "  --version  show the version and end\n"
         "\n"
         "A kelda.ini beside the program is its settings, and its other files are in\n"
         "the current folder; otherwise the settings are $XDG_CONFIG_HOME/kelda/kelda.ini\n"
         "(copied from the shipped default at the first start) and the other files are\n"
         "in $XDG_DATA_HOME/kelda. For this program:\n" +
         PlacesInWords(settings, files) + "\n";
}

}  // namespace

std::optional<std::string> AnswerOnTerminal(const std::vector<std::string>& arguments, const Places& places) {
  if (Asks(arguments, {"--help", "-h"})) return Usage(places);
  // KELDA_VERSION must be a string literal, as it is joined to its neighbours at compile time.
  // Help is tested first, so it wins when both are asked for.
  if (Asks(arguments, {"--version"})) return "kelda " KELDA_VERSION "\n";
  return std::nullopt;
}

}  // namespace kelda
