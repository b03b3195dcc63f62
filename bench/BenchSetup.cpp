/*
 * Builds the input the benchmark programs measure with: an ini text, game output, trigger lists
 * and a temporary folder to run in. The generators draw from random engines with fixed seeds, so
 * repeated runs of one build work on the same text. Settings start as one literal, and the
 * functions that vary it search for exact pieces of that literal and splice text in at those
 * places. ProgramFolder then writes the finished settings to disk and moves the process there, so
 * it has to exist before anything opens a file by a relative name.
 */
#include "BenchSetup.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <random>
#include <stdexcept>

#include "session/Session.h"
#include "platform/TextRules.h"
#include "ui/MainWindow.h"

namespace kelda::bench {

// The caller owns the result, while the session and the desktop are only handed raw pointers into
// it. Moving the returned pointer is harmless, since the Windows object itself stays where it is.
std::unique_ptr<Windows> OpenWindows(QtDesktop& desktop, Session& session) {
  auto windows = std::make_unique<Windows>(session);
  session.view = windows.get();
  desktop.SetParentWindow(windows->mainWindow.get());
  return windows;
}

namespace {

const std::vector<std::string> kPlainLines = {
    "You are standing in a narrow corridor. Torches flicker on the damp stone walls.",
    "The smell of old smoke hangs in the air, and somewhere water drips steadily.",
    "Your slash hits the orc very hard.",
    "The orc's punch grazes you.",
    "You receive 45 experience points.",
    "A small leather pouch lies here, half buried in the dirt.",
    "Gandalf tells you 'meet me at the fountain when you are done'",
    "You get 12 gold coins from the corpse of the goblin.",
    "The sun slowly rises in the east, painting the sky a pale shade of pink.",
    "You are hungry.",
    "Obvious exits: north, east and down.",
    "The shopkeeper says 'I buy swords, shields and armour; show me what you have.'",
};
// Each line ends by going back to plain white, so its colour does not run on into the next line.
const std::vector<std::string> kColouredLines = {
    "\x1b[1;33mBilbo gossips 'anyone up for a run to the keep tonight?'\x1b[0;37m",
    "\x1b[1;31mThe orc massacres you!\x1b[0;37m",
    "\x1b[0;36m[Exits: north east south down]\x1b[0;37m",
    "\x1b[1;32mYou feel much better.\x1b[0;37m",
    "\x1b[1;34mThe Temple of Midgaard\x1b[0;37m",
    "\x1b[0;35mA shimmering portal hums quietly to the west.\x1b[0;37m",
};
// MakeCorpus puts one of these in place of the "%s" that each entrance must contain. The entrances
// hold phrases from the watch list in kSettings, such as "wanders in" and "growls at you".
const std::vector<std::string> kCreatures = {"orc", "goblin", "troll", "rat", "wyvern", "bandit"};
const std::vector<std::string> kEntrances = {"A big %s is here.", "The %s arrives from the north.",
                                             "A %s attacks you!", "The %s wanders in.",
                                             "A hungry %s growls at you."};

}  // namespace

// SettingsWith, WithSendsAsShipped and WithWatchList find their places by exact text, such as
// "Logging=0", "ANSIHandling=1" with its line end, or "[Health]" straight after the watch list. A
// change to the spelling or order here must be carried over to them.
const char* const kSettings = R"([Switches]
EnableTriggers=1
[Triggers]
Regex=1
EchoSends=0
Logging=0
AlternateCRHandling=0
[Logging]
LogFileName=log.txt
[Display]
FontName=DejaVu Sans Mono
FontSize=9.75
FontItalic=False
FontBold=True
FontUnderline=False
FontStrikethru=False
LinesPerScreen=23
ANSIHandling=1
[Commands]
subchar=#
[Alias]
char=/
subchar=$
[Incoming]
subchar=@
[SpeedWalk]
char=.
[Targetting]
SubChar=%tg
Watch1=is here.
Watch2=arrives from the
Watch3=attacks you
Watch4=is standing here
Watch5=flies in from
Watch6=crawls in from
Watch7=wanders in
Watch8=leaps out of the shadows
Watch9=is resting here
Watch10=growls at you
Watch11=has arrived.
Watch12=snarls and attacks
[Health]
LeftTrigger=HP:
LeftMax=120
LeftReverse=0
CenterTrigger=MP:
CenterMax=80
CenterReverse=0
RightTrigger=CR:
RightMax=50
RightReverse=1
Spacing=1
[Critical]
CriticalLevel=5
CriticalAction=flee
[FunctionKeys]
Timer=1
[Startup]
SendStartupSequence=0
)";

