#include "platform/LaterSteps.h"

#include <QObject>

namespace kelda {

LaterSteps::LaterSteps() : context_(std::make_unique<QObject>()) {}

LaterSteps::~LaterSteps() = default;

void LaterSteps::Post(std::function<void()> step) {
  const std::uint64_t posted = generation_;
  // Runs only while the context, and so these steps, exist.
  QMetaObject::invokeMethod(
      context_.get(),
      [this, posted, step = std::move(step)] {
        if (posted == generation_) step();
      },
      Qt::QueuedConnection);
}

}  // namespace kelda
