#pragma once
// The plain connection: the socket's own receive, send and byte count.

#include "platform/ByteStream.h"
#include "platform/UniqueFd.h"

namespace kelda {

class PlainStream : public ByteStream {
 public:
  explicit PlainStream(UniqueFd socket) : socket_(std::move(socket)) {}

  int Descriptor() const override { return socket_.Get(); }
  bool Encrypted() const override { return false; }
  StreamResult Read(char* buffer, std::size_t length) override;
  StreamResult Write(std::string_view bytes) override;
  StreamResult Flush() override { return StreamResult::Did(0); }
  std::size_t Waiting() override;
  SocketInterest Interest() const override { return {}; }

 private:
  UniqueFd socket_;
};

}  // namespace kelda
