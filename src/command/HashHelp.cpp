/*
 * Answers #help from a constant table of usage and summary lines. The command table, reached
 * through HashKeywords, decides which commands exist and in which order they are listed; the table
 * here only adds the words. HelpCommand joins the two by keyword through HelpFor, so a new command
 * needs a row in both tables: without one here the full list shows its bare name, and asking for
 * it by name reports no such command. Nothing here changes the session beyond the lines printed to
 * its screen.
 */
#include "command/HashHelp.h"

#include "command/CommandText.h"
#include "command/HashCommands.h"
#include "platform/TextRules.h"
#include "screen/Scrollback.h"
#include "session/Session.h"

namespace kelda {

namespace {

// A row for each keyword of the command table, in its order; a keyword
// without a row is listed as such, and the table's test names it.
constexpr HashHelp kHelp[] = {
    {"AUTOLOCK", "#autolock", "locks onto the automatic target"},
    {"AUTOFREE", "#autofree", "frees the target lock"},
    {"TARGET", "#target name", "locks onto the target name"},
    {"AWAY", "#away", "sets you away"},
    {"NOTAWAY", "#notaway", "sets you back"},
    {"IFAWAY", "#ifaway command", "sends the command, as it stands, only while you are away"},
    {"IFNOTAWAY", "#ifnotaway command", "sends the command, as it stands, only while you are not away"},
    {"VAR", "#var name value", "stores a variable; @name reads it"},
    {"LIST", "#list", "lists your aliases"},
    {"FLIST", "#flist", "lists the function keys"},
    {"VLIST", "#vlist", "lists your variables"},
    {"PAUSE", "#pause seconds", "waits up to 32.767 seconds before the rest of the line or action"},
    {"TYPE", "#type file", "shows a text file"},
    {"LOG", "#log", "switches the game log on"},
    {"LOGENABLE", "#logenable", "switches the game log on"},
    {"LOGDISABLED", "#logdisabled", "switches the game log off"},
    {"LOGDISABLE", "#logdisable", "switches the game log off"},
    {"NOTIFY", "#notify text", "shows the text in a message box"},
    {"SHELL", "#shell program arguments", "starts a program"},
    {"SHELLSTYLE", "#shellstyle n", "the window style (1 to 5) of programs #shell starts"},
    {"TRIGOFF", "#trigoff", "switches the triggers off"},
    {"TRIGON", "#trigon", "switches the triggers on"},
    {"TRIG", "#trig", "switches the triggers on"},
    {"RESCUEON", "#rescueon", "arms the rescue"},
    {"RESCUEOFF", "#rescueoff", "disarms the rescue"},
    {"TIMERON", "#timeron", "switches the timed action on"},
    {"TIMEROFF", "#timeroff", "switches the timed action off"},
    {"ECHO", "#echo text", "shows the text in the terminal"},
    {"LINKDEAD", "#linkdead", "drops the connection and quits at once"},
    {"WRITE", "#write file text", "replaces the file by the line text"},
    {"APPEND", "#append file text", "adds the line text to the file"},
    {"PLAY", "#play file", "sends the file to the game as it stands"},
    {"READ", "#read file", "runs each line of the file as a command"},
    {"MAGENTA", "#magenta", "colours the target panel magenta"},
    {"CYAN", "#cyan", "colours the target panel cyan"},
    {"BLUE", "#blue", "colours the target panel blue"},
    {"RED", "#red", "colours the target panel red"},
    {"YELLOW", "#yellow", "colours the target panel yellow"},
    {"GREEN", "#green", "colours the target panel green"},
    {"GRAY", "#gray", "gives the target panel its own grey"},
    {"GREY", "#grey", "gives the target panel its own grey"},
    {"ANSION", "#ansion", "shows the game's colours (saved)"},
    {"ANSIOFF", "#ansioff", "shows the game's text without its colours (saved)"},
    {"GMCP", "#gmcp [package]", "shows the last GMCP message of each package, or of one"},
    {"MSSP", "#mssp", "shows the server's MSSP variables"},
    {"TRIGGER", "#trigger \"pattern\",\"action\"",
     "adds a trigger as a line of trigger.txt (/.../ a regular expression, %1..%9 its groups); alone, lists them"},
    {"UNTRIGGER", "#untrigger \"pattern\"", "removes the triggers with that pattern"},
    {"TLIST", "#tlist", "lists the triggers with their state and group"},
    {"GROUP", "#group [NAME [on|off|\"pattern\"]]",
     "switches a group of triggers, puts a trigger in one (- for none), or lists them"},
    {"GAG", "#gag", "in a trigger's action: hides the line"},
    {"HIGHLIGHT", "#highlight COLOUR", "in a trigger's action: colours the line, or what its /.../ matched"},
    {"SUB", "#sub text", "in a trigger's action: shows the text, with %1..%9, in place of the line"},
    {"ALIAS", "#alias name definition", "defines or changes an alias ($1 its first word); alone, lists them"},
    {"UNALIAS", "#unalias name", "removes an alias"},
    {"UNVAR", "#unvar name", "removes a variable"},
    {"TICKER", "#ticker name seconds commands",
     "runs the commands every so many seconds (0.1 at least) while a game is connected; #ticker name off|on; alone, lists them"},
    {"UNTICKER", "#unticker name", "removes a ticker"},
    {"HELP", "#help [name]", "lists the hash commands, or tells of one"},
    {"SPEAK", "#speak text", "speaks the text"},
    {"SHUTUP", "#shutup", "stops what is being spoken"},
    {"SPEECH", "#speech [on|off]", "switches speech on or off; alone, tells how it stands"},
    {"NOSPEAK", "#nospeak", "in a trigger's action: the line is shown but not spoken"},
    {"LUA", "#lua code",
     "runs a line of Lua as written; #lua reload runs the script files again (Help > Contents: Scripts in Lua)"},
};

// Joins the two parts as they are shown, such as "#away  - sets you away". Both are made strings
// first because + does not join string views.
std::string Line(const HashHelp& help) { return std::string(help.usage) + "  - " + std::string(help.summary); }

}  // namespace

// Searches the table row by row for the keyword in upper case, so " #Echo " and "echo" both find
// ECHO. An empty keyword matches no row and gives null, which callers must test for.
const HashHelp* HelpFor(std::string_view keyword) {
  std::string upper = ToUpper(Trim(keyword));
  // Takes off one command character at most, and only after trimming, so blanks in front of it do
  // no harm. The empty test comes first because front() must not be called on an empty string.
  if (!upper.empty() && upper.front() == '#') upper.erase(0, 1);
  for (const HashHelp& help : kHelp) {
    // The address is that of a row in a constant table that lasts as long as the program, so a
    // caller may keep it and must not free it.
    if (help.keyword == upper) return &help;
  }
  return nullptr;
}

// Prints its answer itself and returns kHandled on every path, so nothing of a help request goes
// on to the game. An argument of blanks alone counts as none and gets the full list.
std::string HelpCommand(Session& session, const std::string& argument) {
  if (!Trim(argument).empty()) {
    const HashHelp* help = HelpFor(argument);
    bool known = false;
    // A help row alone is not enough: its keyword must also be in the command table, so a row left
    // behind for a removed command is not offered. With no row found, known stays false, and the
    // return below keeps the null pointer from being read.
    for (std::string_view keyword : HashKeywords()) known = known || (help != nullptr && keyword == help->keyword);
    if (!known) {
      PrintToScreen(session, "No command " + Trim(argument) + "; #help lists them all.", kKeldaError);
      return kHandled;
    }
    // Reached only when known is true, which requires that help is not null.
    PrintToScreen(session, Line(*help), kKelda);
    return kHandled;
  }
  PrintToScreen(session, "Hash commands (#help name tells of one):", kKelda);
  // Walks the command table and not the help rows, so every command appears, in table order,
  // whether or not it has help.
  for (std::string_view keyword : HashKeywords()) {
    const HashHelp* help = HelpFor(keyword);
    // A command without a help row is still shown, by its name in lower case after the command
    // character: a keyword FOO would appear as "#foo".
    PrintToScreen(session, help != nullptr ? Line(*help) : "#" + ToLower(keyword), kKeldaNoPrefix);
  }
  PrintToScreen(session, "End of List.", kKelda);
  return kHandled;
}

}  // namespace kelda
