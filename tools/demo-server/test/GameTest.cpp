// Checks for the demo game on its own, without sockets. Plain checks rather
// than assert(), which release builds compile away.

#include "../Game.h"

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

// Failed checks are counted rather than ending the run; main() turns a non-zero count into exit
// status 1.
int g_failures = 0;

// Reports the failure and carries on, so later lines still run and must cope with a failed check.
// The do/while makes it one statement, usable as the body of an if without braces.
#define CHECK(condition)                                                                     \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++g_failures;                                                                    \
        }                                                                                    \
    } while (false)

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// Splits output at CR LF; a bare CR or LF anywhere is itself a fault.
std::vector<std::string> lines(const std::string &text, bool *wellFormed = nullptr)
{
    std::vector<std::string> result;
    // Text that stops without CR LF is not well formed, but its tail is still returned: "a\r\nb"
    // gives "a" and "b" with ok false. Empty text is well formed and gives no lines, so back()
    // must not be called on that result.
    bool ok = text.empty() || text.ends_with("\r\n");
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.find_first_of("\r\n") != std::string::npos)
            ok = false;
        result.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    if (wellFormed)
        *wellFormed = ok;
    return result;
}

// Plays through name and empty password and throws the replies away. The game comes back in the
// Village Square as Bob, with its counters untouched.
demo::Game loggedIn(std::uint64_t seed = 42)
{
    demo::Game game(seed);
    game.greeting();
    game.handle("bob");
    game.handle("");
    return game;
}

// Sends `command` until the room has a creature for `kill`, returning the
// creature's name as the client's watch list would read it.
std::string waitForCreature(demo::Game &game)
{
    // The second word is the name to kill by; the first is only an adjective. The pattern must
    // match the whole line.
    static const std::regex arrival(R"(^A [a-z]+ ([a-z]+) is here\.$)");
    // Each look is itself a command, so the game moves on while waiting. After 50 without a
    // creature the result is an empty string.
    for (int i = 0; i < 50; ++i) {
        for (const std::string &line : lines(game.handle("look"))) {
            std::smatch match;
            if (std::regex_match(line, match, arrival))
                return match[1];
        }
    }
    return {};
}

// Covers the exchange before play starts: the name question repeats until a name is accepted, then
// any password leads to the first room and a prompt. The greeting ends in CR LF like other output,
// so the question is the last complete line.
void testLogin()
{
    demo::Game game;
    const std::string banner = game.greeting();
    bool wellFormed = false;
    const auto bannerLines = lines(banner, &wellFormed);
    CHECK(wellFormed);
    CHECK(contains(banner, "A tiny demo game for the client"));
    CHECK(bannerLines.back() == "By what name are you known? ");

    // A name that is not one word of letters is asked for again.
    for (const char *bad : {"", "   ", "bob smith", "r2d2", "abcdefghijklmnopq"}) {
        const std::string again = game.handle(bad);
        CHECK(lines(again).back() == "By what name are you known? ");
        CHECK(!contains(again, "Password:"));
    }

    // The typing is hidden while the password is asked, and shown again after.
    CHECK(game.handle("  bOB \r") == "\xff\xfb\x01Password:\r\n");
    const std::string welcome = game.handle("sekrit");
    CHECK(!contains(welcome, "sekrit"));
    CHECK(welcome.starts_with("\xff\xfc\x01Welcome, Bob!\r\n"));
    CHECK(contains(welcome, "Village Square"));
    CHECK(lines(welcome).back() == "HP: 100 MP: 100 CR: 5");

    // An empty password is fine too.
    demo::Game other;
    other.handle("ann");
    CHECK(other.handle("").starts_with("\xff\xfc\x01Welcome, Ann!"));
}

