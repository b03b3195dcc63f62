#include "net/Inflater.h"

#include <zlib.h>

#include <algorithm>

namespace kelda {

struct Inflater::Stream {
  z_stream z{};
  bool ready = false;
};

Inflater::Inflater() : stream_(std::make_unique<Stream>()) {
  stream_->ready = inflateInit(&stream_->z) == Z_OK;
  if (!stream_->ready) error_ = "zlib could not start";
}

Inflater::~Inflater() {
  if (stream_->ready) inflateEnd(&stream_->z);
}

Inflater::Result Inflater::Inflate(std::string_view input, std::size_t& consumed, std::string& output,
                                   std::size_t limit) {
  consumed = 0;
  if (!stream_->ready) return Result::Failed;
  z_stream& z = stream_->z;
  // Inflated a piece at a time into a small buffer, so the output grows by
  // what the stream really holds and never past `limit`.
  char piece[16384];
  std::size_t handedOut = 0;
  while (handedOut < limit) {
    const std::size_t room = std::min(sizeof piece, limit - handedOut);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + consumed));
    z.avail_in = static_cast<uInt>(input.size() - consumed);
    z.next_out = reinterpret_cast<Bytef*>(piece);
    z.avail_out = static_cast<uInt>(room);
    const int status = inflate(&z, Z_NO_FLUSH);
    consumed = input.size() - z.avail_in;
    const std::size_t produced = room - z.avail_out;
    output.append(piece, produced);
    handedOut += produced;
    switch (status) {
      case Z_STREAM_END:
        return Result::End;
      case Z_OK:
        // With room left over, zlib has read all it was given.
        if (z.avail_out != 0) return Result::NeedInput;
        break;
      case Z_BUF_ERROR:  // no progress possible: nothing more to read yet
        return Result::NeedInput;
      default:
        error_ = z.msg != nullptr ? z.msg : "zlib error " + std::to_string(status);
        return Result::Failed;
    }
  }
  return Result::Full;
}

}  // namespace kelda