std::string MakeCorpus(std::size_t lines) {
  std::mt19937 random(42);
  std::string text;
  for (std::size_t i = 1; i <= lines; ++i) {
    if (i % 10 == 0) {
      // The values stay below the maxima in kSettings: HP 60 to 119 of 120, MP 0 to 79 of 80, CR 0
      // to 49 of 50.
      text += "HP: " + Decimal(60 + random() % 60) + " MP: " + Decimal(random() % 80) +
              " CR: " + Decimal(random() % 50) + " >";
    } else if (i % 7 == 0) {
      std::string entrance = kEntrances[random() % kEntrances.size()];
      entrance.replace(entrance.find("%s"), 2, kCreatures[random() % kCreatures.size()]);
      text += entrance;
    } else if (random() % 3 == 0) {
      text += kColouredLines[random() % kColouredLines.size()];
    } else {
      text += kPlainLines[random() % kPlainLines.size()];
    }
    text += "\r\n";
  }
  return text;
}

namespace {

const std::vector<std::string> kTriggerWords = {"dragon", "silver", "ancient", "crimson", "shadow", "golden",
                                                "whisper", "frozen", "tower",  "serpent", "crystal", "thunder"};

// `count` triggers: one of `matching` every 64th, the others made by
// `made` from their number and the bench's fixed random sequence.
std::string MakeTriggerFile(int count, const std::vector<std::string>& matching,
                            const std::function<std::string(int, std::mt19937&)>& made) {
  std::mt19937 random(7);
  std::string file;
  for (int i = 0; i < count; ++i) {
    // With four matching triggers and a count of 255 they land at 0, 64, 128 and 192; a count of
    // 100 has room for only the first two. Once they are used up, later multiples of 64 get a made
    // trigger.
    if (i % 64 == 0 && i / 64 < static_cast<int>(matching.size())) {
      file += matching[i / 64] + "\r\n";
      continue;
    }
    file += made(i, random) + "\r\n";
  }
  return file;
}

}  // namespace

// Game phrases that mostly never turn up.
std::string MakeTriggers(int count) {
  return MakeTriggerFile(count, {"you are hungry,eat bread", "massacres you,flee", "gossips,#echo chat", "arrives from,look"},
                         [](int i, std::mt19937& random) {
                           // Two random words may repeat, but the number keeps each pattern
                           // distinct, as in "the dragon silver 5,say seen 5".
                           const std::vector<std::string>& words = kTriggerWords;
                           return "the " + words[random() % words.size()] + " " + words[random() % words.size()] +
                                  " " + Decimal(i) + ",say seen " + Decimal(i);
                         });
}

std::string MakeRegexTriggers(int count) {
  return MakeTriggerFile(count,
                         {R"(/^You are (\w+)\./,eat bread)", R"(/^The (\w+) massacres you!/,flee)",
                          R"(/(\w+) gossips '(.*)'/,#echo %1 chat)", R"(/^The (\w+) arrives from the (\w+)\./,look %1)"},
                         [](int i, std::mt19937& random) {
                           return "/^the " + kTriggerWords[random() % kTriggerWords.size()] + " (\\w+) " + Decimal(i) +
                                  " (\\d+)/,say seen %1 %2";
                         });
}

std::string MakeTriggersSettingAVariable(int count) {
  std::string file = MakeTriggers(count);
  // An empty pattern is held by every line.
  const std::string everyLine = ",#var last @1\r\n";
  // The new line takes the place of the first trigger, so the count stays the same. When the file
  // is empty there is nothing to replace and the new line stands alone.
  std::size_t firstEnd = file.find("\r\n");
  return firstEnd == std::string::npos ? everyLine : everyLine + file.substr(firstEnd + 2);
}

