#include "platform/EndSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <stdexcept>

namespace kelda {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP};

// The one thing a handler may touch: the pipe's write end. A signal handler
// can reach nothing else, so this is the program's one global of its kind.
volatile sig_atomic_t signalPipe = -1;

extern "C" void NoteEndSignal(int signal) {
  const int saved = errno;
  const char byte = static_cast<char>(signal);
  // A full pipe already holds a request to end: one more changes nothing.
  [[maybe_unused]] ssize_t written = ::write(signalPipe, &byte, 1);
  errno = saved;
}

}  // namespace

EndSignals::EndSignals(std::function<void()> end) : end_(std::move(end)) {
  if (signalPipe != -1) throw std::logic_error("the end signals are taken already");
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe for the end signals");
  readEnd_.Reset(ends[0]);
  writeEnd_.Reset(ends[1]);
  signalPipe = writeEnd_.Get();
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_.Get(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Readable(); });

  struct sigaction action {};
  action.sa_handler = NoteEndSignal;
  sigemptyset(&action.sa_mask);
  // A read or write the signal interrupts goes on as if nothing happened.
  action.sa_flags = SA_RESTART;
  for (int signal : kEndSignals) ::sigaction(signal, &action, nullptr);
}

EndSignals::~EndSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndSignals) ::sigaction(signal, &action, nullptr);
  signalPipe = -1;
}

void EndSignals::Readable() {
  char bytes[16];
  while (::read(readEnd_.Get(), bytes, sizeof(bytes)) > 0) {
  }
  end_();
}

}  // namespace kelda
