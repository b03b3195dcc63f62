#pragma once

// The game behind one connection, kept free of sockets so it can be driven
// line by line: feed it received bytes, get back the text to send.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

// Cuts a received byte stream into command lines. CR LF, LF CR, a lone CR and
// a lone LF each end one line, even when the pair is split across reads, and
// an LF straight after a CR LF only starts the next line, so a client's Enter
// never turns into an extra empty command. Bytes a player could not have
// meant (controls, NUL, 127-255) are dropped; a tab becomes a blank. A line
// longer than the cap keeps its start and loses the rest.
class LineReader {
public:
    static constexpr std::size_t kMaxLine = 4096;

    std::vector<std::string> feed(std::string_view bytes);

private:
    enum class End { None, Cr, Lf, CrLf };

    std::string m_line;
    End m_lastEnd = End::None;
};

// Small deterministic generator, so a given seed and the same commands always
// play out the same game, whichever standard library built it.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint32_t next();
    int between(int low, int high);

private:
    std::uint64_t m_state;
};

class Game {
public:
    static constexpr int kMaxHp = 100;
    static constexpr int kMaxMp = 100;
    static constexpr int kMaxCarry = 50;

    explicit Game(std::uint64_t seed = 42);

    std::string greeting();
    std::string handle(std::string_view line);
    bool over() const { return m_phase == Phase::Over; }

    int hp() const { return m_hp; }
    int mp() const { return m_mp; }
    int carry() const { return m_carry; }
    int kills() const { return m_kills; }
    const std::string &name() const { return m_name; }
    std::string_view roomName() const;

private:
    enum class Phase { Name, Password, Playing, Over };

    struct Creature {
        int kind;
    };

    void line(std::string_view text = {});
    void colourLine(std::string_view colour, std::string_view text);
    void prompt();

    void askName(std::string_view text);
    void play(std::string_view text);
    void showRoom();
    void move(int direction);
    void kill(std::string_view target);
    void rest();
    void score();
    void help();
    void colours();
    void die();
    void maybeWanderIn();
    void enter(int room);
    std::string spawn(int room);

    Random m_random;
    Phase m_phase = Phase::Name;
    std::string m_out;
    std::string m_name;
    int m_room = 0;
    int m_hp = kMaxHp;
    int m_mp = kMaxMp;
    int m_carry = 5;
    int m_kills = 0;
    int m_untilWanderer = 3;
    std::vector<std::vector<Creature>> m_creatures;
};

}
