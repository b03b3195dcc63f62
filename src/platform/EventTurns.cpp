#include "platform/EventTurns.h"

#include <QCoreApplication>
#include <QTimer>

namespace kelda {

EventTurns::EventTurns() : ends_(std::make_unique<QTimer>()) {
  // A timer of no time runs out when the loop has handled what waits.
  ends_->setSingleShot(true);
  ends_->setInterval(0);
  QObject::connect(ends_.get(), &QTimer::timeout, [this] { ++turn_; });
}

EventTurns::~EventTurns() = default;

std::uint64_t EventTurns::Now() {
  if (QCoreApplication::instance() == nullptr) return 0;
  if (!ends_->isActive()) ends_->start();
  return turn_;
}

}  // namespace kelda
