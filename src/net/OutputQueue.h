#pragma once
// What waits to go out to the game: the bytes of commands and telnet answers
// that its socket could not take at once, in the order they were given.
// Nothing waits for the game in the window's thread; the queue is sent when
// the socket says it can take more.
//
// The queue is bounded, and it watches the game: while bytes wait and the
// game takes none of them for the stall limit, the game is taken for gone.
// What it held is wiped as it goes out (or is dropped), and a buffer it grows
// out of is wiped before it is let go: a password goes through it.

#include <QTimer>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kelda {

class OutputQueue {
 public:
  // How much may wait beyond what the socket's own buffers hold: far more
  // than a player types or pastes while a game is slow to read.
  static constexpr std::size_t kLimitBytes = std::size_t{1} << 20;
  // How long a game may take nothing while bytes wait before it counts as
  // gone: longer than any pause of a live game or network.
  static constexpr int kStallLimitMs = 30000;

  // `stalled` is called when the game has taken nothing for the stall limit.
  explicit OutputQueue(std::function<void()> stalled);

  // Adds bytes behind what waits. False, with nothing added, when they do
  // not fit beside what already waits (an empty queue takes any text whole).
  bool Append(std::string_view bytes);
  // Adds the telnet engine's answers, in order. A negotiation (IAC, a verb
  // and an option) is not queued a second time while it still waits to go
  // out as the last answer queued for that side of that option; behind a
  // contrary one it is queued again. A subnegotiation always is, one for
  // each request. False when one does not fit: those before it are queued,
  // it and the rest are not.
  bool AppendReplies(std::string_view replies);

  // What waits, oldest first.
  std::string_view Front() const { return std::string_view(bytes_).substr(head_); }
  std::size_t Size() const { return bytes_.size() - head_; }
  bool Empty() const { return Size() == 0; }
  // The socket took the first `count` bytes: the game is reading.
  void Consume(std::size_t count);
  // The connection has ended: nothing waits any more.
  void Clear();

  // True while a send from the queue is under way further up the call chain;
  // what is added meanwhile goes out behind it, from that same send.
  bool sending = false;
  // True from a send refused for a full buffer until the socket says it can
  // take more: until then nothing is tried.
  bool waitingForRoom = false;
  // While above 0, commands wait here to go out together (GatheredSends).
  int gathering = 0;

  int StallLimitMs() const { return stallLimitMs_; }
  void SetStallLimitForTest(int milliseconds) { stallLimitMs_ = milliseconds; }

 private:
  bool AppendNegotiation(std::string_view negotiation);
  void WatchTheGame();

  std::string bytes_;
  std::size_t head_ = 0;
  // Bytes ever added and ever taken on this connection: an answer waits
  // while the count taken is below the count at its end.
  std::uint64_t added_ = 0;
  std::uint64_t taken_ = 0;
  // The last negotiation queued for each side of each option (the client's
  // WILL or WONT, then the game's DO or DONT), and the count added at its
  // end: it waits while the count taken is below that.
  struct LastNegotiation {
    unsigned char verb = 0;
    std::uint64_t end = 0;
  };
  std::array<LastNegotiation, 512> lastNegotiations_{};
  QTimer stall_;
  int stallLimitMs_ = kStallLimitMs;
};

}  // namespace kelda