// What the client depends on in every line, over a session that uses every
// command, fights, dies and comes back.
void testEveryLineSuitsTheClient()
{
    demo::Game game;
    std::string all = game.greeting();
    // The two telnet commands around the password are no text of a line.
    auto withoutTelnet = [](std::string text) {
        for (const std::string_view command : {"\xff\xfb\x01", "\xff\xfc\x01"})
            for (std::size_t at; (at = text.find(command)) != std::string::npos;)
                text.erase(at, command.size());
        return text;
    };
    all += withoutTelnet(game.handle("zed"));
    all += withoutTelnet(game.handle("pw"));
    // Follows the map that testMovement() walks, then tries an unknown word, an empty line and
    // commands lacking a usable target. "quit" is left out, because a finished game answers with
    // nothing and the fights below would add no text.
    const std::vector<std::string> tour = {"help", "score", "colours", "say hello there", "n", "n",
                                           "e", "w", "s", "s", "e", "u", "d", "w", "s", "d", "u",
                                           "xyzzy", "", "rest", "sleep", "say", "kill", "k nothing"};
    for (const std::string &command : tour)
        all += game.handle(command);
    // Enough fights to be sure of a death: a won fight costs at least 8 HP, so 100 HP lasts for 12
    // wins at most. Only the kill replies are collected here, not the looks made while waiting.
    for (int i = 0; i < 40; ++i) {
        const std::string name = waitForCreature(game);
        all += game.handle("kill " + name);
    }

    bool wellFormed = false;
    const auto received = lines(all, &wellFormed);
    CHECK(wellFormed);
    CHECK(contains(all, "You have died!"));

    // The full set of colour codes a line may use. Removing them must leave no escape byte, so an
    // unlisted code fails the next check.
    const std::regex allowedEscape("\x1b\\[(0;3[0-7]|1;3[0-7]|0;4[0-7]|1;4[0-7]|0;1|0;4|0;0)m");
    const std::regex promptLine(R"(^HP: \d{1,3} MP: \d{1,3} CR: \d{1,3}$)");
    const std::regex creatureLine(R"(^A [a-z]+ [a-z]+ is here\.$)");
    for (const std::string &line : received) {
        const std::string withoutColour = std::regex_replace(line, allowedEscape, "");
        CHECK(withoutColour.find('\x1b') == std::string::npos);
        // A line that uses colour has to end with the reset, or the colour would run on into the
        // lines after it.
        if (withoutColour != line)
            CHECK(line.ends_with("\x1b[0;0m"));
        for (const unsigned char c : line)
            CHECK(c == 0x1b || (c >= 32 && c < 127));

        // Only real prompts, creatures and the password question may look
        // like them, or the client would act on the wrong lines.
        if (contains(line, "HP:") || contains(line, "MP:") || contains(line, "CR:"))
            CHECK(std::regex_match(line, promptLine));
        if (contains(line, " is here."))
            CHECK(std::regex_match(line, creatureLine));
    }
}

void testPromptReadsAsTheClientReadsIt()
{
    demo::Game game = loggedIn();
    // An empty command in play is answered with the prompt alone, which makes it a way to read the
    // state.
    std::string prompt = lines(game.handle("")).back();
    CHECK(prompt == "HP: 100 MP: 100 CR: 5");

    // The client takes the four characters one past each label.
    const auto field = [&prompt](const std::string &label) {
        return std::stoi(prompt.substr(prompt.find(label) + label.size() + 1, 4));
    };
    game.handle("kill " + waitForCreature(game));
    prompt = lines(game.handle("")).back();
    CHECK(field("HP:") == game.hp());
    CHECK(field("MP:") == game.mp());
    CHECK(field("CR:") == game.carry());
    // Shows that the fight changed something, so the comparisons above were not made on the
    // starting values alone.
    CHECK(game.hp() < demo::Game::kMaxHp);
}

void testMovement()
{
    struct Step {
        const char *command;
        const char *room;
        bool blocked;
    };
    // One continuous walk: each step starts in the room the step before it reached, so inserting
    // or removing one shifts all that follow. A blocked step names the room the player stays in.
    // Short, long, upper-case and padded spellings are mixed in on purpose.
    const Step walk[] = {
        {"w", "Village Square", true},   {"u", "Village Square", true},
        {"n", "North Road", false},      {"south", "Village Square", false},
        {"  EAST  ", "The Drowsy Lantern", false}, {"up", "Tavern Loft", false},
        {"D", "The Drowsy Lantern", false}, {"w", "Village Square", false},
        {"s", "Market Row", false},      {"d", "Old Cellar", false},
        {"u", "Market Row", false},      {"n", "Village Square", false},
        {"n", "North Road", false},      {"n", "Forest Edge", false},
        {"e", "Deep Forest", false},     {"n", "Deep Forest", true},
    };
    demo::Game game = loggedIn();
    for (const Step &step : walk) {
        const std::string reply = game.handle(step.command);
        CHECK(game.roomName() == step.room);
        CHECK(contains(reply, "You can't go that way.") == step.blocked);
        if (!step.blocked) {
            // The room name is expected in its own colour with the reset before the line end,
            // which is how a room heading differs from other text.
            CHECK(contains(reply, "\x1b[1;36m" + std::string(step.room) + "\x1b[0;0m\r\n"));
            CHECK(contains(reply, "\r\nExits: "));
        }
    }

    demo::Game looking = loggedIn();
    CHECK(contains(looking.handle("l"), "\r\nExits: n s e\r\n"));
    // A direction takes no argument; with extra words it is not understood as a move.
    CHECK(contains(looking.handle("n now"), "Huh?"));
}

