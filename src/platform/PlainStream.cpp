/*
 * Maps the outcome of each socket call to a StreamResult: bytes moved, an orderly end, a call to
 * repeat later or a broken connection.
 */
#include "platform/PlainStream.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>

namespace kelda {

// `length` must be above 0: recv gives 0 for an empty buffer, which would be taken here for the
// peer's close.
StreamResult PlainStream::Read(char* buffer, std::size_t length) {
  ssize_t received = ::recv(socket_.Get(), buffer, length, MSG_DONTWAIT);
  if (received > 0) return StreamResult::Did(static_cast<std::size_t>(received));
  if (received == 0) return StreamResult::Ended();
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return StreamResult::Later();
  return StreamResult::Broken(SocketFailure(errno));
}

StreamResult PlainStream::Write(std::string_view bytes) {
  if (bytes.empty()) return StreamResult::Did(0);
  // MSG_NOSIGNAL makes a write to a closed connection fail with EPIPE instead of raising SIGPIPE.
  // send may take only part of the bytes, so the caller must go by the count returned.
  ssize_t sent = ::send(socket_.Get(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (sent >= 0) return StreamResult::Did(static_cast<std::size_t>(sent));
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return StreamResult::Later();
  return StreamResult::Broken(SocketFailure(errno));
}

std::size_t PlainStream::Waiting() {
  int waiting = 0;
  // A failed query also gives 0, so 0 does not prove that the connection still works.
  if (::ioctl(socket_.Get(), FIONREAD, &waiting) != 0 || waiting < 0) return 0;
  return static_cast<std::size_t>(waiting);
}

}  // namespace kelda
