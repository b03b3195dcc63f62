#pragma once
// The game's compressed stream (MCCP2: one zlib stream inside the telnet
// stream) read back in bounded steps: each call hands out at most the
// number of bytes the caller allows, so a burst that inflates to megabytes,
// or a stream made to inflate without end, never needs more memory than one
// step.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kelda {

class Inflater {
 public:
  enum class Result {
    NeedInput,  // everything given was read; the stream goes on in the next bytes
    Full,       // `limit` bytes were handed out; more may follow without more input
    End,        // the compressed stream ended; bytes after it were not read
    Failed,     // the stream is corrupt; Error() says how
  };

  Inflater();
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Reads compressed bytes from `input`, appending at most `limit`
  // inflated bytes to `output`; `consumed` is set to how many bytes of
  // `input` it took.
  Result Inflate(std::string_view input, std::size_t& consumed, std::string& output, std::size_t limit);
  std::string Error() const { return error_; }

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
  std::string error_;
};

}  // namespace kelda