std::string WithWatchList(std::string settings, int count) {
  const std::string first = "Watch1=";
  std::size_t begin = settings.find(first);
  std::size_t end = settings.find("[Health]");
  std::vector<std::string> own;
  // Collects the phrases already listed, without their "WatchN=" keys. The text must hold both
  // markers, and each entry must end in a newline.
  for (std::size_t at = begin; at < end;) {
    std::size_t eol = settings.find('\n', at);
    std::string line = settings.substr(at, eol - at);
    own.push_back(line.substr(line.find('=') + 1));
    at = eol + 1;
  }
  const std::vector<std::string> words = {"ember", "quartz", "hollow", "marble", "velvet", "copper",
                                          "lantern", "meadow", "harbour", "cinder", "willow", "falcon"};
  std::mt19937 random(11);
  std::vector<std::string> phrases;
  // With the dozen phrases of kSettings, a count of 255 makes 243 new ones and puts the dozen at
  // 244 to 255. A count of 5 makes none and keeps the first five; 0 removes the list altogether.
  const int made = std::max(count - static_cast<int>(own.size()), 0);
  for (int i = 0; i < made; ++i) {
    phrases.push_back("drifts past the " + words[random() % words.size()] + " " + Decimal(i));
  }
  for (int i = 0; i < count - made; ++i) phrases.push_back(own[static_cast<std::size_t>(i)]);
  std::string list;
  for (std::size_t i = 0; i < phrases.size(); ++i) list += "Watch" + Decimal(static_cast<long long>(i + 1)) + "=" + phrases[i] + "\n";
  return settings.replace(begin, end - begin, list);
}

std::string SettingsWith(bool fullColour) {
  std::string settings = kSettings;
  if (fullColour) {
    const std::string ansi = "ANSIHandling=1\n";
    // The new keys go directly below ANSIHandling so that they fall in the [Display] section.
    settings.insert(settings.find(ansi) + ansi.size(), "ColourMode=Full\nWrap=1\nScrollback=20000\nEncoding=Auto\n");
  }
  return settings;
}

// Expects settings that still have both switches at 0: replace throws std::out_of_range when the
// text is not found, so this cannot be applied twice. The settings must also end in a newline, or
// the appended [Connection] header would join the last line.
std::string WithSendsAsShipped(std::string settings) {
  settings.replace(settings.find("EchoSends=0"), 11, "EchoSends=1");
  settings.replace(settings.find("Logging=0"), 9, "Logging=1");
  const std::string logging = "[Logging]\n";
  settings.insert(settings.find(logging) + logging.size(), "Format=Plain\nCommands=1\nTimestamps=1\nKeepOpen=1\n");
  return settings + "[Connection]\nStayOpen=1\nGatherSends=1\n";
}

bool TakeFullColourFlag(int& argc, char** argv) {
  bool found = false;
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::string(argv[i]) == "--full") {
      found = true;
    } else {
      // Closes the gaps in place; `kept` never passes `i`, so no argument is overwritten before it
      // is read. The program name at 0 is kept whatever it says.
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return found;
}

std::string ReadFile(const std::string& path) {
  // Binary mode leaves the bytes as they are, CR LF included.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProgramFolder::ProgramFolder(const std::string& settings) {
  path_ = (std::filesystem::temp_directory_path() / "kelda-bench-XXXXXX").string();
  // mkdtemp writes the real name over the X's, so path_ holds the final path from here on.
  if (::mkdtemp(path_.data()) == nullptr) throw std::runtime_error("cannot make a folder in " + path_);
  // The current folder belongs to the whole process, so two of these objects alive at once would
  // disturb each other.
  std::filesystem::current_path(path_);
  // The temporary stream closes at the end of this statement, so the file is written out before
  // the constructor returns.
  std::ofstream(path_ + "/kelda.ini") << settings;
}

ProgramFolder::~ProgramFolder() {
  std::error_code error;
  // Steps out of the folder before deleting it, and stays in the temporary directory instead of
  // going back to where the process began. The error_code overloads report failures without
  // throwing, which matters in a destructor.
  std::filesystem::current_path(std::filesystem::temp_directory_path(), error);
  std::filesystem::remove_all(path_, error);
}

}  // namespace kelda::bench
