/*
 * Runs one player's game as text in and text out, with no input or output of its own.
 * LineReader::feed cuts received bytes into lines, and Game::handle answers a line according to
 * the phase: name, password, playing or over. The methods below handle append to the shared buffer
 * m_out, which greeting and handle clear first and move out at the end. Chance comes from one
 * seeded generator, so the order of draws is part of how a game replays. Much of the wording is
 * bound by what the client recognises, so changing a line can change what the client does.
 */
#include "Game.h"

#include <algorithm>
#include <array>

namespace demo {
namespace {

// Only the colour forms the client understands; every coloured line ends with
// kReset because the client knows no shorter reset.
constexpr std::string_view kReset = "\x1b[0;0m";
// Each pair gives intensity first and then colour, as in 1;33 for bright yellow. They are meant
// for colourLine, which adds the reset.
constexpr std::string_view kTitle = "\x1b[1;33m";
constexpr std::string_view kTagline = "\x1b[0;36m";
constexpr std::string_view kRoomName = "\x1b[1;36m";
constexpr std::string_view kHurt = "\x1b[0;31m";
constexpr std::string_view kDeath = "\x1b[1;31m";
constexpr std::string_view kVictory = "\x1b[1;32m";
constexpr std::string_view kSpeech = "\x1b[0;33m";

// The telnet commands by which a game hides what the player types while it
// asks for the password, and shows it again after: the client then keeps the
// password off its screen, its history and its log.
constexpr std::string_view kHideTyping = "\xff\xfb\x01";  // IAC WILL ECHO
// A string_view made from a literal ends at the first zero byte, so a telnet command holding one
// could not be written this way.
constexpr std::string_view kShowTyping = "\xff\xfc\x01";  // IAC WONT ECHO

// Negative, so it can never be a room number; it must be tested for before an exit is used as an
// index.
constexpr int kNoExit = -1;
constexpr int kFirstRoom = 0;
// Counts a lair's own creature and wanderers alike.
constexpr std::size_t kMaxCreaturesPerRoom = 3;
constexpr std::size_t kMaxNameLength = 16;
constexpr int kRestGain = 50;

constexpr std::array<std::string_view, 6> kShortDirections = {"n", "s", "e", "w", "u", "d"};
// Must keep the order of kShortDirections: directionOf compares both lists at the same index.
constexpr std::array<std::string_view, 6> kLongDirections = {"north", "south", "east",
                                                             "west",  "up",    "down"};

struct Room {
    std::string_view name;
    // An empty second string stands for a one-line description; showRoom skips it.
    std::array<std::string_view, 2> description;
    // Each entry is an index into kRooms. The square's {1, 3, 2, ...} leads north to North Road,
    // south to Market Row and east to the tavern.
    std::array<int, 6> exits; // indexed like kShortDirections
    bool lair;                // something is waiting whenever the player walks in
};

// Exits refer to rooms by position, so inserting or moving a row means renumbering them. Each way
// out here has its way back in the room it leads to.
constexpr std::array<Room, 8> kRooms = {{
    {"Village Square",
     {"Cobbles ring a dry fountain. Lanterns hang from every eave,",
      "though none of them are lit."},
     {1, 3, 2, kNoExit, kNoExit, kNoExit},
     false},
    {"North Road",
     {"A rutted road runs between hedges. The village lies south;",
      "northwards the trees grow thick."},
     {4, 0, kNoExit, kNoExit, kNoExit, kNoExit},
     false},
    {"The Drowsy Lantern",
     {"A low tavern that smells of smoke and spilt ale. A ladder",
      "leads up to the loft."},
     {kNoExit, kNoExit, kNoExit, 0, 6, kNoExit},
     false},
    {"Market Row",
     {"Empty stalls stand in a row. A trapdoor behind one of them",
      "opens onto steps going down."},
     {0, kNoExit, kNoExit, kNoExit, kNoExit, 5},
     false},
    {"Forest Edge",
     {"The road ends where old oaks begin. Something moves between",
      "the trunks to the east."},
     {kNoExit, 1, 7, kNoExit, kNoExit, kNoExit},
     true},
    {"Old Cellar",
     {"A damp cellar full of broken barrels. Steps lead back up.", ""},
     {kNoExit, kNoExit, kNoExit, kNoExit, 3, kNoExit},
     true},
    {"Tavern Loft",
     {"Straw, blankets and a small round window. A good place to rest.", ""},
     {kNoExit, kNoExit, kNoExit, kNoExit, kNoExit, 2},
     false},
    {"Deep Forest",
     {"Branches shut out the sky. Bones lie among the roots.", ""},
     {kNoExit, kNoExit, kNoExit, 4, kNoExit, kNoExit},
     true},
}};

// The client's watch list takes the word just before " is here." as the
// target, so every creature has a one-word name that `kill` accepts.
struct Kind {
    std::string_view adjective;
    std::string_view name;
    int minDamage; // what one whole fight costs the player
    int maxDamage;
};

// Creatures store an index into this table, and spawn draws from its size, so a new row is picked
// up without further change.
constexpr std::array<Kind, 5> kKinds = {{
    {"small", "goblin", 8, 12},
    {"giant", "rat", 8, 11},
    {"grey", "wolf", 10, 15},
    {"big", "orc", 12, 17},
    {"hulking", "troll", 15, 20},
}};

constexpr int kFightRounds = 3;

// Returns a view into the caller's text, valid only as long as that text is. Text of nothing but
// blanks gives an empty view.
std::string_view trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Changes ASCII letters only, whatever the locale.
std::string lower(std::string_view text)
{
    std::string result(text);
    for (char &c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Does no range check; the indices come from spawn, which draws them from 0 to the last row.
const Kind &kindAt(int index)
{
    return kKinds[static_cast<std::size_t>(index)];
}

std::string creatureLine(int kind)
{
    return "A " + std::string(kindAt(kind).adjective) + " " + std::string(kindAt(kind).name) +
           " is here.";
}

// Expects lower case, which play has already made of the verb. Gives the index into Room::exits,
// or -1 for a word that is no direction.
int directionOf(std::string_view word)
{
    for (std::size_t i = 0; i < kShortDirections.size(); ++i) {
        if (word == kShortDirections[i] || word == kLongDirections[i])
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

// Keeps the unfinished line and the last line end between calls, so a line or a CR LF pair may be
// split over two receives. CR, LF, CR LF and LF CR each end one line.
std::vector<std::string> LineReader::feed(std::string_view bytes)
{
    std::vector<std::string> lines;
    for (const char raw : bytes) {
        // Plain char may be signed; without the cast, bytes from 128 up would compare as negative.
        const auto c = static_cast<unsigned char>(raw);
        if (c == '\r') {
            if (m_lastEnd == End::Lf) {
                m_lastEnd = End::None;
                continue;
            }
            lines.push_back(std::move(m_line));
            // A moved-from string is valid but its content is unspecified, so it is emptied before
            // the next line is gathered.
            m_line.clear();
            m_lastEnd = End::Cr;
            continue;
        }
        if (c == '\n') {
            if (m_lastEnd == End::Cr || m_lastEnd == End::CrLf) {
                // After a CR up to two LFs are swallowed: "a\r\n\n" gives just "a", and a third LF
                // would give an empty line.
                m_lastEnd = m_lastEnd == End::Cr ? End::CrLf : End::None;
                continue;
            }
            lines.push_back(std::move(m_line));
            m_line.clear();
            m_lastEnd = End::Lf;
            continue;
        }
        const char kept = c == '\t' ? ' ' : raw;
        // Dropped bytes leave m_lastEnd alone, so a NUL between CR and LF does not split the pair.
        // A telnet answer such as \xff\xfd\x01 falls out here whole.
        if (c != '\t' && (c < 32 || c >= 127))
            continue;
        m_lastEnd = End::None;
        // Past kMaxLine the rest of the line is dropped, but the shortened line is still delivered
        // at its end.
        if (m_line.size() < kMaxLine)
            m_line.push_back(kept);
    }
    return lines;
}

// Steps the state by an odd constant, then scrambles a copy and returns its upper half. The
// unsigned arithmetic wraps by design, and the same state gives the same number.
std::uint32_t Random::next()
{
    m_state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

// Both ends are included, and low must not exceed high. For 2 and 4 the span is 3, the remainder 0
// to 2, and the result 2 to 4.
int Random::between(int low, int high)
{
    const auto span = static_cast<std::uint32_t>(high - low + 1);
    return low + static_cast<int>(next() % span);
}

// One list of creatures per room, so m_room indexes both kRooms and m_creatures.
Game::Game(std::uint64_t seed) : m_random(seed), m_creatures(kRooms.size()) {}

std::string_view Game::roomName() const
{
    return kRooms[static_cast<std::size_t>(m_room)].name;
}

std::string Game::greeting()
{
    m_out.clear();
    colourLine(kTitle, "~~~ Lantern Hollow ~~~");
    colourLine(kTagline, "A tiny demo game for the client.");
    line();
    line("By what name are you known? ");
    return std::move(m_out);
}

std::string Game::handle(std::string_view text)
{
    // The last reply was moved out of m_out, which leaves its content unspecified until it is
    // cleared.
    m_out.clear();
    switch (m_phase) {
    case Phase::Name:
        askName(trim(text));
        break;
    case Phase::Password:
        // Any password will do; it is never repeated back.
        m_phase = Phase::Playing;
        // Sent ahead of the welcome, so typing shows again before the first command.
        m_out += kShowTyping;
        line("Welcome, " + m_name + "!");
        line();
        showRoom();
        prompt();
        break;
    case Phase::Playing:
        play(trim(text));
        break;
    // After quit, further lines get an empty reply.
    case Phase::Over:
        break;
    }
    return std::move(m_out);
}

void Game::line(std::string_view text)
{
    m_out += text;
    m_out += "\r\n";
}

// The reset comes before the line end, so no colour runs on into the next line.
void Game::colourLine(std::string_view colour, std::string_view text)
{
    m_out += colour;
    m_out += text;
    m_out += kReset;
    m_out += "\r\n";
}

void Game::prompt()
{
    line("HP: " + std::to_string(m_hp) + " MP: " + std::to_string(m_mp) +
         " CR: " + std::to_string(m_carry));
}

// An unfit name leaves the phase as it is, so the next line is taken as another try. The text is
// already trimmed, so a blank found in it means two words.
void Game::askName(std::string_view text)
{
    if (text.empty()) {
        line("By what name are you known? ");
        return;
    }
    if (text.size() > kMaxNameLength || !std::all_of(text.begin(), text.end(), isLetter)) {
        line("A name is one word of letters, at most " + std::to_string(kMaxNameLength) +
             " of them.");
        line("By what name are you known? ");
        return;
    }
    m_name = lower(text);
    // Works because the checks above leave at least one letter and lower has made it a to z:
    // "ANNA" becomes "anna", then "Anna".
    m_name[0] = static_cast<char>(m_name[0] - 'a' + 'A');
    m_phase = Phase::Password;
    // Goes out before the question, so the client is already hiding when the player starts to
    // type.
    m_out += kHideTyping;
    line("Password:");
}

void Game::play(std::string_view text)
{
    if (text.empty()) {
        prompt();
        return;
    }

    const std::size_t blank = text.find(' ');
    const std::string verb = lower(text.substr(0, blank));
    // The arguments keep their case, as `say` needs; "Kill  Big Orc" gives the verb "kill" and
    // "Big Orc".
    const std::string_view args = blank == std::string_view::npos ? std::string_view{}
                                                                  : trim(text.substr(blank));

    // Returns early, so no creature wanders in and no prompt follows the goodbye.
    if (verb == "quit") {
        line("Goodbye, " + m_name + ". Come back soon!");
        m_phase = Phase::Over;
        return;
    }

    // A direction with more words after it is not a move: "north gate" falls through to "Huh?".
    if (const int direction = directionOf(verb); direction >= 0 && args.empty())
        move(direction);
    else if (verb == "look" || verb == "l")
        showRoom();
    else if (verb == "kill" || verb == "k")
        kill(args);
    else if (verb == "rest" || verb == "sleep")
        rest();
    else if (verb == "say" && args.empty())
        line("Say what?");
    else if (verb == "say")
        colourLine(kSpeech, "You say '" + std::string(args) + "'");
    else if (verb == "score")
        score();
    else if (verb == "help")
        help();
    else if (verb == "colours" || verb == "colors")
        colours();
    else
        line("Huh?");

    // Comes after the command, so a newcomer appears in the room the player has ended up in, and
    // before the prompt, which closes the reply. Unknown commands count towards it too; an empty
    // line does not.
    maybeWanderIn();
    prompt();
}

void Game::showRoom()
{
    const Room &room = kRooms[static_cast<std::size_t>(m_room)];
    colourLine(kRoomName, room.name);
    for (const std::string_view text : room.description) {
        if (!text.empty())
            line(text);
    }
    // Lists the open ways in table order; the square shows "Exits: n s e".
    std::string exits = "Exits:";
    for (std::size_t i = 0; i < room.exits.size(); ++i) {
        if (room.exits[i] != kNoExit) {
            exits += ' ';
            exits += kShortDirections[i];
        }
    }
    line(exits);
    for (const Creature &creature : m_creatures[static_cast<std::size_t>(m_room)])
        line(creatureLine(creature.kind));
}

void Game::move(int direction)
{
    const int target = kRooms[static_cast<std::size_t>(m_room)].exits[static_cast<std::size_t>(direction)];
    if (target == kNoExit) {
        line("You can't go that way.");
        return;
    }
    // Entering first lets a creature that spawns in a lair appear in the description that follows.
    enter(target);
    showRoom();
}

void Game::enter(int room)
{
    m_room = room;
    const auto index = static_cast<std::size_t>(room);
    // Refills a lair only when it is empty, so creatures left alive are met again. The line spawn
    // returns is ignored because showRoom lists the creature.
    if (kRooms[index].lair && m_creatures[index].empty())
        spawn(room);
}

// Returns the arrival line for the caller to show, or an empty string when the room is full and
// nothing was added.
std::string Game::spawn(int room)
{
    auto &here = m_creatures[static_cast<std::size_t>(room)];
    if (here.size() >= kMaxCreaturesPerRoom)
        return {};
    here.push_back({m_random.between(0, static_cast<int>(kKinds.size()) - 1)});
    return creatureLine(here.back().kind);
}

void Game::maybeWanderIn()
{
    // Counts down before testing, so a count of 2 brings the next arrival on the second command
    // from then. A full room lets the arrival lapse, but the count starts again all the same.
    if (--m_untilWanderer > 0)
        return;
    m_untilWanderer = m_random.between(2, 4);
    if (const std::string arrival = spawn(m_room); !arrival.empty())
        line(arrival);
}

void Game::kill(std::string_view target)
{
    if (target.empty()) {
        line("Kill what?");
        return;
    }
    const std::string wanted = lower(target);
    auto &here = m_creatures[static_cast<std::size_t>(m_room)];
    const auto matches = [&wanted](const Creature &creature) {
        const Kind &kind = kindAt(creature.kind);
        const std::string full = std::string(kind.adjective) + " " + std::string(kind.name);
        // The start of the name is enough, or adjective and name in full: "go" and "small goblin"
        // find the goblin, "small" alone does not. An empty word would match anything, which is
        // why it is turned away above.
        return kind.name.starts_with(wanted) || full == wanted;
    };
    const auto found = std::find_if(here.begin(), here.end(), matches);
    if (found == here.end()) {
        // Never echo the player's word here: it could turn this into a line
        // the client takes for a creature arriving.
        line("You don't see that here.");
        return;
    }

    // Refers to the constant table and not to the creature, so changes to the room's list cannot
    // affect it.
    const Kind &kind = kindAt(found->kind);
    const std::string name(kind.name);
    const int damage = m_random.between(kind.minDamage, kind.maxDamage);
    m_mp = std::max(0, m_mp - m_random.between(3, 6));

    line("You attack the " + std::string(kind.adjective) + " " + name + "!");
    for (int round = 0; round < kFightRounds; ++round) {
        // Whole division loses the remainder, so the last blow makes it up: 17 is dealt as 5, 5
        // and 7, and 8 as 2, 2 and 4.
        const int blow = round + 1 < kFightRounds ? damage / kFightRounds
                                                  : damage - (kFightRounds - 1) * (damage / kFightRounds);
        line("You hit the " + name + ".");
        colourLine(kHurt, blow >= 5 ? "The " + name + " hits you hard!" : "The " + name + " hits you.");
        m_hp = std::max(0, m_hp - blow);
        // The clamp above makes zero the one value to test for. Dying leaves before the creature
        // is removed, so it stays in its room and no kill is counted.
        if (m_hp == 0) {
            die();
            return;
        }
    }

    colourLine(kVictory, "The " + name + " is dead!");
    here.erase(found);
    ++m_kills;
    if (m_carry < kMaxCarry) {
        // Never more than still fits: with room for 2, a draw of 4 gives 2 coins. The test above
        // keeps the result at 1 or more.
        const int coins = std::min(m_random.between(1, 4), kMaxCarry - m_carry);
        m_carry += coins;
        line("You pick up " + std::to_string(coins) + (coins == 1 ? " coin." : " coins."));
    }
}

// Restores hit points and mana and moves the player; coins and kills are kept. The prompt is left
// to play, which adds it after the command.
void Game::die()
{
    colourLine(kDeath, "You have died!");
    m_hp = kMaxHp;
    m_mp = kMaxMp;
    // Has to come before the next line, which names the room through roomName().
    m_room = kFirstRoom;
    line("You wake up, whole again, in the " + std::string(roomName()) + ".");
    line();
    showRoom();
}

void Game::rest()
{
    // Both must be full to refuse; with either one short, the rest goes ahead and each is capped
    // at its own maximum.
    if (m_hp == kMaxHp && m_mp == kMaxMp) {
        line("You are already fully rested.");
        return;
    }
    m_hp = std::min(kMaxHp, m_hp + kRestGain);
    m_mp = std::min(kMaxMp, m_mp + kRestGain);
    line(m_hp == kMaxHp && m_mp == kMaxMp ? "You rest and feel fully restored."
                                          : "You rest for a while and feel better.");
}

void Game::score()
{
    // Spelled out rather than "HP:"/"MP:", which the client would read as a prompt.
    line("Name:       " + m_name);
    line("Hit points: " + std::to_string(m_hp) + " of " + std::to_string(kMaxHp));
    line("Mana:       " + std::to_string(m_mp) + " of " + std::to_string(kMaxMp));
    line("Carrying:   " + std::to_string(m_carry) + " of " + std::to_string(kMaxCarry));
    line("Kills:      " + std::to_string(m_kills));
}

void Game::help()
{
    line("Commands:");
    line("  look (l)          look around the room");
    line("  n s e w u d       move (also north, south, east, west, up, down)");
    line("  kill <name> (k)   fight a creature in the room");
    line("  rest (sleep)      get hit points and mana back");
    line("  say <text>        speak aloud");
    line("  score             show how you are doing");
    line("  help              this list");
    line("  quit              leave the game");
}

void Game::colours()
{
    static constexpr std::array<std::string_view, 8> names = {
        "black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};
    // Shows the code as plain text and then a word drawn with it, so "0;31" prints [0;31] followed
    // by a red "red".
    const auto show = [this](const std::string &code, std::string_view word) {
        line("[" + code + "] \x1b[" + code + "m" + std::string(word) + std::string(kReset));
    };
    for (const char *intensity : {"0", "1"}) {
        // The index is the last digit of the code, so the names must stay in this order: names[1]
        // is "red" for both 31 and 41.
        for (std::size_t i = 0; i < names.size(); ++i)
            show(std::string(intensity) + ";3" + std::to_string(i), names[i]);
    }
    for (const char *intensity : {"0", "1"}) {
        for (std::size_t i = 0; i < names.size(); ++i)
            show(std::string(intensity) + ";4" + std::to_string(i), "on " + std::string(names[i]));
    }
    show("0;1", "bold");
    show("0;4", "underline");
    show("0;0", "reset");
}

}