// One kill command settles a whole fight, so its reply holds both blows and the outcome. The loop
// fights until the player dies, with 30 as a stop should that never happen.
void testFightsWearThePlayerDown()
{
    demo::Game game = loggedIn();
    int previous = game.hp();
    int fights = 0;
    bool died = false;
    while (!died && fights < 30) {
        const std::string name = waitForCreature(game);
        CHECK(!name.empty());
        const std::string reply = game.handle("KILL " + name);
        ++fights;
        CHECK(contains(reply, "You hit the " + name + "."));
        CHECK(contains(reply, "The " + name + " hits you"));
        if (contains(reply, "You have died!")) {
            died = true;
            CHECK(!contains(reply, " is dead!"));
            // By the time the reply returns the player is already revived, so a death shows in the
            // text and the room, not in hp().
            CHECK(game.hp() == demo::Game::kMaxHp);
            CHECK(game.mp() == demo::Game::kMaxMp);
            CHECK(game.roomName() == "Village Square");
            CHECK(contains(reply, "Exits: n s e"));
        } else {
            CHECK(contains(reply, "The " + name + " is dead!"));
            const int cost = previous - game.hp();
            // Compares with the HP after the last fight, so it also requires that waiting for a
            // creature neither heals nor hurts.
            CHECK(cost >= 8 && cost <= 20);
            // Holds because a death leaves the loop by the other branch: every fight counted here
            // was won.
            CHECK(game.kills() == fights);
        }
        previous = game.hp();
    }
    CHECK(died);
    // Follows from the cost range: four fights take at most 4 * 20 = 80 of 100 HP, so the fifth is
    // the earliest that can kill.
    CHECK(fights >= 5);
    CHECK(game.carry() <= demo::Game::kMaxCarry);

    demo::Game other = loggedIn();
    CHECK(contains(other.handle("k"), "Kill what?"));
    CHECK(contains(other.handle("kill dragon"), "You don't see that here."));
}

void testWanderersAndLairs()
{
    demo::Game game = loggedIn();
    int arrivals = 0;
    // "score" is used because it does not describe the room, so a creature line in its reply means
    // a new arrival.
    for (int i = 0; i < 12; ++i) {
        if (contains(game.handle("score"), " is here."))
            ++arrivals;
    }
    CHECK(arrivals >= 3);

    // A lair always has someone in it when the player walks in.
    demo::Game walker = loggedIn();
    walker.handle("n");
    CHECK(contains(walker.handle("n"), " is here."));

    // Same seed, same game: tests can rely on what happens.
    demo::Game first = loggedIn(7);
    demo::Game second = loggedIn(7);
    for (const char *command : {"look", "n", "n", "kill rat", "kill goblin", "e", "look", "kill orc"})
        CHECK(first.handle(command) == second.handle(command));
}

