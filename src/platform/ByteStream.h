#pragma once
// The game connection's bytes, plain or encrypted, over one connected
// non-blocking socket. It stands where recv, send and FIONREAD stand for a
// plain socket, and never waits: a call that cannot go on now says so, and
// the caller tries again when the socket is ready.
//
// An encrypted stream may hold bytes the socket does not show: data already
// decrypted (so Waiting, not the socket's own count, says whether a read
// will give something) and encrypted bytes it could not send yet (so it may
// need the socket writable although the caller sends nothing). Interest says
// what it needs.

#include <cstddef>
#include <string>
#include <string_view>

namespace kelda {

struct StreamResult {
  enum class Status {
    // `count` bytes were read or taken.
    Done,
    // The game has closed the connection.
    Closed,
    // Nothing can be read, or taken, until the socket is ready.
    WouldBlock,
    // The connection is broken; `failure` says how, in words.
    Failed,
  };
  Status status = Status::Done;
  std::size_t count = 0;
  std::string failure;

  static StreamResult Did(std::size_t count) { return {Status::Done, count, {}}; }
  static StreamResult Ended() { return {Status::Closed, 0, {}}; }
  static StreamResult Later() { return {Status::WouldBlock, 0, {}}; }
  static StreamResult Broken(std::string failure) { return {Status::Failed, 0, std::move(failure)}; }
};

// Readiness of the socket that the stream itself waits for, besides what its
// caller waits for (readable for the game's data; writable after a Write
// that could not go on).
struct SocketInterest {
  bool readable = false;
  bool writable = false;
};

class ByteStream {
 public:
  virtual ~ByteStream() = default;

  // The socket, for watching its readiness; the stream owns and closes it.
  virtual int Descriptor() const = 0;
  virtual bool Encrypted() const = 0;

  // Up to `length` bytes from the game.
  virtual StreamResult Read(char* buffer, std::size_t length) = 0;
  // Takes what it can of `bytes`, in order, as a send does; none at all when
  // it would block. What it has taken goes out without more calls, except
  // that an encrypted stream needs Flush when Interest asks for writable.
  virtual StreamResult Write(std::string_view bytes) = 0;
  // Sends what the stream holds back; for a plain stream there is none.
  virtual StreamResult Flush() = 0;
  // How many bytes a Read would give at once (the FIONREAD of the stream).
  virtual std::size_t Waiting() = 0;
  virtual SocketInterest Interest() const = 0;
};

// Words for a socket error of a receive or a send, never its number.
std::string SocketFailure(int error);

}  // namespace kelda
