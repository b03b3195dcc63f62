#include "net/OutputQueue.h"

#include <algorithm>
#include <cstring>

#include "platform/Wipe.h"

namespace kelda {

namespace {
// Taken bytes are dropped from the front in bulk, not one send at a time.
constexpr std::size_t kCompactAfter = 64 * 1024;

constexpr char kIAC = '\xff';
constexpr unsigned char kWILL = 251;
constexpr unsigned char kDO = 253;
constexpr unsigned char kDONT = 254;
constexpr char kSB = '\xfa';
constexpr char kSE = '\xf0';
// A negotiation is IAC, a verb and an option.
constexpr std::size_t kNegotiationSize = 3;

// The length of the first answer of `replies`: a negotiation, or a
// subnegotiation up to its IAC SE (a doubled IAC inside it is data).
std::size_t FirstReply(std::string_view replies) {
  if (replies.size() < 2 || replies[1] != kSB) return std::min(kNegotiationSize, replies.size());
  for (std::size_t at = 2; at + 1 < replies.size(); ++at) {
    if (replies[at] != kIAC) continue;
    if (replies[at + 1] == kSE) return at + 2;
    ++at;
  }
  return replies.size();
}

}  // namespace

OutputQueue::OutputQueue(std::function<void()> stalled) {
  stall_.setSingleShot(true);
  QObject::connect(&stall_, &QTimer::timeout, [this, stalled = std::move(stalled)] {
    if (!Empty() && stalled) stalled();
  });
}

bool OutputQueue::Append(std::string_view bytes) {
  if (bytes.empty()) return true;
  if (!Empty() && Size() + bytes.size() > kLimitBytes) return false;
  AppendWiping(bytes_, bytes);
  added_ += bytes.size();
  WatchTheGame();
  return true;
}

bool OutputQueue::AppendReplies(std::string_view replies) {
  while (!replies.empty()) {
    const std::size_t length = FirstReply(replies);
    const std::string_view reply = replies.substr(0, length);
    // A subnegotiation answers one request each time (the terminal type
    // cycle counts them), so it is never merged with one still waiting.
    if (!(length > kNegotiationSize ? Append(reply) : AppendNegotiation(reply))) return false;
    replies.remove_prefix(length);
  }
  return true;
}

bool OutputQueue::AppendNegotiation(std::string_view negotiation) {
  const auto verb = static_cast<unsigned char>(negotiation[1]);
  if (negotiation.size() != kNegotiationSize || verb < kWILL || verb > kDONT) return Append(negotiation);
  // WILL and WONT speak of the client's side of the option, DO and DONT of the game's.
  LastNegotiation& last = lastNegotiations_[(verb >= kDO ? 256 : 0) + static_cast<unsigned char>(negotiation[2])];
  // The same answer still waits, with nothing behind it that takes it back:
  // the game hears it once and learns the same. Behind a contrary answer it
  // is a change of mind, which the game must hear, or it would be left
  // believing the contrary.
  if (last.verb == verb && last.end > taken_) return true;
  if (!Append(negotiation)) return false;
  last = {verb, added_};
  return true;
}

void OutputQueue::Consume(std::size_t count) {
  count = std::min(count, Size());
  if (count == 0) return;
  // What has gone out is wiped at once: it may have been a password.
  ::explicit_bzero(bytes_.data() + head_, count);
  head_ += count;
  taken_ += count;
  if (Empty()) {
    bytes_.clear();
    head_ = 0;
    stall_.stop();
    return;
  }
  if (head_ >= kCompactAfter && head_ >= bytes_.size() / 2) {
    // Moved to the front, with no copy left behind where it was.
    const std::size_t rest = bytes_.size() - head_;
    std::memmove(bytes_.data(), bytes_.data() + head_, rest);
    ::explicit_bzero(bytes_.data() + rest, head_);
    bytes_.resize(rest);
    head_ = 0;
  }
  // The game took something: its time starts again.
  stall_.start(stallLimitMs_);
}

void OutputQueue::Clear() {
  taken_ += Size();
  Wipe(bytes_);
  head_ = 0;
  lastNegotiations_.fill({});
  waitingForRoom = false;
  stall_.stop();
}

void OutputQueue::WatchTheGame() {
  if (!stall_.isActive()) stall_.start(stallLimitMs_);
}

}  // namespace kelda
