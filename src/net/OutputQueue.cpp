#include "net/OutputQueue.h"

#include <algorithm>
#include <cstring>

#include "platform/Wipe.h"

namespace kelda {

namespace {
// Taken bytes are dropped from the front in bulk, not one send at a time.
constexpr std::size_t kCompactAfter = 64 * 1024;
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

bool OutputQueue::AppendReply(std::string_view reply) {
  auto waiting = replyEnds_.find(reply);
  if (waiting != replyEnds_.end() && waiting->second > taken_) return true;
  if (!Append(reply)) return false;
  // At most one entry for each different answer: the table stays small.
  if (waiting != replyEnds_.end()) {
    waiting->second = added_;
  } else {
    replyEnds_.emplace(std::string(reply), added_);
  }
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
  replyEnds_.clear();
  waitingForRoom = false;
  stall_.stop();
}

void OutputQueue::WatchTheGame() {
  if (!stall_.isActive()) stall_.start(stallLimitMs_);
}

}  // namespace kelda