// All steps share one game, so their order matters: the zero kills and the "already fully rested"
// reply need to come before the fights.
void testOtherCommands()
{
    demo::Game game = loggedIn();
    CHECK(game.handle("") == "HP: 100 MP: 100 CR: 5\r\n");
    CHECK(game.handle("frobnicate").starts_with("Huh?\r\n"));
    // The command word matches in any case and the blanks around the text go, but the text itself
    // keeps its capitals.
    CHECK(game.handle("  Say   Hello, World  ").starts_with("\x1b[0;33mYou say 'Hello, World'\x1b[0;0m\r\n"));
    CHECK(contains(game.handle("HELP"), "kill <name>"));
    const std::string score = game.handle("score");
    CHECK(contains(score, "Bob") && contains(score, "Kills:      0"));
    CHECK(game.handle("rest").starts_with("You are already fully rested."));

    // Two fights cost at most 40 HP, so the player survives. A death would restore full HP and
    // break the check that follows.
    game.handle("kill " + waitForCreature(game));
    game.handle("kill " + waitForCreature(game));
    CHECK(game.hp() < demo::Game::kMaxHp);
    // Both words are sent, and together they must make up the loss of two fights.
    game.handle("sleep");
    game.handle("rest");
    CHECK(game.hp() == demo::Game::kMaxHp && game.mp() == demo::Game::kMaxMp);

    const std::string colours = game.handle("colours");
    int samples = 0;
    // Each sample line starts with its code as plain text, so counting leading brackets counts
    // samples. 35 is also the number of codes allowedEscape admits: four groups of eight and three
    // single ones.
    for (const std::string &line : lines(colours))
        samples += line.starts_with("[") ? 1 : 0;
    CHECK(samples == 35);
    CHECK(contains(colours, "[1;42] \x1b[1;42mon green\x1b[0;0m\r\n"));

    CHECK(!game.over());
    const std::string goodbye = game.handle("quit");
    CHECK(contains(goodbye, "Goodbye"));
    // The last reply carries no prompt, since no further command is expected.
    CHECK(!contains(goodbye, "HP:"));
    CHECK(game.over());
    CHECK(game.handle("look").empty());
}

// Each case feeds its chunks to a fresh reader one by one, so the splits stand for separate reads.
void testLineReader()
{
    struct Case {
        std::vector<std::string> chunks;
        std::vector<std::string> expected;
    };
    // Two rows look alike but differ: in "a\r\n\n\nb\n" the first LF after CR LF is swallowed and
    // the second gives the empty line, while in "a\n\nb\n" the second LF counts at once. The row
    // with a NUL passes its length, 12, because the literal would otherwise end at the NUL; its
    // escape byte is dropped but "[A" is printable and stays.
    const Case cases[] = {
        {{"look\r\n"}, {"look"}},
        {{"look\n"}, {"look"}},
        {{"look\r"}, {"look"}},
        {{"look\n\r"}, {"look"}},
        {{"look\r", "\nn\r\n"}, {"look", "n"}},
        {{"n\r\n", "\nlook\r\n"}, {"n", "look"}},
        {{"a\r\n\n\nb\n"}, {"a", "", "b"}},
        {{"\r\n\r\n"}, {"", ""}},
        {{"a\n\nb\n"}, {"a", "", "b"}},
        {{"lo", "ok", "\r\n"}, {"look"}},
        {{std::string("lo\0ok\x1b[A\x80\xff\r\n", 12)}, {"look[A"}},
        {{"say\thi\n"}, {"say hi"}},
        {{"no end yet"}, {}},
    };
    for (const Case &c : cases) {
        demo::LineReader reader;
        std::vector<std::string> got;
        for (const std::string &chunk : c.chunks) {
            for (std::string &line : reader.feed(chunk))
                got.push_back(std::move(line));
        }
        CHECK(got == c.expected);
    }

    demo::LineReader flooded;
    // Without a line end nothing is returned, however much arrives. The next feed adds "yyy" past
    // the cap, which is lost, and its LF releases the first 4096 characters; "look" then shows
    // that the following line starts afresh.
    CHECK(flooded.feed(std::string(100000, 'x')).empty());
    const auto capped = flooded.feed("yyy\nlook\n");
    // The size is tested first in both conditions, since a failed check does not stop the function
    // and the index would run past the end.
    CHECK(capped.size() == 2 && capped[0] == std::string(demo::LineReader::kMaxLine, 'x'));
    CHECK(capped.size() == 2 && capped[1] == "look");
}

} // namespace

int main()
{
    testLogin();
    testEveryLineSuitsTheClient();
    testPromptReadsAsTheClientReadsIt();
    testMovement();
    testFightsWearThePlayerDown();
    testWanderersAndLairs();
    testOtherCommands();
    testLineReader();
    if (g_failures != 0) {
        std::fprintf(stderr, "%d check(s) failed\n", g_failures);
        return 1;
    }
    std::puts("demo game checks passed");
    return 0;
}
